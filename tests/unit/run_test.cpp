// The whole run driven through the simulated system: the order of the system
// calls, what every failing call ends in, and that nothing stays held.
#include <gtest/gtest.h>

#include <regex>

#include "run/run.h"
#include "sim/alloc_faults.h"
#include "sim/sim_system.h"

namespace brisvol {
namespace {

using sim::SimSystem;

const std::string kCells = "a\tb\r\nc\td\r\n";
const std::string kTable =
    "<table border=1>\r\n<tr>\r\n<td>a</td><td>b</td>\r\n</tr>\r\n<tr>\r\n<td>c</td><td>d</td>\r\n"
    "</tr>\r\n</table>";
const std::u16string kIni = u"C:\\Tools\\brisvol\\brisvol.ini";

std::string Utf8(std::u16string_view text) {
  std::string out;
  for (char16_t unit : text) {
    if (unit < 0x80) {
      out += static_cast<char>(unit);
    } else if (unit < 0x800) {
      out += static_cast<char>(0xC0 | (unit >> 6));
      out += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (unit >> 12));
      out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (unit & 0x3F));
    }
  }
  return out;
}

class RunTest : public testing::Test {
 protected:
  SimSystem system;

  RunTest() {
    system.files[kIni] = {.content = "border=1\r\n"};
    system.PutClipboardText(kCells + '\0');
  }

  // The calls named in `names`, in the order made.
  std::vector<std::string> CallsAmong(std::initializer_list<std::string> names) const {
    std::vector<std::string> chosen;
    for (const std::string& call : system.calls)
      if (std::find(names.begin(), names.end(), call) != names.end()) chosen.push_back(call);
    return chosen;
  }

  std::size_t Position(const std::string& call, int occurrence = 1) const {
    for (std::size_t i = 0; i < system.calls.size(); ++i)
      if (system.calls[i] == call && --occurrence == 0) return i;
    return std::string::npos;
  }

  // The one report box: its text as UTF-8 with the address digits as "XXXXXXXX".
  std::string ReportText() const {
    if (system.boxes.size() != 1) return "boxes shown: " + std::to_string(system.boxes.size());
    return std::regex_replace(Utf8(system.boxes[0].text), std::regex("の [0-9A-F]{8} で"),
                              "の XXXXXXXX で");
  }

  void ExpectNothingHeld() const { EXPECT_EQ(system.Problems(), std::vector<std::string>{}); }
};

TEST_F(RunTest, ConvertsTheClipboardWithTheExactCallsInOrder) {
  EXPECT_EQ(RunConversion(system), 0);
  EXPECT_EQ(system.ClipboardText(), kTable);
  EXPECT_EQ(system.Clipboard(), (std::map<unsigned, std::string>{{kCfText, kTable + '\0'}}));
  EXPECT_EQ(system.allocationSizes, std::vector<std::size_t>{kTable.size() + 1});
  EXPECT_TRUE(system.boxes.empty());
  ExpectNothingHeld();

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
  EXPECT_EQ(system.Clipboard(),
            (std::map<unsigned, std::string>{{kCfText, "<table border=1>\r\n</table>" + std::string(1, '\0')}}));
  EXPECT_EQ(std::count(system.calls.begin(), system.calls.end(), "GlobalLock"), 1);  // the write's
  ExpectNothingHeld();
}

TEST_F(RunTest, TextBlockIsReadUpToItsFirstNulAndNeverPastItsEnd) {
  system.PutClipboardText(std::string("x\0y", 3));
  EXPECT_EQ(RunConversion(system), 0);
  EXPECT_EQ(system.ClipboardText(), "<table border=1>\r\n<tr>\r\n<td>x</td>\r\n</tr>\r\n</table>");

  SimSystem noNul;
  noNul.PutClipboardText("p\tq");  // a block with no NUL at all
  EXPECT_EQ(RunConversion(noNul), 0);
  EXPECT_EQ(noNul.ClipboardText(), "<table >\r\n<tr>\r\n<td>p</td><td>q</td>\r\n</tr>\r\n</table>");
}

TEST_F(RunTest, MissingApplicationWindowOpensTheClipboardInAUtilityWindow) {
  system.Fail("CreateWindowExA(app)");
  EXPECT_EQ(RunConversion(system), 0);
  EXPECT_EQ(system.ClipboardText(), kTable);
  EXPECT_EQ(CallsAmong({"CreateWindowExA(utility)", "OpenClipboard", "CloseClipboard", "DestroyWindow"}),
            (std::vector<std::string>{"CreateWindowExA(utility)", "OpenClipboard", "CloseClipboard",
                                      "DestroyWindow", "CreateWindowExA(utility)", "OpenClipboard",
                                      "CloseClipboard", "DestroyWindow"}));
  ExpectNothingHeld();
}

enum class Afterwards { kUnchanged, kTable, kEmptied };

struct FailureCase {
  const char* name;
  const char* call;
  int occurrence;
  int exitCode;
  std::string report;  // "" for no report box
  Afterwards clipboard;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

const std::string kModule = " がモジュール brisvol.exe の XXXXXXXX で発生しました。\r\n";

const FailureCase kFailureCases[] = {
    {"AttributeFileOpen", "CreateFileW", 1, 1,
     "EFOpenError" + kModule + "ファイル C:\\Tools\\brisvol\\brisvol.ini は開けません.\r\n",
     Afterwards::kUnchanged},
    {"AttributeFileSize", "GetFileSizeEx", 1, 1,
     "EReadError" + kModule + "ファイル C:\\Tools\\brisvol\\brisvol.ini を読み込めません.\r\n",
     Afterwards::kUnchanged},
    {"AttributeFileRead", "ReadFile", 1, 1,
     "EReadError" + kModule + "ファイル C:\\Tools\\brisvol\\brisvol.ini を読み込めません.\r\n",
     Afterwards::kUnchanged},
    {"ClipboardOpenAtTheRead", "OpenClipboard", 1, 1,
     "Exception" + kModule + "クリップボードを開くことができません.\r\n", Afterwards::kUnchanged},
    {"ClipboardOpenAtTheWrite", "OpenClipboard", 2, 1,
     "Exception" + kModule + "クリップボードを開くことができません.\r\n", Afterwards::kUnchanged},
    {"BlockAllocation", "GlobalAlloc", 1, 1, "EOutOfMemory" + kModule + "メモリが足りません.\r\n",
     Afterwards::kUnchanged},
    {"BlockLockAtTheWrite", "GlobalLock", 2, 1, "EOutOfMemory" + kModule + "メモリが足りません.\r\n",
     Afterwards::kUnchanged},
    {"RefusedHandover", "SetClipboardData", 1, 1,
     "Exception" + kModule + "クリップボードにテキストを設定できません.\r\n", Afterwards::kEmptied},
    {"NoAttributeFileFound", "FindFirstFileW", 1, 0, "", Afterwards::kTable},
    {"NoTextHandle", "GetClipboardData", 1, 0, "", Afterwards::kTable},
    {"BlockLockAtTheRead", "GlobalLock", 1, 0, "", Afterwards::kTable},
    {"LocaleAnswerMissing", "GetLocaleInfoA", 1, 0, "", Afterwards::kTable},
    {"ClipboardCloseResultIgnored", "CloseClipboard", 0, 0, "", Afterwards::kTable},
};

class FailingCall : public RunTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(FailingCall, EndsInItsReportWithNothingHeldAndTheClipboardAsExpected) {
  const FailureCase& c = GetParam();
  system.Fail(c.call, c.occurrence);
  EXPECT_EQ(RunConversion(system), c.exitCode);
  ExpectNothingHeld();
  if (c.report.empty()) {
    EXPECT_TRUE(system.boxes.empty());
  } else {
    EXPECT_EQ(ReportText(), c.report);
    EXPECT_EQ(Utf8(system.boxes[0].title), "アプリケーション エラー");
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
      EXPECT_EQ(system.ClipboardText().value_or("").substr(0, 7), "<table ");
      break;
    case Afterwards::kEmptied:
      EXPECT_EQ(system.Clipboard(), (std::map<unsigned, std::string>{}));
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Run, FailingCall, testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunTest, FailureMeetsTheFilterBeforeAnyStepReleasesWhatItHolds) {
  system.Fail("GlobalAlloc");
  EXPECT_EQ(RunConversion(system), 1);
  EXPECT_LT(Position("UnhandledExceptionFilter"), Position("CloseClipboard", 2));
  EXPECT_LT(Position("CloseClipboard", 2), Position("MessageBoxW"));
  EXPECT_EQ(system.calls.back(), "UnregisterClassA");  // the exit sequence after the box
}

TEST_F(RunTest, WithADebuggerAttachedTheFailureIsLeftToTheSystem) {
  system.filterExecutesHandler = false;
  system.Fail("OpenClipboard");
  EXPECT_THROW(RunConversion(system), sim::LeftToSystem);
  EXPECT_TRUE(system.boxes.empty());
}

TEST_F(RunTest, StartupFailureShowsThePlainRuntimeErrorAndTouchesNothing) {
  system.Fail("RegisterClassA");
  EXPECT_EQ(RunConversion(system), 217);
  ASSERT_EQ(system.boxes.size(), 1u);
  EXPECT_TRUE(std::regex_match(Utf8(system.boxes[0].text), std::regex("Runtime error 217 at [0-9A-F]{8}")));
  EXPECT_EQ(system.boxes[0].title, u"Error");
  EXPECT_EQ(system.boxes[0].flags, 0u);
  EXPECT_EQ(Position("FindFirstFileW"), std::string::npos);
  EXPECT_EQ(Position("OpenClipboard"), std::string::npos);
  EXPECT_EQ(system.ClipboardText(), kCells);
  ExpectNothingHeld();
}

TEST_F(RunTest, MissingUtilityWindowIsAnOpenFailure) {
  system.Fail("CreateWindowExA(app)");
  system.Fail("CreateWindowExA(utility)");
  EXPECT_EQ(RunConversion(system), 1);
  EXPECT_EQ(ReportText(), "Exception" + kModule + "クリップボードを開くことができません.\r\n");
  ExpectNothingHeld();
}

TEST_F(RunTest, FailureOutsideAnyModuleNamesTheExecutable) {
  system.Fail("CreateFileW");
  system.Fail("VirtualQuery");
  EXPECT_EQ(RunConversion(system), 1);
  EXPECT_EQ(ReportText(), "EFOpenError" + kModule + "ファイル C:\\Tools\\brisvol\\brisvol.ini は開けません.\r\n");
}

TEST_F(RunTest, AttributeFileOfTwoGibibytesEndsInTheOutOfMemoryReport) {
  system.files[kIni] = {.content = "x", .size = 0x80000000u};
  EXPECT_EQ(RunConversion(system), 1);
  EXPECT_EQ(ReportText(), "EOutOfMemory" + kModule + "メモリが足りません.\r\n");
  EXPECT_EQ(system.ClipboardText(), kCells);
  ExpectNothingHeld();
}

// Memory running out for good at every allocation of the run in turn: each
// ends in the out-of-memory report (or the start-up error, before the run),
// never anywhere else, with nothing held and the clipboard unchanged.
TEST(RunOutOfMemory, EveryAllocationFailingInTurnEndsInTheReport) {
  for (std::size_t first = 1;; ++first) {
    SimSystem system;
    system.files[kIni] = {.content = "border=1\r\n"};
    system.PutClipboardText(kCells + '\0');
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
      EXPECT_EQ(Utf8(system.boxes[0].text).substr(0, 12), "EOutOfMemory");
      EXPECT_NE(Utf8(system.boxes[0].text).find("\r\nメモリが足りません.\r\n"), std::string::npos);
    }
    EXPECT_EQ(system.ClipboardText(), kCells) << "allocation " << first;
  }
}

struct LocaleCase {
  std::uint32_t threadLocale;
  std::string localeCodePage;
  unsigned ansiCodePage;
  unsigned expectedCodePage;  // 0: the empty set
};

void PrintTo(const LocaleCase& c, std::ostream* os) { *os << std::hex << c.threadLocale; }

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
  const bool tabKept = system.ClipboardText()->find("\x81\tx") != std::string::npos;
  EXPECT_EQ(tabKept, c.expectedCodePage != 0);
}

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
                           char name[64];
                           std::snprintf(name, sizeof name, "Locale%04X_%s_Acp%u",
                                         info.param.threadLocale,
                                         info.param.localeCodePage == "x" ? "NaN"
                                                                          : info.param.localeCodePage.c_str(),
                                         info.param.ansiCodePage);
                           return std::string(name);
                         });

}  // namespace
}  // namespace brisvol

namespace brisvol {
namespace {

// The class and message a report may name, as its text shows them.
const std::string kKnownFailures[] = {
    "EFOpenError" + kModule + "ファイル C:\\Tools\\brisvol\\brisvol.ini は開けません.\r\n",
    "EReadError" + kModule + "ファイル C:\\Tools\\brisvol\\brisvol.ini を読み込めません.\r\n",
    "Exception" + kModule + "クリップボードを開くことができません.\r\n",
    "Exception" + kModule + "クリップボードにテキストを設定できません.\r\n",
    "EOutOfMemory" + kModule + "メモリが足りません.\r\n",
};

// Every call the run makes, failing in turn, one at a time: the run ends in
// its report or completes, releases everything exactly once, and the
// clipboard holds either its earlier contents or the whole table.
TEST(EveryCall, FailingInTurnEndsCleanly) {
  auto setUp = [](SimSystem& system) {
    system.files[kIni] = {.content = "border=1\r\n"};
    system.PutClipboardText(kCells + '\0');
  };
  SimSystem normal;
  setUp(normal);
  ASSERT_EQ(RunConversion(normal), 0);

  std::map<std::string, int> seen;
  for (const std::string& call : normal.calls) {
    const int occurrence = ++seen[call];
    SCOPED_TRACE(call + " #" + std::to_string(occurrence));
    SimSystem system;
    setUp(system);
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
      std::string report = std::regex_replace(Utf8(system.boxes[0].text),
                                              std::regex("の [0-9A-F]{8} で"), "の XXXXXXXX で");
      EXPECT_NE(std::find(std::begin(kKnownFailures), std::end(kKnownFailures), report),
                std::end(kKnownFailures))
          << report;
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
TEST(EveryCall, OfTheReportFailingInTurnStillEndsWithExitCode1) {
  for (const char* call : {"LoadString", "VirtualQuery", "GetModuleFileNameW", "MessageBoxW",
                           "UnhandledExceptionFilter"}) {
    SCOPED_TRACE(call);
    SimSystem system;
    system.PutClipboardText(kCells + '\0');
    system.Fail("OpenClipboard");
    system.Fail(call, 0);
    EXPECT_EQ(RunConversion(system), 1);
    EXPECT_EQ(system.boxes.size(), 1u);
    EXPECT_EQ(system.ClipboardText(), kCells);
    EXPECT_EQ(system.Problems(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace brisvol
