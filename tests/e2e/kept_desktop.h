// Wine's desktop process ends a few seconds after the last window has gone,
// and when the next program starts it again, its clipboard bridge empties the
// clipboard. Test programs that pause between Windows programs (to make or
// check large texts) keep one window up for their whole run.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "process.h"
#include "wine_session.h"

namespace e2e {

class KeptDesktop {
 public:
  KeptDesktop(const WineSession& session, const std::filesystem::path& directory) {
    Streams streams;
    streams.pipeInput = true;
    streams.pipeOutput = true;
    streams.error = directory / "keep-desktop.err";
    keeper_ = std::make_unique<Process>(
        session.WineCommand((session.WindowsBuild() / "brisvol-e2e-helper.exe").string(),
                            {"keep-desktop"}),
        session.WineEnvironment(kWestern), directory, streams);
    using namespace std::chrono_literals;
    kept_ = keeper_->ReadLine(60s) == "kept";
  }
  ~KeptDesktop() {
    using namespace std::chrono_literals;
    keeper_->CloseInput();
    keeper_->Wait(10s);
  }
  KeptDesktop(const KeptDesktop&) = delete;
  KeptDesktop& operator=(const KeptDesktop&) = delete;

  bool Kept() const { return kept_; }

 private:
  std::unique_ptr<Process> keeper_;
  bool kept_ = false;
};

}  // namespace e2e
