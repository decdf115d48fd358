#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <memory>
#include <string>

#include "wine_session.h"

namespace e2e {

int RunTestsInWineSession(int argc, char** argv, const char* name, const WineSession*& session,
                          std::string& missing) {
  ::testing::InitGoogleTest(&argc, argv);
  std::unique_ptr<WineSession> wine;
  std::string absent;
  for (const char* program : {"wine", "wineserver", "Xvfb"})
    if (!FindProgram(program)) absent += std::string(absent.empty() ? "" : ", ") + program;
  if (!absent.empty()) {
    missing = std::string(name) + " skipped: " + absent + " not installed";
    std::printf("%s\n", missing.c_str());
  } else if (!GTEST_FLAG_GET(list_tests)) {
    std::string scratch = "/tmp/brisvol-wine-XXXXXX";
    if (mkdtemp(scratch.data()) == nullptr) return 1;
    wine = std::make_unique<WineSession>(BRISVOL_WINDOWS_BUILD, scratch);
    session = wine.get();
  }
  int result = RUN_ALL_TESTS();
  session = nullptr;
  wine.reset();
  return result;
}

}  // namespace e2e
