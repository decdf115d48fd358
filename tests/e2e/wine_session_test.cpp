// The Wine session leaves nothing behind however its program ends, here
// killed together with its whole process tree, as ctest ends a test at its
// time limit: no process of the prefix remains, and no scratch directory.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "process.h"
#include "wine_session.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char kHoldSession[] = "--hold-session";

std::vector<pid_t> Pids() {
  std::vector<pid_t> pids;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") == std::string::npos) pids.push_back(std::stoi(name));
  }
  return pids;
}

std::string ProcFile(pid_t pid, const char* file) {
  return ReadFileBytes(fs::path("/proc") / std::to_string(pid) / file);
}

// The running processes whose environment names the prefix, as "pid name".
std::vector<std::string> ProcessesOf(const fs::path& prefix) {
  const std::string mark = "WINEPREFIX=" + prefix.string();
  std::vector<std::string> found;
  for (pid_t pid : Pids()) {
    const std::string environment = ProcFile(pid, "environ");  // empty for a zombie
    std::size_t at = environment.find(mark + '\0');
    if (at != std::string::npos && (at == 0 || environment[at - 1] == '\0'))
      found.push_back(std::to_string(pid) + " " + ProcFile(pid, "comm"));
  }
  return found;
}

std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> children;
  for (pid_t pid : Pids()) {
    const std::string stat = ProcFile(pid, "stat");
    std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    int ppid = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %*c %d", &ppid) == 1 && ppid == parent)
      children.push_back(pid);
  }
  return children;
}

// Stops `pid`, kills its descendants, then it: what ctest does to a test
// that ran out of time.
void KillTree(pid_t pid) {
  kill(pid, SIGSTOP);
  for (pid_t child : ChildrenOf(pid)) KillTree(child);
  kill(pid, SIGKILL);
}

std::string Listed(const std::vector<std::string>& lines) {
  std::string list;
  for (const std::string& line : lines) list += line;
  return list;
}

TEST(WineSession, LeavesNothingBehindWhenKilledWithItsProcessTree) {
  if (!WineInstalled()) GTEST_SKIP() << "wine_session_test skipped: wine is not installed";
  ASSERT_EQ(MissingPrerequisites(), std::vector<std::string>{});
  Streams streams;
  streams.pipeOutput = true;
  Process holder({fs::read_symlink("/proc/self/exe").string(), kHoldSession},
                 EnvironmentWith({}, {}), "/", streams);
  const std::string ready = holder.ReadLine(240s).value_or("");
  ASSERT_TRUE(ready.starts_with("ready ")) << "the session did not start: " << ready;
  const fs::path scratch = ready.substr(6);
  const fs::path prefix = scratch / "prefix";
  // Xvfb, the wineserver, the watchdog, the kept window, Wine's own services.
  ASSERT_GE(ProcessesOf(prefix).size(), 5u) << Listed(ProcessesOf(prefix));
  ASSERT_TRUE(fs::exists(prefix));

  KillTree(holder.Pid());
  EXPECT_EQ(holder.Wait(10s), 128 + SIGKILL);

  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while ((fs::exists(scratch) || !ProcessesOf(prefix).empty()) &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(100ms);
  EXPECT_EQ(Listed(ProcessesOf(prefix)), "") << "left running";
  EXPECT_FALSE(fs::exists(scratch)) << scratch << " left behind";
}

// The child of the test: makes a session, says where, and waits to be killed.
int HoldSession() {
  WineSession session(BRISVOL_WINDOWS_BUILD);
  std::printf("%s %s\n", session.Problem().empty() ? "ready" : "failed:",
              session.Problem().empty() ? session.Scratch().c_str() : session.Problem().c_str());
  std::fflush(stdout);
  if (!session.Problem().empty()) return 1;
  for (;;) pause();
}

}  // namespace
}  // namespace e2e

int main(int argc, char** argv) {
  if (argc == 2 && argv[1] == std::string(e2e::kHoldSession)) return e2e::HoldSession();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
