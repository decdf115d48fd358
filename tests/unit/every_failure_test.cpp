// Every allocation and every system call of the run failing in turn: the run
// ends in its report or completes, releases everything exactly once, and the
// clipboard holds either its earlier contents or the whole table.
#include <gtest/gtest.h>

#include "run_fixture.h"
#include "sim/alloc_faults.h"

namespace brisvol::test {
namespace {

using sim::SimSystem;

// Memory running out for good at every allocation of the run in turn: each
// ends in the out-of-memory report (or the start-up error, before the run),
// never anywhere else, with nothing held and the clipboard unchanged.
TEST(RunOutOfMemory, EveryAllocationFailingInTurnEndsInTheReport) {
  const std::string outOfMemory = ExpectedReport("EOutOfMemory", Utf8Text(Text::kOutOfMemory));
  for (std::size_t first = 1;; ++first) {
    SimSystem system;
    SetUpWorld(system);
    sim::AllocationFaults::FailFrom(first);
    int exitCode = RunConversion(system);
    bool failed = sim::AllocationFaults::Failed();
    sim::AllocationFaults::Disarm();

    EXPECT_EQ(system.Problems(), std::vector<std::string>{}) << "allocation " << first;
    if (!failed) {
      EXPECT_EQ(exitCode, 0);
      EXPECT_EQ(system.ClipboardText(), kTable);
      EXPECT_GT(first, 3u) << "the run allocates several times";
      break;
    }
    ASSERT_EQ(system.boxes.size(), 1u) << "allocation " << first;
    if (exitCode == 217) {
      EXPECT_EQ(system.boxes[0].title, u"Error");
    } else {
      EXPECT_EQ(exitCode, 1) << "allocation " << first;
      EXPECT_EQ(Masked(Utf8(system.boxes[0].text), outOfMemory), outOfMemory)
          << "allocation " << first;
    }
    EXPECT_EQ(system.ClipboardText(), kCells) << "allocation " << first;
  }
}

// The class and message a report may name, as its text shows them: every
// failure a run may end in, a file named being the attribute file.
const std::vector<std::string> kKnownFailures = KnownFailureReports(Utf8(kIni));

bool IsKnownFailure(const std::string& report) {
  return std::any_of(std::begin(kKnownFailures), std::end(kKnownFailures),
                     [&](const std::string& known) { return Masked(report, known) == known; });
}

// Every call the run makes, failing in turn, one at a time.
TEST(EveryCall, FailingInTurnEndsCleanly) {
  SimSystem normal;
  SetUpWorld(normal);
  ASSERT_EQ(RunConversion(normal), 0);
  // The clipboard's sequence number after the read and in the write.
  ASSERT_EQ(std::count(normal.calls.begin(), normal.calls.end(), "GetClipboardSequenceNumber"), 2);

  std::map<std::string, int> seen;
  for (const std::string& call : normal.calls) {
    const int occurrence = ++seen[call];
    SCOPED_TRACE(call + " #" + std::to_string(occurrence));
    SimSystem system;
    SetUpWorld(system);
    system.Fail(call, occurrence);
    const int exitCode = RunConversion(system);

    EXPECT_EQ(system.Problems(), std::vector<std::string>{});
    const std::optional<std::string> text = system.ClipboardText();
    if (exitCode == 0) {
      EXPECT_TRUE(system.boxes.empty());
      ASSERT_TRUE(text.has_value());
      EXPECT_EQ(text->substr(0, 7), "<table ");
      EXPECT_EQ(text->substr(text->size() - 8), "</table>");
    } else if (exitCode == 1) {
      ASSERT_EQ(system.boxes.size(), 1u);
      const std::string report = Utf8(system.boxes[0].text);
      EXPECT_TRUE(IsKnownFailure(report)) << report;
      if (call == "SetClipboardData")
        EXPECT_EQ(system.Clipboard(), (std::map<unsigned, std::string>{}));
      else
        EXPECT_EQ(text, kCells);
    } else {
      EXPECT_EQ(exitCode, 217);
      ASSERT_EQ(system.boxes.size(), 1u);
      EXPECT_EQ(system.boxes[0].title, u"Error");
      EXPECT_EQ(text, kCells);
    }
  }
}

// The same for the calls of the report itself, in a run that fails: a
// resource, the module's name or the box failing still ends in exit code 1.
// The executable's path is asked for only when the address lies in no module.
TEST(EveryCall, OfTheReportFailingInTurnStillEndsWithExitCode1) {
  const std::vector<std::vector<std::string>> armed = {
      {"LoadString"},
      {"VirtualQuery"},
      {"VirtualQuery", "GetModuleFileNameW(cut)"},
      {"MessageBoxW"},
      {"UnhandledExceptionFilter"}};
  for (const std::vector<std::string>& calls : armed) {
    SCOPED_TRACE(calls.back());
    SimSystem system;
    system.PutClipboardText(kCells + '\0');
    system.Fail("OpenClipboard");
    for (const std::string& call : calls) system.Fail(call, 0);
    EXPECT_EQ(RunConversion(system), 1);
    EXPECT_EQ(system.boxes.size(), 1u);
    EXPECT_EQ(system.ClipboardText(), kCells);
    EXPECT_EQ(system.Problems(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace brisvol::test
