// brisvol.exe end to end: the real exe under Wine, against Wine's clipboard,
// real files and real message boxes on a private Xvfb display.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "wine_test.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Cells as a spreadsheet copies them, and the table brisvol makes of them.
constexpr char kSheet[] = "Name\tCity\tScore\r\nAda\tLondon\t98\r\n\r\nGrace\t\t100\r\n";
constexpr char kSheetRows[] =
    "<tr>\r\n<td>Name</td><td>City</td><td>Score</td>\r\n</tr>\r\n"
    "<tr>\r\n<td>Ada</td><td>London</td><td>98</td>\r\n</tr>\r\n"
    "<tr>\r\n<td>Grace</td><td></td><td>100</td>\r\n</tr>\r\n</table>";

// The clipboard holding `text`, as ClipboardText gives it.
std::optional<std::string> Holding(const std::string& text) { return text; }

std::string SheetTable(const std::string& attributes) {
  return "<table " + attributes + ">\r\n" + kSheetRows;
}

// Wine's own note on stderr when the system's filter runs; not the program's.
std::string WithoutWineDebuggerNote(const std::string& error) {
  static const std::regex note("wine: Unhandled exception 0x[0-9a-f]+ in thread [0-9a-f]+ at "
                               "address [0-9A-F]+ \\(thread [0-9a-f]+\\), starting debugger\\.\\.\\.\n");
  return std::regex_replace(error, note, "");
}

class WindowsRun : public WineTest {
 protected:
  std::unique_ptr<Process> StartHolder(const std::vector<std::string>& arguments) {
    return StartTalkingHelper(arguments, "holder.err");
  }

  // The report as brisvol must show it, alone and silently: the stop-icon
  // task-modal box, the address an offset inside brisvol.exe, exit code 1.
  void ExpectReport(const Reported& reported, const std::string& text) {
    EXPECT_EQ(reported.output, "");
    EXPECT_EQ(WithoutWineDebuggerNote(reported.error), "");
    ASSERT_EQ(reported.boxes.size(), 1u) << "not one report box";
    const Box& box = reported.boxes[0];
    EXPECT_EQ(box.flags, "icon task-modal");
    EXPECT_EQ(box.text, text);
    EXPECT_GE(box.address, 0x1000u);
    EXPECT_LT(box.address, 0x400000u) << "an absolute address, not one inside the module";
    EXPECT_EQ(reported.exitCode, 1);
  }
};

// A helper holding something until released.
class Holder {
 public:
  Holder(std::unique_ptr<Process> process, const std::string& expected)
      : process_(std::move(process)) {
    EXPECT_EQ(Next(), expected);
  }
  ~Holder() { Release(); }

  // The next thing it says.
  std::string Next() { return process_->ReadLine(30s).value_or(""); }
  void Release() {
    process_->CloseInput();
    EXPECT_EQ(process_->Wait(10s), 0);
  }

 private:
  std::unique_ptr<Process> process_;
};

TEST_F(WindowsRun, TableReplacesTheCellsAsTheOnlyTextAndOutlivesTheRun) {
  // A brisvol.ini in the current directory is not the one beside the exe.
  WriteFileBytes(Dir() / "brisvol.ini", "border=9");
  PlaceExe(Dir() / "app");
  PutOnClipboard(kSheet);

  EXPECT_EQ(RunSilently(), 0);

  EXPECT_EQ(ClipboardText(), Holding(SheetTable("")));
  // CF_TEXT, and what Wine makes of it: CF_OEMTEXT, CF_LOCALE, CF_UNICODETEXT.
  EXPECT_EQ(ClipboardFormats(), (std::vector<unsigned>{1, 7, 13, 16}));
}

TEST_F(WindowsRun, AttributeFileBesideTheExeGivesTheStartTag) {
  WriteFileBytes(Dir() / "brisvol.ini", "border=1 \r\nwidth=\"50%\"\n");
  PutOnClipboard(kSheet);

  EXPECT_EQ(RunSilently(), 0);

  EXPECT_EQ(ClipboardText(), Holding(SheetTable("border=1 width=\"50%\"")));
}

TEST_F(WindowsRun, AttributeFileIsReadWhateverItsTimeStamp) {
  PutOnClipboard(kSheet);
  // The Unix epoch, a time before 1980 as archives leave it, and one after 2107.
  for (std::time_t stamp : {std::time_t{0}, std::time_t{7258118400}}) {
    WriteFileBytes(Dir() / "brisvol.ini", "border=1");
    const struct timespec times[2] = {{stamp, 0}, {stamp, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (Dir() / "brisvol.ini").c_str(), times, 0), 0);

    EXPECT_EQ(RunSilently(), 0) << stamp;

    EXPECT_EQ(ClipboardText(), Holding(SheetTable("border=1"))) << stamp;
    PutOnClipboard(kSheet);
  }
}

TEST_F(WindowsRun, ArgumentsAreIgnored) {
  WriteFileBytes(Dir() / "brisvol.ini", "border=1");
  WriteFileBytes(Dir() / "other.ini", "border=2");
  PutOnClipboard(kSheet);

  EXPECT_EQ(RunSilently({"/?", "--help", "other.ini", "-attributes=other.ini"}), 0);

  EXPECT_EQ(ClipboardText(), Holding(SheetTable("border=1")));
}

TEST_F(WindowsRun, OnlyABitmapGivesAnEmptyTableAndTheBitmapIsGone) {
  ASSERT_EQ(Helper({"set-bitmap"}).exitCode, 0);
  std::vector<unsigned> before = ClipboardFormats();
  ASSERT_TRUE(std::find(before.begin(), before.end(), 2u) != before.end());  // CF_BITMAP
  ASSERT_EQ(ClipboardText(), std::nullopt);

  EXPECT_EQ(RunSilently(), 0);

  EXPECT_EQ(ClipboardText(), Holding("<table >\r\n</table>"));
  EXPECT_EQ(ClipboardFormats(), (std::vector<unsigned>{1, 7, 13, 16}));
}

TEST_F(WindowsRun, CfTextIsReadUpToItsFirstNul) {
  PutOnClipboard(std::string("a\tb\r\n\0c\td\r\n", 11));

  EXPECT_EQ(RunSilently(), 0);

  EXPECT_EQ(ClipboardText(), Holding("<table >\r\n<tr>\r\n<td>a</td><td>b</td>\r\n</tr>\r\n</table>"));
}

TEST_F(WindowsRun, AttributeFileOf2GiBEndsInTheOutOfMemoryReport) {
  WriteFileBytes(Dir() / "brisvol.ini", "border=1");
  fs::resize_file(Dir() / "brisvol.ini", std::uintmax_t{1} << 31);  // sparse
  PutOnClipboard(kSheet);

  ExpectReport(RunToReport(kWestern),
               ExpectedReport("EOutOfMemory", brisvol::Text::kOutOfMemory));
  EXPECT_EQ(ClipboardText(), Holding(kSheet));
}

// The lead bytes come from the locale Wine gives the process: under code
// page 932 the byte 0x81 begins a character, so the TAB after it is its
// second byte and the CR after it in brisvol.ini stays.
struct LocaleCase {
  const char* name;
  const char* locale;
  const char* codePageAndLocale;  // as GetACP and GetThreadLocale say
  const char* table;
};

void PrintTo(const LocaleCase& c, std::ostream* out) { *out << c.name; }

class Locales : public WindowsRun, public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(Locales, LeadBytesFollowTheLocaleOfTheProcess) {
  const LocaleCase& c = GetParam();
  ASSERT_EQ(Helper({"locale"}, c.locale).output, std::string(c.codePageAndLocale) + "\n");
  WriteFileBytes(Dir() / "brisvol.ini", "id=\x81\r\nx");
  PutOnClipboard("\x81\tB\r\n");

  EXPECT_EQ(RunSilently({}, c.locale), 0);

  EXPECT_EQ(ClipboardText(), Holding(c.table));
}

INSTANTIATE_TEST_SUITE_P(
    CodePages, Locales,
    ::testing::Values(
        LocaleCase{"cp932", kJapanese, "932 0411",
                   "<table id=\x81\rx>\r\n<tr>\r\n<td>\x81\tB</td>\r\n</tr>\r\n</table>"},
        LocaleCase{"cp1252", kWestern, "1252 0409",
                   "<table id=\x81x>\r\n<tr>\r\n<td>\x81</td><td>B</td>\r\n</tr>\r\n</table>"}),
    [](const auto& info) { return std::string(info.param.name); });

class ClipboardHeld : public WindowsRun, public ::testing::WithParamInterface<const char*> {};

TEST_P(ClipboardHeld, AtTheReadIsReportedAndChangesNothing) {
  PutOnClipboard(kSheet);
  Reported report;
  {
    Holder holder(StartHolder({"hold-clipboard"}), "held");
    report = RunToReport(GetParam());
  }
  ExpectReport(report, ExpectedReport("Exception", brisvol::Text::kClipboardOpen));
  EXPECT_EQ(ClipboardText(), Holding(kSheet));
}

TEST_P(ClipboardHeld, AtTheWriteIsReportedAndKeepsTheCells) {
  const std::string cells = LargeCells();
  PutOnClipboard(cells);
  Reported report;
  {
    // Takes the clipboard as soon as brisvol's window has had it open once.
    Holder holder(StartHolder({"hold-after-read", "BrisvolApplication"}), "armed");
    report = RunToReport(GetParam());
    EXPECT_EQ(holder.Next(), "held") << "the holder never took the clipboard after the read";
  }
  ExpectReport(report, ExpectedReport("Exception", brisvol::Text::kClipboardOpen));
  EXPECT_EQ(ClipboardText(), Holding(cells));
}

INSTANTIATE_TEST_SUITE_P(CodePages, ClipboardHeld, ::testing::Values(kJapanese, kWestern),
                         [](const auto& info) {
                           return std::string(info.param) == kJapanese ? "cp932" : "cp1252";
                         });

// Where the exe lies: names with characters that take two bytes in code page
// 932 (表 ends in the byte "\"), or that the ANSI code page lacks (é under
// 932, 表 under 1252), and paths longer than 300 bytes.
struct PlaceCase {
  const char* name;
  const char* locale;
  std::vector<std::string> directories;
};

void PrintTo(const PlaceCase& c, std::ostream* out) { *out << c.name; }

std::vector<std::string> LongPath(const std::string& mark) {
  std::vector<std::string> parts;
  for (int i = 0; i < 6; ++i) parts.push_back(mark + std::string(48, static_cast<char>('a' + i)));
  return parts;
}

class Places : public WindowsRun, public ::testing::WithParamInterface<PlaceCase> {
 protected:
  fs::path ExeDirectory() {
    fs::path directory = Dir();
    for (const std::string& part : GetParam().directories) directory /= part;
    return directory;
  }
};

TEST_P(Places, AttributeFileBesideTheExeIsFound) {
  fs::path directory = ExeDirectory();
  std::string exe = PlaceExe(directory);
  if (std::string(GetParam().name).starts_with("long")) {
    ASSERT_GT(exe.size(), 300u);
  }
  WriteFileBytes(directory / "brisvol.ini", "border=1");
  PutOnClipboard("x");

  EXPECT_EQ(RunSilently({}, GetParam().locale), 0);

  EXPECT_EQ(ClipboardText(), Holding("<table border=1>\r\n<tr>\r\n<td>x</td>\r\n</tr>\r\n</table>"));
}

TEST_P(Places, AttributeFileHeldOpenForWritingIsReportedWithItsPath) {
  fs::path directory = ExeDirectory();
  PlaceExe(directory);
  WriteFileBytes(directory / "brisvol.ini", "border=1");
  std::string ini = session->WindowsPath(directory / "brisvol.ini");
  PutOnClipboard("x");
  Reported report;
  {
    Holder holder(StartHolder({"hold-file", ini}), "held");
    report = RunToReport(GetParam().locale);
  }
  ExpectReport(report, ExpectedReport("EFOpenError", brisvol::Text::kFileOpen, ini));
  EXPECT_EQ(ClipboardText(), Holding("x"));
}

INSTANTIATE_TEST_SUITE_P(
    Directories, Places,
    ::testing::Values(PlaceCase{"plain_cp1252", kWestern, {"app"}},
                      PlaceCase{"hyo_cp932", kJapanese, {"表x"}},
                      PlaceCase{"e_acute_cp932", kJapanese, {"café"}},
                      PlaceCase{"hyo_cp1252", kWestern, {"表"}},
                      PlaceCase{"long_cp1252", kWestern, LongPath("")},
                      PlaceCase{"long_cp932", kJapanese, LongPath("表")}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
