#include "shared_session.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "process.h"
#include "skip.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char kServe[] = "--serve-session";
constexpr char kKeep[] = "--keep-session";
constexpr char kEnd[] = "--end-session";

volatile std::sig_atomic_t endRequested = 0;

struct SharedSession {
  fs::path scratch;
  std::string display;
  pid_t keeper = -1;
};

std::optional<SharedSession> ReadSharedSession(const fs::path& file) {
  std::istringstream lines(ReadFileBytes(file));
  SharedSession shared;
  std::string scratch;
  if (!(std::getline(lines, scratch) && std::getline(lines, shared.display) &&
        lines >> shared.keeper && shared.keeper > 0))
    return std::nullopt;
  shared.scratch = scratch;
  return shared;
}

int KeepSession(const std::string& program, const fs::path& file, pid_t owner) {
  std::signal(SIGTERM, [](int) { endRequested = 1; });
  std::unique_ptr<WineSession> session = StartWineSession(program);
  if (!session) return 1;
  const fs::path written = file.string() + ".new";
  WriteFileBytes(written, session->Scratch().string() + "\n" + session->Display() + "\n" +
                              std::to_string(getpid()) + "\n");
  fs::rename(written, file);
  while (endRequested == 0 && !Gone(owner)) usleep(200000);
  fs::remove(file);
  return 0;
}

int ServeSession(const fs::path& file) {
  fs::remove(file);
  const fs::path log = file.string() + ".log";
  Streams streams;
  streams.error = log;
  streams.detached = true;
  Process keeper({fs::read_symlink("/proc/self/exe").string(), kKeep, file.string(),
                  std::to_string(getppid())},
                 EnvironmentWith({}, {}), "/", streams);
  const auto deadline = std::chrono::steady_clock::now() + 300s;
  while (!fs::exists(file) && !keeper.Ended() && std::chrono::steady_clock::now() < deadline)
    usleep(100000);
  if (fs::exists(file)) {
    keeper.Disown();
    return 0;
  }
  std::fprintf(stderr, "%s", ReadFileBytes(log).c_str());
  return 1;
}

int EndSession(const fs::path& file) {
  std::optional<SharedSession> shared = ReadSharedSession(file);
  if (!shared) return 0;  // none started
  kill(shared->keeper, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + 90s;
  while (!Gone(shared->keeper) && std::chrono::steady_clock::now() < deadline) usleep(100000);
  return Gone(shared->keeper) ? 0 : 1;
}

}  // namespace

std::optional<int> SharedSessionCommand(const std::string& program, int argc, char** argv) {
  const std::string mode = argc > 2 ? argv[1] : "";
  if (mode != kServe && mode != kEnd && mode != kKeep) return std::nullopt;
  if (!WineInstalled())
    return std::printf("%s %s\n", program.c_str(), CannotRun(kNoWine).c_str()), UnderCi() ? 1 : 0;
  if (mode == kServe) return ServeSession(argv[2]);
  if (mode == kEnd) return EndSession(argv[2]);
  return argc == 4 ? KeepSession(program, argv[2], std::stoi(argv[3])) : 2;
}

std::unique_ptr<WineSession> SessionOfTheRun(const std::string& program) {
  const char* file = std::getenv("BRISVOL_WINE_SESSION");
  if (file == nullptr) return StartWineSession(program);
  std::optional<SharedSession> shared = ReadSharedSession(file);
  if (!shared) {
    std::fprintf(stderr, "%s: no Wine session at %s: its start failed\n", program.c_str(), file);
    return nullptr;
  }
  return std::make_unique<WineSession>(BRISVOL_WINDOWS_BUILD, shared->scratch, shared->display);
}

}  // namespace e2e
