// The private Wine the end-to-end tests, the Wine benchmark and the demo run
// in: an Xvfb display, a fresh WINEPREFIX in a scratch directory under
// $TMPDIR, a persistent wineserver and one window kept up, made once per
// program run (under ctest, once for all the tests of a program: see
// shared_session.h).
//
// The kept window matters: Wine's desktop process ends a few seconds after
// the last window has gone, and when the next program starts it again, its
// clipboard bridge empties the clipboard. Without it a pause between two
// Windows programs could lose what a test put on the clipboard.
//
// Nothing of it outlives the program that made it, however that program
// ends: Xvfb, the wineserver and a watchdog run detached from its process
// tree, and the watchdog, which notices the program's end through a pipe
// only the program holds, ends the prefix's processes and Xvfb and removes
// the scratch directory. The session's own teardown is that same watchdog.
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

// How long a Windows program may run before it is killed, unless told.
inline constexpr std::chrono::seconds kRunLimit{120};

// Whether wine is installed at all; without it the Wine programs skip.
bool WineInstalled();

// What else a session needs and this machine lacks, each by name
// ("wineserver", "Xvfb", "the locale ja_JP.UTF-8"); empty when nothing.
std::vector<std::string> MissingPrerequisites();

struct Ran {
  std::optional<int> exitCode;  // nullopt: killed after the time limit
  std::string output;
  std::string error;
};

class WineSession {
 public:
  // Starts everything; `Problem()` says what failed when it did not.
  explicit WineSession(std::filesystem::path windowsBuild);
  // The session another program made and keeps running, in `scratch` on
  // `display`; ending this ends nothing.
  WineSession(std::filesystem::path windowsBuild, std::filesystem::path scratch,
              std::string display);
  ~WineSession();
  WineSession(const WineSession&) = delete;
  WineSession& operator=(const WineSession&) = delete;

  // Empty when the session runs; else why not.
  const std::string& Problem() const { return problem_; }

  const std::filesystem::path& Scratch() const { return scratch_; }
  const std::string& Display() const { return display_; }
  // drive_c of the prefix.
  std::filesystem::path DriveC() const { return prefix_ / "drive_c"; }
  const std::filesystem::path& WindowsBuild() const { return windowsBuild_; }
  // brisvol-e2e-helper.exe, the Windows side of the tests (helper.cpp).
  std::string HelperProgram() const;
  // The Windows name of a path under drive_c (C:\...) or elsewhere (Z:\...).
  std::string WindowsPath(const std::filesystem::path& path) const;

  // The environment of a Wine process under the given locale.
  Environment WineEnvironment(const std::string& locale) const;
  std::vector<std::string> WineCommand(const std::string& program,
                                       const std::vector<std::string>& arguments) const;

  // Starts a Windows program in `directory`.
  std::unique_ptr<Process> Start(const std::string& program,
                                 const std::vector<std::string>& arguments,
                                 const std::string& locale, const std::filesystem::path& directory,
                                 const Streams& streams) const;

  // Runs a Windows program to its end with `input` on its stdin (nothing
  // when empty); the input, stdout and stderr are kept in files under
  // `directory` named after `tag`.
  Ran Run(const std::string& program, const std::vector<std::string>& arguments,
          const std::string& locale, const std::filesystem::path& directory,
          const std::string& tag, const std::string& input = {},
          std::chrono::seconds limit = kRunLimit) const;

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
  std::unique_ptr<Process> watchdog_;
  std::unique_ptr<Process> wineserver_;
  std::unique_ptr<Process> desktopKeeper_;
};

// For a program's main: a running session; else null, after saying on
// stderr, under the program's name, what is missing (as MissingPrerequisites
// names it) or why the session did not start.
std::unique_ptr<WineSession> StartWineSession(const std::string& program);

}  // namespace e2e
