// The Wine session leaves nothing behind however its program ends, on its
// own or killed together with its whole process tree, as ctest ends a test
// at its time limit: no process of the prefix remains, and no scratch
// directory.
// The same holds for the session the Wine test programs share under ctest
// when ctest ends without running the fixture's cleanup.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "process.h"
#include "skip.h"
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

// A session runs in `scratch`: it has processes of its own.
void ExpectRunning(const fs::path& scratch) {
  // Xvfb, the wineserver, the watchdog, the kept window, Wine's own services.
  EXPECT_GE(ProcessesOf(scratch / "prefix").size(), 5u) << Listed(ProcessesOf(scratch / "prefix"));
  EXPECT_TRUE(fs::exists(scratch / "prefix"));
}

// Within a few seconds, nothing of the session in `scratch` is left.
void ExpectGone(const fs::path& scratch) {
  const fs::path prefix = scratch / "prefix";
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while ((fs::exists(scratch) || !ProcessesOf(prefix).empty()) &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(100ms);
  EXPECT_EQ(Listed(ProcessesOf(prefix)), "") << "left running";
  EXPECT_FALSE(fs::exists(scratch)) << scratch << " left behind";
}

class WineSessionEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!WineInstalled()) E2E_CANNOT_RUN(kNoWine);
    ASSERT_EQ(MissingPrerequisites(), std::vector<std::string>{});
  }
};

// A program of this test holding a session until its stdin ends.
class Holder {
 public:
  Holder() {
    Streams streams;
    streams.pipeInput = true;
    streams.pipeOutput = true;
    process_ = std::make_unique<Process>(
        std::vector<std::string>{fs::read_symlink("/proc/self/exe").string(), kHoldSession},
        EnvironmentWith({}, {}), "/", streams);
    const std::string ready = process_->ReadLine(240s).value_or("");
    if (ready.starts_with("ready ")) scratch_ = ready.substr(6);
    else ADD_FAILURE() << "the session did not start: " << ready;
  }
  Process& Program() { return *process_; }
  const fs::path& Scratch() const { return scratch_; }

 private:
  std::unique_ptr<Process> process_;
  fs::path scratch_;
};

TEST_F(WineSessionEnd, LeavesNothingBehindWhenItsProgramEnds) {
  Holder holder;
  ASSERT_FALSE(holder.Scratch().empty());
  ExpectRunning(holder.Scratch());

  holder.Program().CloseInput();
  EXPECT_EQ(holder.Program().Wait(90s), 0);

  ExpectGone(holder.Scratch());
}

TEST_F(WineSessionEnd, LeavesNothingBehindWhenKilledWithItsProcessTree) {
  Holder holder;
  ASSERT_FALSE(holder.Scratch().empty());
  ExpectRunning(holder.Scratch());

  KillTree(holder.Program().Pid());
  EXPECT_EQ(holder.Program().Wait(10s), 128 + SIGKILL);

  ExpectGone(holder.Scratch());
}

// The shared session's start returns and leaves it running; here its owner
// (ctest, as a rule) is killed and the cleanup never comes.
TEST_F(WineSessionEnd, SharedSessionEndsWithItsOwner) {
  const fs::path file =
      fs::temp_directory_path() / ("brisvol-shared-" + std::to_string(getpid()) + ".session");
  Streams streams;
  streams.error = file.string() + ".start";
  Process owner({"sh", "-c", "\"$0\" --serve-session \"$1\" && exec sleep 1000",
                 BRISVOL_E2E_PROGRAM, file.string()},
                EnvironmentWith({}, {}), "/", streams);
  const auto deadline = std::chrono::steady_clock::now() + 240s;
  while (!fs::exists(file) && !owner.Ended() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(100ms);
  std::string scratch;
  std::getline(std::istringstream(ReadFileBytes(file)), scratch);
  ASSERT_NE(scratch, "") << "the shared session did not start: "
                         << ReadFileBytes(streams.error) << ReadFileBytes(file.string() + ".log");
  ExpectRunning(scratch);

  KillTree(owner.Pid());
  EXPECT_EQ(owner.Wait(10s), 128 + SIGKILL);

  ExpectGone(scratch);
  EXPECT_FALSE(fs::exists(file));
  std::error_code ignored;
  fs::remove(file.string() + ".start", ignored);
  fs::remove(file.string() + ".log", ignored);
}

// The child of the test: makes a session, says where, and keeps it until
// its stdin ends, unless killed before.
int HoldSession() {
  WineSession session(BRISVOL_WINDOWS_BUILD);
  std::printf("%s %s\n", session.Problem().empty() ? "ready" : "failed:",
              session.Problem().empty() ? session.Scratch().c_str() : session.Problem().c_str());
  std::fflush(stdout);
  if (!session.Problem().empty()) return 1;
  while (std::getchar() != EOF) {
  }
  return 0;
}

}  // namespace
}  // namespace e2e

int main(int argc, char** argv) {
  if (argc == 2 && argv[1] == std::string(e2e::kHoldSession)) return e2e::HoldSession();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
