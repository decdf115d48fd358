// brisvol.exe under Wine while another program changes the clipboard: a
// change after brisvol's read leaves the newer contents and ends in the
// report; the real sources, which change nothing while brisvol reads, still
// convert; and forty runs against a clipboard that changes every
// millisecond never write a table of a text the clipboard no longer held.
// This program has a Wine session, and so a clipboard, of its own.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "churn_text.h"
#include "digest.h"
#include "table/html_table.h"
#include "wine_test.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kChanged = ExpectedReport("Exception", brisvol::Text::kClipboardChanged);
const std::string kOpen = ExpectedReport("Exception", brisvol::Text::kClipboardOpen);
constexpr char kNewer[] = "newer\ttext\r\n";

// The table brisvol.exe makes of `cells` without a brisvol.ini, under a
// single-byte code page.
std::string TableOf(std::string_view cells) {
  return brisvol::BuildHtmlTable("", cells, brisvol::LeadBytes());
}


class NewerClipboard : public WineTest {
 protected:
  // A helper that keeps running, talking through its stdin and stdout.
  std::unique_ptr<Process> StartSource(const std::vector<std::string>& arguments) {
    return StartTalkingHelper(arguments, "source.err");
  }

  std::string WindowsPath(const fs::path& path) const { return session->WindowsPath(path); }

  // A file of `bytes` in the test's directory; its Windows path.
  std::string File(const std::string& name, const std::string& bytes) {
    WriteFileBytes(Dir() / name, bytes);
    return WindowsPath(Dir() / name);
  }

};

// A source that changes the clipboard after brisvol's read, at once or
// after rendering its cells on request; under both code pages.
struct ChangeCase {
  const char* name;
  bool delayed;
  const char* locale;
};

void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

class ChangedAfterTheRead : public NewerClipboard,
                            public ::testing::WithParamInterface<ChangeCase> {
 protected:
  // One run against the source; what the source said of its change.
  std::string RunAgainstTheSource(Reported& reported) {
    const ChangeCase& c = GetParam();
    const std::string cells = File("cells", LargeCells());
    const std::string newer = File("newer", kNewer);
    std::unique_ptr<Process> source;
    if (c.delayed) {
      source = StartSource({"offer-delayed", cells, newer});
      EXPECT_EQ(source->ReadLine(30s), "offered");
    } else {
      PutFileOnClipboard(Dir() / "cells");
      source = StartSource({"set-after-read", "BrisvolApplication", newer});
      EXPECT_EQ(source->ReadLine(30s), "armed");
    }
    reported = RunToReport(c.locale);
    if (c.delayed) {
      EXPECT_EQ(source->ReadLine(30s), "rendered");
    }
    const std::string said = source->ReadLine(30s).value_or("nothing");
    source->CloseInput();
    EXPECT_EQ(source->Wait(10s), 0);
    return said;
  }
};

// The source changes the clipboard 100 ms after brisvol's read has let go of
// it, while brisvol builds its table: brisvol must see the change at its
// write, leave the newer text and end in the report. Two other orders can
// come on a busy machine, and then the run is made again (up to three
// times): brisvol stalled for those 100 ms between its close and its taking
// of the sequence number, so that the change came before that and went
// unseen (brisvol writes the table of the cells it read), or the source
// stalled until brisvol had written ("too late"). Whatever the order, the
// clipboard ends holding the newer text with the report, or the table of
// the cells without one, and nothing else.
TEST_P(ChangedAfterTheRead, KeepsTheNewerTextAndEndsInTheReport) {
  constexpr int kAttempts = 3;
  const std::string table = DigestOf(TableOf(LargeCells()));
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    Reported reported;
    const std::string said = RunAgainstTheSource(reported);
    const std::string held = ClipboardDigest();
    std::printf("attempt %d: the source said \"%s\", brisvol ended with %s and %zu boxes\n",
                attempt, said.c_str(), reported.exitCode ? std::to_string(*reported.exitCode).c_str() : "none",
                reported.boxes.size());
    ASSERT_TRUE(said == "changed" || said == "too late") << said;
    if (!reported.boxes.empty()) {
      EXPECT_EQ(said, "changed") << "a report of a change that did not happen";
      EXPECT_EQ(reported.exitCode, 1);
      EXPECT_EQ(TextsOf(reported.boxes), std::vector<std::string>{kChanged});
      EXPECT_EQ(held, DigestOf(kNewer)) << "the newer text is gone";
      return;
    }
    EXPECT_EQ(reported.exitCode, 0);
    EXPECT_EQ(held, table) << "no report, and no table of the cells";
    if (HasFailure()) return;
  }
  ADD_FAILURE() << "in " << kAttempts << " runs brisvol never reported a change between its read and its write";
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ChangedAfterTheRead,
    ::testing::Values(ChangeCase{"set_cp1252", false, kWestern},
                      ChangeCase{"set_cp932", false, kJapanese},
                      ChangeCase{"delayed_cp1252", true, kWestern},
                      ChangeCase{"delayed_cp932", true, kJapanese}),
    [](const auto& info) { return std::string(info.param.name); });

// The sources users copy from. None changes the clipboard while brisvol
// reads it, so none may end in the report: X11 programs through Wine's
// bridge, a program that puts CF_UNICODETEXT only, and one that renders its
// text on request.
enum class Source { kXclip, kXsel, kUnicodeOnly, kDelayed };

struct SourceCase {
  const char* name;
  Source source;
  std::string text;  // what the source is given
  std::string seen;  // the clipboard's CF_TEXT that brisvol reads of it
};

void PrintTo(const SourceCase& c, std::ostream* out) { *out << c.name; }

class RealSource : public NewerClipboard, public ::testing::WithParamInterface<SourceCase> {
 protected:
  // An X11 program on the session's display holding `text` as the
  // clipboard selection while it runs.
  std::unique_ptr<Process> StartX11(const std::vector<std::string>& command, const std::string& text) {
    WriteFileBytes(Dir() / "x11.in", text);
    Streams streams;
    streams.input = Dir() / "x11.in";
    streams.error = Dir() / "x11.err";
    return std::make_unique<Process>(command, session->WineEnvironment(kWestern), Dir(), streams);
  }

  // Whether the clipboard holds something and its sequence number has
  // stayed unchanged for a second and a half: Wine's bridge imports an X11
  // selection in steps. Reads no data, so brisvol is the first to read it.
  bool Settled() {
    std::string last;
    int same = 0;
    for (const auto deadline = std::chrono::steady_clock::now() + 30s;
         same < 5 && std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(300ms)) {
      const std::string number = Helper({"sequence"}).output;
      same = number == last && Helper({"formats"}).output != "\n" ? same + 1 : 0;
      last = number;
    }
    return same == 5;
  }
};

TEST_P(RealSource, ConvertsWithoutTheReport) {
  const SourceCase& c = GetParam();
  std::unique_ptr<Process> source;
  switch (c.source) {
    case Source::kXclip:
    case Source::kXsel: {
      const char* program = c.source == Source::kXclip ? "xclip" : "xsel";
      if (!FindProgram(program))
        E2E_CANNOT_RUN(std::string(program) + " is not installed (apt-get install " + program + ")");
      source = c.source == Source::kXclip
                   ? StartX11({"xclip", "-selection", "clipboard", "-quiet"}, c.text)
                   : StartX11({"xsel", "--clipboard", "--input", "--nodetach"}, c.text);
      ASSERT_TRUE(Settled()) << "Wine's clipboard never settled on the X11 selection";
      break;
    }
    case Source::kUnicodeOnly:
      ASSERT_EQ(Helper({"set-unicode", File("text", c.text)}).exitCode, 0);
      break;
    case Source::kDelayed:
      source = StartSource({"offer-delayed", File("text", c.text)});
      ASSERT_EQ(source->ReadLine(30s), "offered");
      break;
  }

  Reported reported = RunToReport(kWestern, 60s);

  EXPECT_EQ(reported.exitCode, 0);
  EXPECT_EQ(TextsOf(reported.boxes), std::vector<std::string>{});
  EXPECT_EQ(ClipboardText(), std::optional<std::string>(TableOf(c.seen)));
  if (c.source == Source::kDelayed) {
    EXPECT_EQ(source->ReadLine(10s), "rendered") << "rendered at brisvol's read";
    source->CloseInput();
  }
}

// Linux programs end rows in LF; Wine's bridge gives CR LF, and CF_TEXT in
// the reader's code page (1252: é is 0xE9).
INSTANTIATE_TEST_SUITE_P(
    Sources, RealSource,
    ::testing::Values(
        SourceCase{"xclip", Source::kXclip, "Name\tCity\nZoé\tLondon\n", "Name\tCity\r\nZo\xE9\tLondon\r\n"},
        SourceCase{"xsel", Source::kXsel, "Name\tCity\nZoé\tLondon\n", "Name\tCity\r\nZo\xE9\tLondon\r\n"},
        SourceCase{"unicode_only", Source::kUnicodeOnly, "Name\tCity\r\nZoé\tLondon\r\n",
                   "Name\tCity\r\nZo\xE9\tLondon\r\n"},
        SourceCase{"delayed", Source::kDelayed, "Name\tCity\r\nAda\tLondon\r\n",
                   "Name\tCity\r\nAda\tLondon\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// What the churning helper logged: the digest of each text it found in
// place of its own text N, with that N.
struct Found {
  unsigned long after;
  std::string digest;
};

std::vector<Found> ParseChurnLog(const std::string& log) {
  std::vector<Found> found;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string word, length, hash;
    Found entry;
    EXPECT_TRUE(words >> word >> entry.after >> length >> hash && word == "after") << line;
    entry.digest = length + " " + hash;
    found.push_back(entry);
  }
  return found;
}

// How many times over the found text is the table of `cells` (a run's
// table of a run's table, when two runs wrote between two turns of the
// churn); 0 when it is none of them.
int Conversions(std::string cells, const std::string& digest, int most) {
  const std::size_t length = std::stoull(digest);
  for (int k = 1; k <= most && cells.size() < length; ++k) {
    cells = TableOf(cells);
    if (DigestOf(cells) == digest) return k;
  }
  return 0;
}

// The churn's texts: "churn N" alone, whose table is made at once, and with
// 200,000 TABs, whose table (1.8 MB) takes longer to make than the churn
// takes to change the clipboard, so that nearly every run meets a change
// between its read and its write.
struct ChurnCase {
  const char* name;
  std::size_t tabs;
  bool changesMet;  // whether some run must have met a change and said so
};

void PrintTo(const ChurnCase& c, std::ostream* out) { *out << c.name; }

class Churning : public NewerClipboard, public ::testing::WithParamInterface<ChurnCase> {};

// The text found after the churn's text `after` is a table (k times over)
// of the churn's text `after - lag`: the lag of the first one it is, up to
// kMostLag, and the k; nullopt when it is none of them.
struct Origin {
  unsigned long lag;
  int conversions;
};
constexpr unsigned long kMostLag = 1000;

std::optional<Origin> OriginOf(const Found& found, const std::string& padding, int most) {
  for (unsigned long lag = 0; lag <= kMostLag && lag < found.after; ++lag)
    if (const int k = Conversions(ChurnText(found.after - lag, padding), found.digest, most); k != 0)
      return Origin{lag, k};
  return std::nullopt;
}

// Forty runs, four at a time, against a program that puts a new text on the
// clipboard about every millisecond. A run that wrote must have written the
// table of a text the churn had put there; every other run ends in the
// report: the clipboard changed, or it was taken at an open. Mostly that
// text is the one right before the write. It is an earlier one when the
// churn wrote between a run's close after its read and the run's taking of
// the sequence number, a moment that a run stalled on a busy machine can
// stretch (those writes go unseen by design); a table written so over
// another run's same table leaves one conversion for two runs. So every text
// found must be a table of one of the churn's last thousand texts, and the
// tables found hold at most as many conversions as runs wrote.
TEST_P(Churning, FortyRunsWriteOnlyTablesOfTheTextRightBefore) {
  constexpr int kRuns = 40, kAtOnce = 4;
  const ChurnCase& c = GetParam();
  BoxWatcher watcher(*session, Dir());
  std::unique_ptr<Process> churn =
      StartSource({"churn", WindowsPath(Dir() / "churn.log"), std::to_string(c.tabs)});
  ASSERT_EQ(churn->ReadLine(30s), "started");

  const auto deadline = std::chrono::steady_clock::now() + 240s;
  int wrote = 0, reported = 0, other = 0;
  for (int wave = 0; wave < kRuns / kAtOnce; ++wave) {
    std::vector<std::unique_ptr<Process>> runs;
    for (int run = 0; run < kAtOnce; ++run)
      runs.push_back(StartBrisvol(run % 2 ? kJapanese : kWestern,
                                  "run" + std::to_string(wave * kAtOnce + run)));
    for (auto& run : runs) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      const std::optional<int> code = run->Wait(std::max(left, 0ms));
      wrote += code == 0;
      reported += code == 1;
      other += code != 0 && code != 1;
    }
  }
  churn->CloseInput();
  const std::string turns = churn->ReadLine(60s).value_or("silent");
  EXPECT_EQ(churn->Wait(30s), 0);
  const std::vector<std::string> boxes = TextsOf(watcher.Finish());

  const int changed = static_cast<int>(std::count(boxes.begin(), boxes.end(), kChanged));
  const int taken = static_cast<int>(std::count(boxes.begin(), boxes.end(), kOpen));
  EXPECT_EQ(other, 0) << "runs that ended otherwise or not in time";
  EXPECT_EQ(static_cast<int>(boxes.size()), reported);
  EXPECT_EQ(changed + taken, reported) << "a box of another text";
  const std::string padding = ChurnPadding(c.tabs);
  int earlier = 0, conversions = 0;
  for (const Found& found : ParseChurnLog(ReadFileBytes(Dir() / "churn.log"))) {
    const std::optional<Origin> origin = OriginOf(found, padding, kRuns);
    EXPECT_TRUE(origin) << "after churn " << found.after
                        << " the clipboard held a text that is no table of a churn text: "
                        << found.digest;
    if (!origin) continue;
    earlier += origin->lag != 0;
    conversions += origin->conversions;
  }
  EXPECT_LE(conversions, wrote) << "more tables than runs that wrote";
  EXPECT_EQ(conversions > 0, wrote > 0) << "runs wrote, and no table is found";
  if (c.changesMet) {
    EXPECT_GT(changed, 0) << "no run met a change: the test tested nothing";
  }
  RecordProperty("wrote", wrote);
  RecordProperty("changed", changed);
  std::printf("%s: %d runs against a clipboard changed every millisecond (churn %s): %d wrote, "
              "%d ended in the clipboard-changed report, %d in the clipboard-open report; "
              "%d conversions found, %d of them of a text earlier than the one right before\n",
              c.name, kRuns, turns.c_str(), wrote, changed, taken, conversions, earlier);
}

INSTANTIATE_TEST_SUITE_P(Texts, Churning,
                         ::testing::Values(ChurnCase{"churn_n", 0, false},
                                           ChurnCase{"churn_n_and_200k_tabs", 200000, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
