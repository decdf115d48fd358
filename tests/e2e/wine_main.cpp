#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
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

std::filesystem::path FreshTestDirectory(const WineSession& session, const std::string& area) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  std::replace(name.begin(), name.end(), '/', '_');
  std::filesystem::path directory = session.DriveC() / area / name;
  std::filesystem::remove_all(directory);
  std::filesystem::create_directories(directory);
  return directory;
}

}  // namespace e2e
