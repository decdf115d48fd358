// Linux processes for the end-to-end tests: started with a given
// environment, waited for with a limit, and never left behind.
//
// A process dies with the program that started it, unless it is detached:
// then it runs in a session of its own outside that program's process tree,
// so that neither the program's end nor a kill of the whole tree (as ctest
// does at a test's time limit) reaches it. Whatever a detached process
// leaves must be ended by someone who outlives the program: see the
// watchdog in wine_session.cpp.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

using Environment = std::vector<std::string>;  // "NAME=value" entries

// This process's environment with `overrides` set and every variable named
// in `removed` taken out.
Environment EnvironmentWith(const Environment& overrides, const std::vector<std::string>& removed);

// Where a started process's standard streams go. A file path, or a pipe the
// caller keeps the other end of.
struct Streams {
  std::filesystem::path input = "/dev/null";
  std::filesystem::path output = "/dev/null";
  std::filesystem::path error = "/dev/null";
  bool pipeInput = false;   // the caller writes the child's stdin
  bool pipeOutput = false;  // the caller reads the child's stdout
  int extraFd = -1;         // passed on as the child's fd 3
  bool detached = false;    // outside this program's process tree

  // A child that talks with the caller through its stdin and stdout, its
  // stderr in `error`.
  static Streams Talking(const std::filesystem::path& error) {
    Streams streams;
    streams.pipeInput = streams.pipeOutput = true;
    streams.error = error;
    return streams;
  }
};

class Process {
 public:
  Process(const std::vector<std::string>& argv, const Environment& environment,
          const std::filesystem::path& directory, const Streams& streams);
  // Kills the process if it still runs, and reaps it.
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t Pid() const { return pid_; }
  // The exit code (128 + signal when killed by one; 0 for a detached
  // process, whose code is its new parent's); nullopt when the process has
  // not ended within `limit`.
  std::optional<int> Wait(std::chrono::milliseconds limit);
  // Whether it has ended, without waiting.
  bool Ended();
  void Kill();
  // Lets the process run on after this object has gone.
  void Disown() { exitCode_ = 0; }
  // The next line of a piped stdout, without its LF; nullopt at its end or
  // when none came within `limit`.
  std::optional<std::string> ReadLine(std::chrono::milliseconds limit);
  // Ends a piped stdin.
  void CloseInput();

 private:
  pid_t pid_ = -1;
  bool detached_ = false;
  std::optional<int> exitCode_;
  int input_ = -1;
  int output_ = -1;
  std::string pending_;
};

// Runs a process to its end; the exit code, or nullopt after killing it
// when it did not end within `limit`.
std::optional<int> RunToEnd(const std::vector<std::string>& argv, const Environment& environment,
                            const std::filesystem::path& directory, const Streams& streams,
                            std::chrono::milliseconds limit);

// Whether the process `pid`, a child or not, has ended (a zombie has).
bool Gone(pid_t pid);

// The directory of PATH holding `program`, or nothing.
std::optional<std::filesystem::path> FindProgram(const std::string& program);

std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace e2e
