// One system call of the run failing: what each ends in, with nothing held
// and the clipboard as it must be.
#include <gtest/gtest.h>

#include "run_fixture.h"

namespace brisvol::test {
namespace {

// The state the clipboard must be left in. kUnchanged means the cells put there before the run,
// kTable a text that begins as a table, and kEmptied no format at all, which is what a refused
// SetClipboardData leaves.
enum class Afterwards { kUnchanged, kTable, kEmptied };

struct FailureCase {
  const char* name;
  const char* call;
  // A positive number picks one call of this function, counted from 1: for OpenClipboard, 1 is the
  // open for the read and 2 the open for the write.
  int occurrence;
  int exitCode;
  std::string report;  // "" for no report box
  Afterwards clipboard;
  std::uint32_t threadLocale = 0x0409;
  unsigned codePage = 1252;  // the locale's default ANSI code page and the system's
};

// GoogleTest calls this to describe the parameter; without it a failing case would be shown as the
// raw bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// These reports stand above the table because objects of one source file are initialised in the
// order of their definitions, and the table copies the strings.
const std::string kOpenFailure = ExpectedReport("EFOpenError", AttributeFileMessage(Text::kFileOpen));
const std::string kReadFailure = ExpectedReport("EReadError", AttributeFileMessage(Text::kFileRead));
const std::string kClipboardOpen = ExpectedReport("Exception", Utf8Text(Text::kClipboardOpen));
const std::string kClipboardSet = ExpectedReport("Exception", Utf8Text(Text::kClipboardSet));
const std::string kOutOfMemory = ExpectedReport("EOutOfMemory", Utf8Text(Text::kOutOfMemory));

// Losing the clipboard's text or the search for the attribute file is no error: the run still
// writes a table and ends in 0. GlobalLock shows both sides, its first failure at the read ending
// in a table and its second at the write in the out-of-memory report.
const FailureCase kFailureCases[] = {
    {"AttributeFileOpen", "CreateFileW", 1, 1, kOpenFailure, Afterwards::kUnchanged},
    {"AttributeFileSize", "GetFileSizeEx", 1, 1, kReadFailure, Afterwards::kUnchanged},
    {"AttributeFileRead", "ReadFile", 1, 1, kReadFailure, Afterwards::kUnchanged},
    {"ClipboardOpenAtTheRead", "OpenClipboard", 1, 1, kClipboardOpen, Afterwards::kUnchanged},
    {"ClipboardOpenAtTheWrite", "OpenClipboard", 2, 1, kClipboardOpen, Afterwards::kUnchanged},
    {"BlockAllocation", "GlobalAlloc", 1, 1, kOutOfMemory, Afterwards::kUnchanged},
    {"BlockLockAtTheWrite", "GlobalLock", 2, 1, kOutOfMemory, Afterwards::kUnchanged},
    {"RefusedHandover", "SetClipboardData", 1, 1, kClipboardSet, Afterwards::kEmptied},
    {"NoAttributeFileFound", "FindFirstFileW", 1, 0, "", Afterwards::kTable},
    {"NoTextHandle", "GetClipboardData", 1, 0, "", Afterwards::kTable},
    {"BlockLockAtTheRead", "GlobalLock", 1, 0, "", Afterwards::kTable},
    // Only a locale that is not western asks for its code page.
    {"LocaleAnswerMissing", "GetLocaleInfoA", 1, 0, "", Afterwards::kTable, 0x0411, 932},
    {"ClipboardCloseResultIgnored", "CloseClipboard", 0, 0, "", Afterwards::kTable},
};

class FailingCall : public RunTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(FailingCall, EndsInItsReportWithNothingHeldAndTheClipboardAsExpected) {
  const FailureCase& c = GetParam();
  system.threadLocale = c.threadLocale;
  system.localeCodePage = std::to_string(c.codePage);
  system.ansiCodePage = c.codePage;
  system.Fail(c.call, c.occurrence);
  EXPECT_EQ(RunConversion(system), c.exitCode);
  ExpectNothingHeld();
  if (c.report.empty()) {
    EXPECT_TRUE(system.boxes.empty());
  } else {
    EXPECT_EQ(ShownReport(c.report), c.report);
    EXPECT_EQ(system.boxes[0].title, TextOf(Text::kReportTitle));
    EXPECT_EQ(system.boxes[0].flags, 0x2010u);
    EXPECT_FALSE(system.boxes[0].clipboardOpen);  // released before the box
    EXPECT_EQ(system.boxes[0].filesOpen, 0);
    EXPECT_EQ(std::count(system.calls.begin(), system.calls.end(), "UnhandledExceptionFilter"), 1);
  }
  switch (c.clipboard) {
    case Afterwards::kUnchanged:
      EXPECT_EQ(system.ClipboardText(), kCells);
      break;
    case Afterwards::kTable:
      // A missing text becomes "" and fails the comparison instead of throwing. Only the opening
      // is compared, which leaves the attributes and cells open.
      EXPECT_EQ(system.ClipboardText().value_or("").substr(0, 7), "<table ");
      break;
    case Afterwards::kEmptied:
      EXPECT_EQ(system.Clipboard(), (std::map<unsigned, std::string>{}));
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Run, FailingCall, testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brisvol::test
