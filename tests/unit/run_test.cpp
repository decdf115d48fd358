// The whole run driven through the simulated system: the order of the system
// calls, what the run does without a window or under each locale, and how
// single failures end.
#include <gtest/gtest.h>

#include <cstdio>

#include "run_fixture.h"

namespace brisvol::test {
namespace {

using sim::SimSystem;

// Each test runs the conversion on a simulated system and judges it by the exit code, the
// clipboard left behind, the boxes shown and the recorded calls. The fixture supplies an attribute
// file and two rows of text; failures are armed before the run, and TearDown rejects any that did
// not happen. A run passes from start-up through the attribute file to two clipboard sessions, one
// reading and one writing, so the place where it fails decides what stays untouched.
TEST_F(RunTest, ConvertsTheClipboardWithTheExactCallsInOrder) {
  EXPECT_EQ(RunConversion(system), 0);
  EXPECT_EQ(system.ClipboardText(), kTable);
  EXPECT_EQ(system.Clipboard(), (std::map<unsigned, std::string>{{kCfText, kTable + '\0'}}));
  // One allocation, sized for the table and its closing NUL, so the block never has to grow.
  EXPECT_EQ(system.allocationSizes, std::vector<std::size_t>{kTable.size() + 1});
  EXPECT_TRUE(system.boxes.empty());
  ExpectNothingHeld();

  // GlobalFree is in the filter but not in the expected list: once SetClipboardData succeeds the
  // system owns the block, and freeing it would be an error. GlobalAlloc and GlobalLock come
  // before EmptyClipboard, so a failed allocation cannot cost the user the old contents.
  EXPECT_EQ(CallsAmong({"OpenClipboard", "GetClipboardData", "GlobalLock", "GlobalUnlock",
                        "CloseClipboard", "GlobalAlloc", "EmptyClipboard", "SetClipboardData",
                        "GlobalFree"}),
            (std::vector<std::string>{"OpenClipboard", "GetClipboardData", "GlobalLock",
                                      "GlobalUnlock", "CloseClipboard", "OpenClipboard",
                                      "GlobalAlloc", "GlobalLock", "EmptyClipboard",
                                      "SetClipboardData", "GlobalUnlock", "CloseClipboard"}));
  // Start-up, then the attribute file, then the clipboard; the window goes last.
  EXPECT_LT(Position("RegisterClassA"), Position("CreateWindowExA(app)"));
  EXPECT_LT(Position("CreateWindowExA(app)"), Position("FindFirstFileW"));
  EXPECT_LT(Position("CloseHandle"), Position("OpenClipboard"));
  EXPECT_EQ(system.calls.back(), "UnregisterClassA");
  EXPECT_EQ(system.calls[system.calls.size() - 2], "DestroyWindow");
}

TEST_F(RunTest, ClipboardWithoutTextGivesTheEmptyTableAndTheBitmapGoes) {
  system.PutClipboardBitmap();
  EXPECT_EQ(RunConversion(system), 0);
  // The NUL is appended as a counted string because a plain "\0" literal would be taken as empty
  // and add nothing.
  EXPECT_EQ(system.Clipboard(),
            (std::map<unsigned, std::string>{{kCfText, "<table border=1>\r\n</table>" + std::string(1, '\0')}}));
  EXPECT_EQ(std::count(system.calls.begin(), system.calls.end(), "GlobalLock"), 1);  // the write's
  ExpectNothingHeld();
}

// The explicit length 3 keeps the NUL and the y in the block; without it the string would end at x
// and the test would prove nothing.
TEST_F(RunTest, TextBlockIsReadUpToItsFirstNulAndNeverPastItsEnd) {
  system.PutClipboardText(std::string("x\0y", 3));
  EXPECT_EQ(RunConversion(system), 0);
  EXPECT_EQ(system.ClipboardText(), "<table border=1>\r\n<tr>\r\n<td>x</td>\r\n</tr>\r\n</table>");

  // This system is built without SetUpWorld, so it has no attribute file. The run still returns 0,
  // and the missing attributes leave only the space in "<table >".
  SimSystem noNul;
  noNul.PutClipboardText("p\tq");  // a block with no NUL at all
  EXPECT_EQ(RunConversion(noNul), 0);
  EXPECT_EQ(noNul.ClipboardText(), "<table >\r\n<tr>\r\n<td>p</td><td>q</td>\r\n</tr>\r\n</table>");
}

TEST_F(RunTest, MissingApplicationWindowOpensTheClipboardInAUtilityWindow) {
  system.Fail("CreateWindowExA(app)");
  EXPECT_EQ(RunConversion(system), 0);
  EXPECT_EQ(system.ClipboardText(), kTable);
  // Without the application window each clipboard session makes its own window and destroys it
  // after closing the clipboard, hence the same four calls twice: once for the read, once for the
  // write.
  EXPECT_EQ(CallsAmong({"CreateWindowExA(utility)", "OpenClipboard", "CloseClipboard", "DestroyWindow"}),
            (std::vector<std::string>{"CreateWindowExA(utility)", "OpenClipboard", "CloseClipboard",
                                      "DestroyWindow", "CreateWindowExA(utility)", "OpenClipboard",
                                      "CloseClipboard", "DestroyWindow"}));
  ExpectNothingHeld();
}

// The second CloseClipboard belongs to the write session, where the allocation fails; the first
// ended the read. Seeing the filter before it shows that the filter runs while the clipboard is
// still open, and the box appears only after the release.
TEST_F(RunTest, FailureMeetsTheFilterBeforeAnyStepReleasesWhatItHolds) {
  system.Fail("GlobalAlloc");
  EXPECT_EQ(RunConversion(system), 1);
  EXPECT_LT(Position("UnhandledExceptionFilter"), Position("CloseClipboard", 2));
  EXPECT_LT(Position("CloseClipboard", 2), Position("MessageBoxW"));
  EXPECT_EQ(system.calls.back(), "UnregisterClassA");  // the exit sequence after the box
}

// When the filter declines to execute the handler, the exception leaves RunConversion as
// LeftToSystem instead of becoming exit code 1 and a report box.
TEST_F(RunTest, WithADebuggerAttachedTheFailureIsLeftToTheSystem) {
  system.filterExecutesHandler = false;
  system.Fail("OpenClipboard");
  EXPECT_THROW(RunConversion(system), sim::LeftToSystem);
  EXPECT_TRUE(system.boxes.empty());
}

TEST_F(RunTest, StartupFailureShowsThePlainRuntimeErrorAndTouchesNothing) {
  system.Fail("RegisterClassA");
  EXPECT_EQ(RunConversion(system), 217);
  // ASSERT rather than EXPECT, because the lines below index boxes[0] and would read past the end
  // if no box had been shown.
  ASSERT_EQ(system.boxes.size(), 1u);
  EXPECT_TRUE(IsRuntimeError217(system.boxes[0].text)) << Utf8(system.boxes[0].text);
  EXPECT_EQ(system.boxes[0].title, u"Error");
  EXPECT_EQ(system.boxes[0].flags, 0u);
  EXPECT_EQ(Position("FindFirstFileW"), std::string::npos);
  EXPECT_EQ(Position("OpenClipboard"), std::string::npos);
  EXPECT_EQ(system.ClipboardText(), kCells);
  ExpectNothingHeld();
}

// Both window failures are needed to get here, since losing the application window alone still
// converts. The run then ends in a report with exit code 1, not in the start-up error 217.
TEST_F(RunTest, MissingUtilityWindowIsAnOpenFailure) {
  system.Fail("CreateWindowExA(app)");
  system.Fail("CreateWindowExA(utility)");
  EXPECT_EQ(RunConversion(system), 1);
  const std::string expected = ExpectedReport("Exception", Utf8Text(Text::kClipboardOpen));
  EXPECT_EQ(ShownReport(expected), expected);
  ExpectNothingHeld();
}

// The file exists but cannot be opened, which is reported, unlike a file that is absent. The
// second failure strikes VirtualQuery, and the report must still come out complete.
TEST_F(RunTest, FailureOutsideAnyModuleNamesTheExecutable) {
  system.Fail("CreateFileW");
  system.Fail("VirtualQuery");
  EXPECT_EQ(RunConversion(system), 1);
  const std::string expected = ExpectedReport("EFOpenError", AttributeFileMessage(Text::kFileOpen));
  EXPECT_EQ(ShownReport(expected), expected);
}

TEST_F(RunTest, AttributeFileOfTwoGibibytesEndsInTheOutOfMemoryReport) {
  // The size is stated apart from the one byte of content, so no real memory is needed. 0x80000000
  // is 2147483648, one more than a signed 32-bit integer can hold.
  system.files[kIni] = {.content = "x", .size = 0x80000000u};
  EXPECT_EQ(RunConversion(system), 1);
  const std::string expected = ExpectedReport("EOutOfMemory", Utf8Text(Text::kOutOfMemory));
  EXPECT_EQ(ShownReport(expected), expected);
  EXPECT_EQ(system.ClipboardText(), kCells);
  ExpectNothingHeld();
}

// The locale's code page is text because a case may hold something that is no number. The test
// compares expectedCodePage only with 0.
struct LocaleCase {
  std::uint32_t threadLocale;
  std::string localeCodePage;
  unsigned ansiCodePage;
  unsigned expectedCodePage;  // 0: the empty set
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// LocaleCase.
void PrintTo(const LocaleCase& c, std::ostream* os) { *os << std::hex << c.threadLocale; }

// Not derived from RunTest: each case fills its own system, with no attribute file.
class Locales : public testing::TestWithParam<LocaleCase> {};

TEST_P(Locales, LeadBytesComeFromTheThreadLocale) {
  const LocaleCase& c = GetParam();
  SimSystem system;
  system.threadLocale = c.threadLocale;
  system.localeCodePage = c.localeCodePage;
  system.ansiCodePage = c.ansiCodePage;
  // A lone lead byte of code page 932/936 before a TAB keeps the TAB only
  // when the set holds it.
  system.PutClipboardText(std::string("\x81\tx", 4));
  ASSERT_EQ(RunConversion(system), 0);
  // If 0x81 is a lead byte it takes the TAB as its second byte and the three bytes stay together
  // in one cell. Otherwise the TAB separates cells, markup lands between 0x81 and x, and the
  // search fails.
  const bool tabKept = system.ClipboardText()->find("\x81\tx") != std::string::npos;
  EXPECT_EQ(tabKept, c.expectedCodePage != 0);
}

// The locale's page wins over the ANSI one: 1252 with ANSI 932 gives the empty set. Only "0" or a
// non-number falls back to the ANSI page, as the last two cases show. A thread locale of 0 gives
// the empty set even when both pages are 932.
INSTANTIATE_TEST_SUITE_P(Run, Locales,
                         testing::Values(LocaleCase{0x0411, "932", 932, 932},
                                         LocaleCase{0x0409, "1252", 932, 0},
                                         LocaleCase{0x0000, "932", 932, 0},
                                         LocaleCase{0x0407, "1252", 1252, 0},
                                         LocaleCase{0x0804, "936", 936, 936},
                                         LocaleCase{0x0412, "949", 949, 949},
                                         LocaleCase{0x0419, "1251", 1251, 0},
                                         LocaleCase{0x0439, "0", 932, 932},
                                         LocaleCase{0x0411, "x", 936, 936}),
                         [](const auto& info) {
                           // Test names must be unique, and locale 0411 occurs twice, so the pages
                           // are part of the name: Locale0411_932_Acp932 and
                           // Locale0411_NaN_Acp936.
                           char name[64];
                           std::snprintf(name, sizeof name, "Locale%04X_%s_Acp%u",
                                         info.param.threadLocale,
                                         info.param.localeCodePage == "x" ? "NaN"
                                                                          : info.param.localeCodePage.c_str(),
                                         info.param.ansiCodePage);
                           return std::string(name);
                         });

}  // namespace
}  // namespace brisvol::test
