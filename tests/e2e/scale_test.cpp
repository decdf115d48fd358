// brisvol.exe at scale under Wine: clipboards of hundreds of megabytes,
// clipboards too large for a 32-bit process, hostile texts, and twenty runs
// racing for one clipboard. Every table is checked against brisvol-pipe on
// the same bytes. This program has a Wine session of its own, and with it a
// clipboard of its own, so it may run beside the other end-to-end tests.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "corpora.h"
#include "digest.h"
#include "wine_test.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void WriteRepeated(const fs::path& path, std::string_view head, char byte, std::size_t count,
                   std::string_view tail) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << head;
  const std::string chunk(1 << 20, byte);
  for (std::size_t left = count; left > 0;) {
    std::size_t part = std::min(left, chunk.size());
    file.write(chunk.data(), static_cast<std::streamsize>(part));
    left -= part;
  }
  file << tail;
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

// Where two texts first differ, for a failure message that does not print
// megabytes; empty when they are equal.
std::string Difference(const std::string& expected, const std::string& actual) {
  if (expected == actual) return "";
  auto [at, ignored] = std::mismatch(expected.begin(), expected.end(), actual.begin(),
                                     actual.end());
  std::size_t offset = static_cast<std::size_t>(at - expected.begin());
  return "expected " + std::to_string(expected.size()) + " bytes, got " +
         std::to_string(actual.size()) + "; first difference at byte " + std::to_string(offset) +
         ": expected \"" + expected.substr(offset, 40) + "\", got \"" +
         actual.substr(offset, 40) + "\"";
}

class ScaleRun : public WineTest {
 protected:
  // brisvol-pipe from file to file, with the lead bytes of `codePage` (0: none).
  void Pipe(const fs::path& input, const fs::path& output, int codePage) {
    Streams streams;
    streams.input = input;
    streams.output = output;
    streams.error = Dir() / "pipe.err";
    std::vector<std::string> command = {BRISVOL_PIPE};
    if (codePage != 0) command.insert(command.end(), {"--codepage", std::to_string(codePage)});
    ASSERT_EQ(RunToEnd(command, EnvironmentWith({}, {}), Dir(), streams, 300s), 0)
        << ReadFileBytes(streams.error);
  }

  std::string PipeText(const std::string& cells, int codePage) {
    WriteFileBytes(Dir() / "pipe.in", cells);
    Pipe(Dir() / "pipe.in", Dir() / "pipe.out", codePage);
    return ReadFileBytes(Dir() / "pipe.out");
  }
};

// 3,800,000 rows of the sheet: 256 MiB and more of cells, some 630 MB of table.
TEST_F(ScaleRun, ClipboardOf256MiBConvertsExactly) {
  const fs::path cells = Dir() / "cells", table = Dir() / "table";
  {
    std::string text = brisvol::bench::Sheet(3'800'000);
    ASSERT_GE(text.size(), std::size_t{256} << 20);
    WriteFileBytes(cells, text);
  }
  Pipe(cells, table, 0);
  const std::string expected = DigestOfFile(table);
  fs::remove(table);
  PutFileOnClipboard(cells);

  EXPECT_EQ(RunBrisvol({}, kWestern, 240s).exitCode, 0);

  EXPECT_EQ(ClipboardDigest(), expected);
}

// Clipboards whose table text cannot be had in a 32-bit process: the report,
// exit code 1, and the cells still on the clipboard.
struct TooLargeCase {
  const char* name;
  void (*write)(const fs::path&);
};

void PrintTo(const TooLargeCase& c, std::ostream* out) { *out << c.name; }

class TooLarge : public ScaleRun, public ::testing::WithParamInterface<TooLargeCase> {};

TEST_P(TooLarge, EndsInTheOutOfMemoryReportAndKeepsTheCells) {
  const fs::path cells = Dir() / "cells";
  GetParam().write(cells);
  const std::string before = DigestOfFile(cells);
  PutFileOnClipboard(cells);
  fs::remove(cells);

  Reported reported = RunToReport(kWestern, 240s);

  EXPECT_EQ(reported.exitCode, 1);
  EXPECT_EQ(TextsOf(reported.boxes),
            std::vector<std::string>{ExpectedReport("EOutOfMemory", brisvol::Text::kOutOfMemory)});
  EXPECT_EQ(ClipboardDigest(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Clipboards, TooLarge,
    ::testing::Values(
        // 500,000,000 TABs make 4.5 GB of table: more than 32 bits can count.
        TooLargeCase{"tabs_500MB",
                     [](const fs::path& path) { WriteRepeated(path, "", '\t', 500'000'000, ""); }},
        // Ordinary sheets. A run holds the cells twice (the system's copy and
        // its own), then the table (2.3 times the cells) and its clipboard
        // block as well: 550 MB of cells get as far as the write, 1 GB of
        // cells not past the table.
        TooLargeCase{"sheet_550MB",
                     [](const fs::path& path) {
                       WriteFileBytes(path, brisvol::bench::Sheet(7'750'000));
                     }},
        TooLargeCase{"sheet_1GB",
                     [](const fs::path& path) {
                       WriteFileBytes(path, brisvol::bench::Sheet(15'000'000));
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

// Texts meant to trip the scan, each under both code pages, against
// brisvol-pipe with the same lead bytes.
struct HostileCase {
  const char* name;
  std::string (*text)();
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

const HostileCase kHostileTexts[] = {
    {"every_byte_1_to_255",
     [] {
       std::string text;
       for (int value = 1; value < 256; ++value) text += static_cast<char>(value);
       return text;
     }},
    {"lone_lead_byte_at_the_end", [] { return std::string("a\tb\x81"); }},
    {"three_lead_bytes_at_the_end", [] { return std::string("a\tb\r\n\x81\x81\x81"); }},
    {"ten_million_tabs", [] { return std::string(10'000'000, '\t'); }},
    // An even run of lead bytes ends in a whole character, so the TAB is a
    // separator; an odd run leaves the TAB as a character's second byte.
    {"megabyte_of_lead_bytes", [] { return std::string(1 << 20, '\x81') + "\tx"; }},
    {"megabyte_and_one_lead_bytes", [] { return std::string((1 << 20) + 1, '\x81') + "\tx"; }},
};

class Hostile
    : public ScaleRun,
      public ::testing::WithParamInterface<std::tuple<HostileCase, const char*>> {};

TEST_P(Hostile, TextConvertsAsBrisvolPipeConvertsIt) {
  const auto& [c, locale] = GetParam();
  const std::string cells = c.text();
  const std::string expected = PipeText(cells, locale == std::string(kJapanese) ? 932 : 0);
  WriteFileBytes(Dir() / "cells", cells);
  PutFileOnClipboard(Dir() / "cells");

  EXPECT_EQ(RunBrisvol({}, locale).exitCode, 0);

  EXPECT_EQ(Difference(expected, ClipboardText().value_or("")), "");
}

INSTANTIATE_TEST_SUITE_P(Texts, Hostile,
                         ::testing::Combine(::testing::ValuesIn(kHostileTexts),
                                            ::testing::Values(kJapanese, kWestern)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == std::string(kJapanese) ? "_cp932"
                                                                                     : "_cp1252");
                         });

// Twenty runs started at once on one clipboard, while another program takes
// it at moments drawn from the seed. A run whose open comes while the
// clipboard is taken, by that program or by another run, ends in the report;
// so does a run that finds at its write that another run has written since
// its read. Each run that gets through converts what the clipboard held
// right before its write, so the clipboard ends holding the original
// converted exactly as many times as runs got through.
class Race : public ScaleRun, public ::testing::WithParamInterface<unsigned> {};

TEST_P(Race, TwentyRunsEndInATableOrTheReportAndLeaveAWholeText) {
  constexpr int kRuns = 20;
  const std::string original = "Name\tCity\r\nAda\tLondon\r\n";
  WriteFileBytes(Dir() / "original", original);
  PutFileOnClipboard(Dir() / "original");

  BoxWatcher watcher(*session, Dir());
  std::unique_ptr<Process> holder =
      StartTalkingHelper({"hold-randomly", std::to_string(GetParam()), "60", "40"}, "holder.err");
  ASSERT_EQ(holder->ReadLine(30s), "started");

  std::vector<std::unique_ptr<Process>> runs;
  for (int run = 0; run < kRuns; ++run)
    runs.push_back(StartBrisvol(run % 2 ? kJapanese : kWestern, "run" + std::to_string(run)));
  const auto deadline = std::chrono::steady_clock::now() + 180s;
  int succeeded = 0, reported = 0;
  for (auto& run : runs) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    std::optional<int> code = run->Wait(std::max(left, 0ms));
    EXPECT_TRUE(code == 0 || code == 1) << "exit code " << (code ? std::to_string(*code) : "none");
    succeeded += code == 0;
    reported += code == 1;
  }
  std::optional<std::string> held = holder->ReadLine(60s);
  EXPECT_EQ(holder->Wait(10s), 0);
  std::vector<std::string> boxes = TextsOf(watcher.Finish());

  EXPECT_EQ(boxes.size(), static_cast<std::size_t>(reported));
  const std::string taken = ExpectedReport("Exception", brisvol::Text::kClipboardOpen);
  const std::string changed = ExpectedReport("Exception", brisvol::Text::kClipboardChanged);
  for (const std::string& box : boxes) EXPECT_TRUE(box == taken || box == changed) << box;
  const std::string final = ClipboardText().value_or("");
  std::string converted = original;
  int k = 0;
  while (converted.size() < final.size() && k < kRuns) {
    converted = PipeText(converted, 0);
    ++k;
  }
  EXPECT_EQ(Difference(converted, final), "") << "after " << k << " conversions";
  EXPECT_EQ(k, succeeded);
  RecordProperty("runs_through", succeeded);
  RecordProperty("conversions", k);
  std::printf("seed %u: %d runs through, %d reported (%d of them: the clipboard changed), "
              "clipboard converted %d times, holder %s\n",
              GetParam(), succeeded, reported,
              static_cast<int>(std::count(boxes.begin(), boxes.end(), changed)), k,
              held.value_or("silent").c_str());
}

INSTANTIATE_TEST_SUITE_P(Seeds, Race, ::testing::Values(1u, 2u, 3u),
                         [](const auto& info) { return "seed" + std::to_string(info.param); });

}  // namespace
}  // namespace e2e
