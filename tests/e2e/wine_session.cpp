#include "wine_session.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>

namespace e2e {
namespace {

using namespace std::chrono_literals;

const std::vector<std::string> kUnsetVariables = {"LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE",
                                                  "LC_MESSAGES", "WINEPREFIX", "WINEARCH",
                                                  "WINESERVER", "WINELOADER", "DISPLAY"};

// Reads the display number that Xvfb writes to its -displayfd once it
// accepts connections.
std::optional<std::string> DisplayNumber(int fd, std::chrono::milliseconds limit) {
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    char byte;
    ssize_t got = read(fd, &byte, 1);
    if (got == 1 && byte == '\n') return number;
    if (got == 1) number += byte;
    if (got == 0) return std::nullopt;
    if (got < 0) usleep(10000);
  }
  return std::nullopt;
}

}  // namespace

WineSession::WineSession(std::filesystem::path windowsBuild, std::filesystem::path scratch)
    : windowsBuild_(std::move(windowsBuild)), scratch_(std::move(scratch)),
      prefix_(scratch_ / "prefix") {
  if (StartDisplay() && MakePrefix()) KeepDesktop();
}

WineSession::~WineSession() {
  if (desktopKeeper_) {
    desktopKeeper_->CloseInput();
    desktopKeeper_->Wait(10s);
  }
  watchdog_.reset();
  if (wineserver_) {
    // Ends the prefix's own processes (explorer, services), then the server.
    RunToEnd({"wineserver", "-k"}, WineEnvironment(kWestern), scratch_, {}, 30s);
    if (!wineserver_->Wait(10s)) wineserver_->Kill();
  }
  if (xvfb_) {
    kill(xvfb_->Pid(), SIGTERM);
    if (!xvfb_->Wait(10s)) xvfb_->Kill();
  }
  std::error_code ignored;
  std::filesystem::remove_all(scratch_, ignored);
}

bool WineSession::StartDisplay() {
  int ready[2];
  if (pipe2(ready, O_CLOEXEC | O_NONBLOCK) != 0) return problem_ = "no pipe for Xvfb", false;
  Streams streams;
  streams.error = scratch_ / "xvfb.log";
  streams.extraFd = ready[1];
  xvfb_ = std::make_unique<Process>(
      std::vector<std::string>{"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0",
                               "1024x768x24"},
      EnvironmentWith({}, {}), scratch_, streams);
  close(ready[1]);
  std::optional<std::string> number = DisplayNumber(ready[0], 30s);
  close(ready[0]);
  if (!number) return problem_ = "Xvfb did not start: " + ReadFileBytes(scratch_ / "xvfb.log"), false;
  display_ = ":" + *number;
  return true;
}

bool WineSession::Setup(const std::string& what, const std::vector<std::string>& command,
                        std::chrono::seconds limit) {
  Streams streams;
  streams.output = scratch_ / "setup.log";
  streams.error = scratch_ / "setup.err";
  std::optional<int> code = RunToEnd(command, WineEnvironment(kWestern), scratch_, streams, limit);
  if (code == 0) return true;
  problem_ = what + " failed (" + (code ? "exit code " + std::to_string(*code) : "timed out") +
             "): " + ReadFileBytes(scratch_ / "setup.err");
  return false;
}

// Xvfb and every Windows program die with the test program. The prefix's
// wineserver and its own processes (explorer, services) do not: when the
// test program is gone without its teardown (killed after a time limit),
// this shell ends them through the server and removes the scratch
// directory.
void WineSession::StartWatchdog() {
  Streams streams;
  streams.dieWithParent = false;
  watchdog_ = std::make_unique<Process>(
      std::vector<std::string>{
          "setsid", "sh", "-c",
          "while kill -0 \"$0\" 2>/dev/null; do sleep 1; done; wineserver -k; rm -rf \"$1\"",
          std::to_string(getpid()), scratch_.string()},
      WineEnvironment(kWestern), "/", streams);
}

bool WineSession::MakePrefix() {
  std::filesystem::create_directories(prefix_);
  Streams streams;
  streams.error = scratch_ / "wineserver.log";
  streams.dieWithParent = false;
  wineserver_ = std::make_unique<Process>(std::vector<std::string>{"wineserver", "-f", "-p"},
                                          WineEnvironment(kWestern), scratch_, streams);
  StartWatchdog();
  const std::string debugger =
      WindowsPath(windowsBuild_ / "brisvol-e2e-aedebug.exe") + " -p %ld -e %ld";
  return Setup("wineboot", {"wine", "wineboot", "--init"}, 180s) &&
         Setup("reg add X11 Driver",
               WineCommand("reg", {"add", "HKCU\\Software\\Wine\\X11 Driver", "/v", "Managed",
                                   "/d", "N", "/f"}),
               60s) &&
         Setup("reg add AeDebug",
               WineCommand("reg", {"add",
                                   "HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug",
                                   "/v", "Debugger", "/d", debugger, "/f"}),
               60s);
}

bool WineSession::KeepDesktop() {
  Streams streams;
  streams.pipeInput = true;
  streams.pipeOutput = true;
  streams.error = scratch_ / "keep-desktop.err";
  desktopKeeper_ = std::make_unique<Process>(
      WineCommand((windowsBuild_ / "brisvol-e2e-helper.exe").string(), {"keep-desktop"}),
      WineEnvironment(kWestern), scratch_, streams);
  if (desktopKeeper_->ReadLine(60s) == "kept") return true;
  problem_ = "the helper keeping Wine's desktop up did not start: " +
             ReadFileBytes(scratch_ / "keep-desktop.err");
  return false;
}

std::string WineSession::WindowsPath(const std::filesystem::path& path) const {
  std::string drive = "Z:";
  std::string rest = path.string();
  const std::string c = DriveC().string();
  if (rest.starts_with(c + "/") || rest == c) {
    drive = "C:";
    rest = rest.substr(c.size());
  }
  std::replace(rest.begin(), rest.end(), '/', '\\');
  return drive + (rest.empty() ? "\\" : rest);
}

Environment WineSession::WineEnvironment(const std::string& locale) const {
  return EnvironmentWith({"WINEPREFIX=" + prefix_.string(), "WINEARCH=win32", "WINEDEBUG=-all",
                          "WINEDLLOVERRIDES=mscoree=;mshtml=;winemenubuilder.exe=d",
                          "DISPLAY=" + display_, "LC_ALL=" + locale},
                         kUnsetVariables);
}

std::vector<std::string> WineSession::WineCommand(const std::string& program,
                                                  const std::vector<std::string>& arguments) const {
  std::vector<std::string> command = {"wine", program};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

Ran WineSession::Run(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& locale, const std::filesystem::path& directory,
                     const std::string& tag) const {
  Streams streams;
  streams.output = directory / (tag + ".out");
  streams.error = directory / (tag + ".err");
  Ran ran;
  ran.exitCode = RunToEnd(WineCommand(program, arguments), WineEnvironment(locale), directory,
                          streams, 60s);
  ran.output = ReadFileBytes(streams.output);
  ran.error = ReadFileBytes(streams.error);
  return ran;
}

}  // namespace e2e
