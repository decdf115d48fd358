// Another program changing the clipboard between the run's read and its
// write: the run writes nothing, the newer contents stay, and the report
// says that the clipboard changed.
#include <gtest/gtest.h>

#include "run_fixture.h"

namespace brisvol::test {
namespace {

const std::string kChanged = ExpectedReport("Exception", Utf8Text(Text::kClipboardChanged));

struct ChangeCase {
  const char* name;
  void (*change)(sim::SimSystem&);  // what the other program does
  bool appWindow = true;            // false: the clipboard is opened in utility windows
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

const ChangeCase kChanges[] = {
    {"NewerText", [](sim::SimSystem& s) { s.PutClipboardText("newer\tcells\r\n" + std::string(1, '\0')); }},
    // The number tells, not the bytes: the same text put again is a change too.
    {"SameTextAgain", [](sim::SimSystem& s) { s.PutClipboardText(kCells + '\0'); }},
    {"Bitmap", [](sim::SimSystem& s) { s.PutClipboardBitmap(); }},
    {"NewerTextWithoutAppWindow",
     [](sim::SimSystem& s) { s.PutClipboardText("newer\tcells\r\n" + std::string(1, '\0')); },
     false},
};

class ClipboardChanged : public RunTest, public testing::WithParamInterface<ChangeCase> {};

TEST_P(ClipboardChanged, BeforeTheWriteLeavesTheNewerContentsAndEndsInTheReport) {
  const ChangeCase& c = GetParam();
  if (!c.appWindow) system.Fail("CreateWindowExA(app)");
  std::map<unsigned, std::string> newer;
  // Right before the write opens the clipboard, after the read has closed it.
  system.When("OpenClipboard", 2, [&] {
    c.change(system);
    newer = system.Clipboard();
  });

  EXPECT_EQ(RunConversion(system), 1);

  EXPECT_EQ(system.Clipboard(), newer);
  EXPECT_EQ(Position("GlobalAlloc"), std::string::npos);
  EXPECT_EQ(Position("EmptyClipboard"), std::string::npos);
  EXPECT_EQ(Position("SetClipboardData"), std::string::npos);
  EXPECT_EQ(ShownReport(kChanged), kChanged);
  EXPECT_EQ(system.boxes[0].title, TextOf(Text::kReportTitle));
  EXPECT_EQ(system.boxes[0].flags, 0x2010u);
  EXPECT_FALSE(system.boxes[0].clipboardOpen);
  EXPECT_EQ(CallsAmong({"OpenClipboard", "CloseClipboard", "GetClipboardSequenceNumber",
                        "UnhandledExceptionFilter", "MessageBoxW"}),
            (std::vector<std::string>{"OpenClipboard", "CloseClipboard",
                                      "GetClipboardSequenceNumber", "OpenClipboard",
                                      "GetClipboardSequenceNumber", "UnhandledExceptionFilter",
                                      "CloseClipboard", "MessageBoxW"}));
  ExpectNothingHeld();
}

INSTANTIATE_TEST_SUITE_P(Run, ClipboardChanged, testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// A process without access to the number gets 0 at both points: the run
// writes as it would without the check.
TEST_F(RunTest, SequenceNumberZeroAtBothPointsIsNoChange) {
  system.Fail("GetClipboardSequenceNumber", 0);

  EXPECT_EQ(RunConversion(system), 0);

  EXPECT_EQ(system.Clipboard(), (std::map<unsigned, std::string>{{kCfText, kTable + '\0'}}));
  EXPECT_TRUE(system.boxes.empty());
  EXPECT_EQ(std::count(system.calls.begin(), system.calls.end(), "GetClipboardSequenceNumber"), 2);
  ExpectNothingHeld();
}

// A change before the read is what the read sees: the run converts it.
TEST_F(RunTest, ChangeBeforeTheReadIsConverted) {
  system.When("OpenClipboard", 1, [&] { system.PutClipboardText("p\tq" + std::string(1, '\0')); });

  EXPECT_EQ(RunConversion(system), 0);

  EXPECT_EQ(system.ClipboardText(),
            "<table border=1>\r\n<tr>\r\n<td>p</td><td>q</td>\r\n</tr>\r\n</table>");
  ExpectNothingHeld();
}

}  // namespace
}  // namespace brisvol::test
