#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

int OpenOrDie(const std::filesystem::path& path, int flags) {
  int fd = open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot open " + path.string());
  return fd;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

int ExitCodeOf(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

Environment EnvironmentWith(const Environment& overrides, const std::vector<std::string>& removed) {
  Environment result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string name = NameOf(*entry);
    bool replaced = std::any_of(overrides.begin(), overrides.end(),
                                [&](const std::string& o) { return NameOf(o) == name; });
    bool dropped = std::find(removed.begin(), removed.end(), name) != removed.end();
    if (!replaced && !dropped) result.push_back(*entry);
  }
  result.insert(result.end(), overrides.begin(), overrides.end());
  return result;
}

Process::Process(const std::vector<std::string>& argv, const Environment& environment,
                 const std::filesystem::path& directory, const Streams& streams) {
  int inputPipe[2] = {-1, -1};
  int outputPipe[2] = {-1, -1};
  if (streams.pipeInput && pipe2(inputPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  if (streams.pipeOutput && pipe2(outputPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  int in = streams.pipeInput ? inputPipe[0] : OpenOrDie(streams.input, O_RDONLY);
  int out = streams.pipeOutput ? outputPipe[1]
                               : OpenOrDie(streams.output, O_WRONLY | O_CREAT | O_TRUNC);
  int err = OpenOrDie(streams.error, O_WRONLY | O_CREAT | O_TRUNC);

  std::vector<std::string> args = argv;
  std::vector<std::string> env = environment;
  std::vector<char*> argPointers = Pointers(args);
  std::vector<char*> envPointers = Pointers(env);

  // A detached process is the grandchild, in a session of its own; the
  // child that forks it says its pid and ends at once.
  int grandchild[2] = {-1, -1};
  if (streams.detached && pipe2(grandchild, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  detached_ = streams.detached;
  pid_ = fork();
  if (pid_ == 0) {
    if (detached_) {
      setsid();
      pid_t pid = fork();
      if (pid != 0) _exit(write(grandchild[1], &pid, sizeof pid) == sizeof pid ? 0 : 1);
    } else {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
    }
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (streams.extraFd >= 0) dup2(streams.extraFd, 3);
    closefrom(streams.extraFd >= 0 ? 4 : 3);
    execvpe(argPointers[0], argPointers.data(), envPointers.data());
    _exit(127);
  }
  close(in);
  close(out);
  close(err);
  if (pid_ < 0) throw std::runtime_error("fork");
  if (detached_) {
    close(grandchild[1]);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_t pid = -1;
    bool told = read(grandchild[0], &pid, sizeof pid) == sizeof pid;
    close(grandchild[0]);
    if (!told || pid <= 0) throw std::runtime_error("fork");
    pid_ = pid;
  }
  if (streams.pipeInput) input_ = inputPipe[1];
  if (streams.pipeOutput) output_ = outputPipe[0];
}

Process::~Process() {
  CloseInput();
  if (output_ >= 0) close(output_);
  Kill();
}

std::optional<int> Process::Wait(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!Ended()) {
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return exitCode_;
}

bool Process::Ended() {
  if (exitCode_) return true;
  if (detached_) {
    if (Gone(pid_)) exitCode_ = 0;
    return exitCode_.has_value();
  }
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
  exitCode_ = ExitCodeOf(status);
  return true;
}

void Process::Kill() {
  if (Ended()) return;
  kill(pid_, SIGKILL);
  if (detached_) {
    Wait(std::chrono::seconds(5));
    return;
  }
  int status = 0;
  if (waitpid(pid_, &status, 0) == pid_) exitCode_ = ExitCodeOf(status);
}

std::optional<std::string> Process::ReadLine(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    std::size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd ready{output_, POLLIN, 0};
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0)
      return std::nullopt;
    char buffer[256];
    ssize_t got = read(output_, buffer, sizeof buffer);
    if (got <= 0) return std::nullopt;
    pending_.append(buffer, static_cast<std::size_t>(got));
  }
}

void Process::CloseInput() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

std::optional<int> RunToEnd(const std::vector<std::string>& argv, const Environment& environment,
                            const std::filesystem::path& directory, const Streams& streams,
                            std::chrono::milliseconds limit) {
  Process process(argv, environment, directory, streams);
  return process.Wait(limit);
}

// A zombie has ended: the process that inherits orphans need not reap them.
bool Gone(pid_t pid) {
  if (pid <= 0 || kill(pid, 0) != 0) return true;
  std::string stat;
  std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/stat"), stat);
  std::size_t close = stat.rfind(')');
  return close == std::string::npos || stat.compare(close, 3, ") Z") == 0;
}

std::optional<std::filesystem::path> FindProgram(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream directories(path != nullptr ? path : "");
  for (std::string directory; std::getline(directories, directory, ':');) {
    std::filesystem::path candidate = std::filesystem::path(directory) / program;
    if (!directory.empty() && access(candidate.c_str(), X_OK) == 0) return directory;
  }
  return std::nullopt;
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace e2e
