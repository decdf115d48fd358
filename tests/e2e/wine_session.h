// The private Wine the end-to-end tests run in: an Xvfb display, a fresh
// WINEPREFIX, a persistent wineserver and one window kept up, made once per
// test run and stopped again by process id.
//
// The kept window matters: Wine's desktop process ends a few seconds after
// the last window has gone, and when the next program starts it again, its
// clipboard bridge empties the clipboard. Without it a pause between two
// Windows programs could lose what a test put on the clipboard.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "process.h"

namespace e2e {

inline constexpr char kJapanese[] = "ja_JP.UTF-8";  // code page 932
inline constexpr char kWestern[] = "en_US.UTF-8";   // code page 1252

struct Ran {
  std::optional<int> exitCode;  // nullopt: killed after the time limit
  std::string output;
  std::string error;
};

class WineSession {
 public:
  // Starts everything; `Problem()` says what failed when it did not.
  WineSession(std::filesystem::path windowsBuild, std::filesystem::path scratch);
  ~WineSession();
  WineSession(const WineSession&) = delete;
  WineSession& operator=(const WineSession&) = delete;

  // Empty when the session runs; else why not.
  const std::string& Problem() const { return problem_; }

  // drive_c of the prefix.
  std::filesystem::path DriveC() const { return prefix_ / "drive_c"; }
  const std::filesystem::path& WindowsBuild() const { return windowsBuild_; }
  // The Windows name of a path under drive_c (C:\...) or elsewhere (Z:\...).
  std::string WindowsPath(const std::filesystem::path& path) const;

  // The environment of a Wine process under the given locale.
  Environment WineEnvironment(const std::string& locale) const;
  std::vector<std::string> WineCommand(const std::string& program,
                                       const std::vector<std::string>& arguments) const;

  // Runs a Windows program to its end; stdout and stderr are kept in files
  // under `directory` named after `tag`.
  Ran Run(const std::string& program, const std::vector<std::string>& arguments,
          const std::string& locale, const std::filesystem::path& directory,
          const std::string& tag) const;

 private:
  bool StartDisplay();
  void StartWatchdog();
  bool MakePrefix();
  bool KeepDesktop();
  bool Setup(const std::string& what, const std::vector<std::string>& command,
             std::chrono::seconds limit);

  std::filesystem::path windowsBuild_;
  std::filesystem::path scratch_;
  std::filesystem::path prefix_;
  std::string display_;
  std::string problem_;
  std::unique_ptr<Process> xvfb_;
  std::unique_ptr<Process> wineserver_;
  std::unique_ptr<Process> watchdog_;
  std::unique_ptr<Process> desktopKeeper_;
};

// The main of a test program that runs in one Wine session: makes it
// (unless wine, wineserver or Xvfb is missing, or the tests are only
// listed), points `session` at it for the tests, runs them and stops it.
// Without the programs, `missing` says so and the tests skip with it.
int RunTestsInWineSession(int argc, char** argv, const char* name, const WineSession*& session,
                          std::string& missing);

// An empty directory for the running test under drive_c/`area`, named after
// the test.
std::filesystem::path FreshTestDirectory(const WineSession& session, const std::string& area);

}  // namespace e2e
