#include "wine_session.h"

#include <fcntl.h>
#include <locale.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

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

// A new empty directory under $TMPDIR (else /tmp); empty when none can be made.
std::filesystem::path NewScratchDirectory() {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string name = std::string(tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp") +
                     "/brisvol-wine-XXXXXX";
  return mkdtemp(name.data()) != nullptr ? name : "";
}

// The watchdog's script: $0 is the scratch directory, $1 Xvfb's pid. Its
// stdin is a pipe whose other end only the program that made the session
// holds, so that the read ends when that program ends, however.
constexpr char kWatchdog[] =
    "cat >/dev/null\n"
    "wineserver -k 2>/dev/null\n"  // the prefix's processes, then its server
    "[ -n \"$1\" ] && kill \"$1\" 2>/dev/null\n"
    "rm -rf \"$0\"\n";

}  // namespace

bool WineInstalled() { return FindProgram("wine").has_value(); }

std::vector<std::string> MissingPrerequisites() {
  std::vector<std::string> missing;
  for (const char* program : {"wine", "wineserver", "Xvfb"})
    if (!FindProgram(program)) missing.push_back(program);
  for (const char* locale : {kJapanese, kWestern}) {
    locale_t loaded = newlocale(LC_ALL_MASK, locale, nullptr);
    if (loaded == nullptr) missing.push_back(std::string("the locale ") + locale);
    else freelocale(loaded);
  }
  return missing;
}

std::unique_ptr<WineSession> StartWineSession(const std::string& program) {
  std::string missing;
  for (const std::string& what : MissingPrerequisites())
    missing += (missing.empty() ? "" : ", ") + what;
  if (!missing.empty()) {
    std::fprintf(stderr, "%s: cannot run without %s (make deps installs them)\n",
                 program.c_str(), missing.c_str());
    return nullptr;
  }
  auto session = std::make_unique<WineSession>(BRISVOL_WINDOWS_BUILD);
  if (session->Problem().empty()) return session;
  std::fprintf(stderr, "%s: the Wine session did not start: %s\n", program.c_str(),
               session->Problem().c_str());
  return nullptr;
}

WineSession::WineSession(std::filesystem::path windowsBuild)
    : windowsBuild_(std::move(windowsBuild)), scratch_(NewScratchDirectory()),
      prefix_(scratch_ / "prefix") {
  if (scratch_.empty()) {
    problem_ = "no scratch directory";
    return;
  }
  std::filesystem::create_directories(scratch_ / "tmp");
  bool displayed = StartDisplay();
  StartWatchdog();
  if (displayed && MakePrefix()) KeepDesktop();
}

WineSession::WineSession(std::filesystem::path windowsBuild, std::filesystem::path scratch,
                         std::string display)
    : windowsBuild_(std::move(windowsBuild)), scratch_(std::move(scratch)),
      prefix_(scratch_ / "prefix"), display_(std::move(display)) {}

WineSession::~WineSession() {
  if (desktopKeeper_) {
    desktopKeeper_->CloseInput();
    desktopKeeper_->Wait(10s);
  }
  if (watchdog_) {
    watchdog_->CloseInput();
    watchdog_->Wait(60s);
  }
  if (wineserver_) wineserver_->Wait(10s);
  if (xvfb_) xvfb_->Wait(10s);
}

namespace {

// Whether a wineserver has made its socket under `tmp` (Wine keeps it in
// tmp/wine-XXXXXX/server-DEVICE-INODE/socket) within `limit`.
bool ServerListening(const std::filesystem::path& tmp, std::chrono::seconds limit) {
  for (const auto deadline = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < deadline;
       std::this_thread::sleep_for(20ms)) {
    std::error_code error;
    for (auto entry = std::filesystem::recursive_directory_iterator(tmp, error);
         !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error))
      if (entry->path().filename() == "socket") return true;
  }
  return false;
}

}  // namespace

bool WineSession::StartDisplay() {
  int ready[2];
  if (pipe2(ready, O_CLOEXEC | O_NONBLOCK) != 0) return problem_ = "no pipe for Xvfb", false;
  Streams streams;
  streams.error = scratch_ / "xvfb.log";
  streams.extraFd = ready[1];
  streams.detached = true;
  xvfb_ = std::make_unique<Process>(
      std::vector<std::string>{"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0",
                               "1024x768x24"},
      WineEnvironment(kWestern), scratch_, streams);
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

void WineSession::StartWatchdog() {
  Streams streams;
  streams.pipeInput = true;
  streams.detached = true;
  watchdog_ = std::make_unique<Process>(
      std::vector<std::string>{"sh", "-c", kWatchdog, scratch_.string(),
                               xvfb_ ? std::to_string(xvfb_->Pid()) : ""},
      WineEnvironment(kWestern), "/", streams);
}

bool WineSession::MakePrefix() {
  std::filesystem::create_directories(prefix_);
  Streams streams;
  streams.error = scratch_ / "wineserver.log";
  streams.detached = true;
  wineserver_ = std::make_unique<Process>(std::vector<std::string>{"wineserver", "-f", "-p"},
                                          WineEnvironment(kWestern), scratch_, streams);
  // A wine started while that server is still making its directory starts
  // a server of its own, which finds the first one's lock and leaves, and
  // then fails ("chdir to .../server-...: No such file or directory"): the
  // first wine waits for the server's socket.
  if (!ServerListening(scratch_ / "tmp", 30s))
    return problem_ = "wineserver did not start: " + ReadFileBytes(scratch_ / "wineserver.log"), false;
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
  desktopKeeper_ = Start(HelperProgram(), {"keep-desktop"}, kWestern, scratch_,
                         Streams::Talking(scratch_ / "keep-desktop.err"));
  if (desktopKeeper_->ReadLine(60s) == "kept") return true;
  problem_ = "the helper keeping Wine's desktop up did not start: " +
             ReadFileBytes(scratch_ / "keep-desktop.err");
  return false;
}

std::string WineSession::HelperProgram() const {
  return (windowsBuild_ / "brisvol-e2e-helper.exe").string();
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

// TMPDIR too, since Wine keeps its server's socket in a directory of its
// own under TMPDIR and leaves that directory behind.
Environment WineSession::WineEnvironment(const std::string& locale) const {
  return EnvironmentWith({"WINEPREFIX=" + prefix_.string(), "TMPDIR=" + (scratch_ / "tmp").string(),
                          "WINEARCH=win32", "WINEDEBUG=-all",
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

std::unique_ptr<Process> WineSession::Start(const std::string& program,
                                           const std::vector<std::string>& arguments,
                                           const std::string& locale,
                                           const std::filesystem::path& directory,
                                           const Streams& streams) const {
  return std::make_unique<Process>(WineCommand(program, arguments), WineEnvironment(locale),
                                   directory, streams);
}

Ran WineSession::Run(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& locale, const std::filesystem::path& directory,
                     const std::string& tag, const std::string& input,
                     std::chrono::seconds limit) const {
  Streams streams;
  if (!input.empty()) {
    streams.input = directory / (tag + ".in");
    WriteFileBytes(streams.input, input);
  }
  streams.output = directory / (tag + ".out");
  streams.error = directory / (tag + ".err");
  Ran ran;
  ran.exitCode = Start(program, arguments, locale, directory, streams)->Wait(limit);
  ran.output = ReadFileBytes(streams.output);
  ran.error = ReadFileBytes(streams.error);
  return ran;
}

}  // namespace e2e
