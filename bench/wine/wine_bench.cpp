// Under Wine: first the table benchmark's 32-bit Windows build, then the
// whole brisvol.exe against a baseline program that moves the
// same bytes through the clipboard without converting them: it reads the
// cells as brisvol does and writes back a text as long as the table. Both run
// on a 64 MiB sheet set afresh before each run, kRuns times each, in turn;
// only the process run is timed. Prints both medians and their ratio, once
// under a western locale (code page 1252, no lead bytes) and once under a
// Japanese one (code page 932), on the same ASCII cells: only the lead bytes
// that brisvol takes from the thread locale differ. Then brisvol under the
// one against brisvol under the other, in turn: the lead bytes' cost alone.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "corpora.h"
#include "digest.h"
#include "median.h"
#include "process.h"
#include "wine_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using brisvol::bench::Median;
using e2e::Streams;

constexpr int kRuns = 7;
constexpr std::size_t kRows = 945'000;  // 64 MiB of cells

class Bench {
 public:
  Bench(const e2e::WineSession& session, fs::path directory, const char* locale)
      : session_(session), dir_(std::move(directory)), locale_(locale) {}

  // Runs a Windows program to its end; its time in seconds, or a negative
  // number when it failed.
  double Run(const std::string& program, const std::vector<std::string>& arguments,
             const std::string& output = "/dev/null") const {
    Streams streams;
    streams.output = output;
    streams.error = dir_ / "run.err";
    const auto start = std::chrono::steady_clock::now();
    std::optional<int> code =
        e2e::RunToEnd(session_.WineCommand(program, arguments),
                      session_.WineEnvironment(locale_), dir_, streams, 300s);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (code != 0) {
      std::fprintf(stderr, "wine bench: %s %s failed (%s): %s\n", program.c_str(),
                   arguments.empty() ? "" : arguments[0].c_str(),
                   code ? ("exit code " + std::to_string(*code)).c_str() : "timed out",
                   e2e::ReadFileBytes(dir_ / "run.err").c_str());
      return -1;
    }
    return took.count();
  }

  double Helper(const std::vector<std::string>& arguments,
                const std::string& output = "/dev/null") const {
    return Run(session_.HelperProgram(), arguments, output);
  }

  bool SetCells(const fs::path& cells) const {
    return Helper({"set-text", session_.WindowsPath(cells)}) >= 0;
  }

 private:
  const e2e::WineSession& session_;
  fs::path dir_;
  const char* locale_;
};

// A locale the whole run is measured under, and the ratio it is held to.
struct RunLocale {
  const char* name;
  const char* locale;
  double target;
};
constexpr RunLocale kRunLocales[] = {
    {"cp1252", e2e::kWestern, 1.15},
    {"cp932", e2e::kJapanese, 1.10},
};

// The table benchmark's 32-bit Windows build (bench/table_bench.cpp) in
// this session, its figures passed on to standard output line by line.
int TableBench(const e2e::WineSession& session, const fs::path& dir) {
  const fs::path exe = session.WindowsBuild() / "table_bench.exe";
  if (!fs::exists(exe)) {
    std::fprintf(stderr, "wine bench: build %s first (make build-windows)\n", exe.c_str());
    return 1;
  }
  Streams streams;
  streams.pipeOutput = true;
  streams.error = dir / "table_bench.err";
  std::unique_ptr<e2e::Process> bench =
      session.Start(session.WindowsPath(exe), {}, e2e::kWestern, dir, streams);
  while (std::optional<std::string> line = bench->ReadLine(600s)) {
    if (line->ends_with('\r')) line->pop_back();  // msvcrt's text mode
    std::printf("%s\n", line->c_str());
    std::fflush(stdout);
  }
  const std::optional<int> code = bench->Wait(60s);
  if (code == 0) return 0;
  std::fprintf(stderr, "wine bench: table_bench.exe failed (%s): %s\n",
               code ? ("exit code " + std::to_string(*code)).c_str() : "timed out",
               e2e::ReadFileBytes(dir / "table_bench.err").c_str());
  return 1;
}

// The times of the runs of one program, in seconds.
struct Runs {
  std::vector<double> times;
  double Middle() const { return Median(times); }
  // "fastest-slowest", the spread the median stands on.
  std::string Spread() const {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f-%.2f", *std::min_element(times.begin(), times.end()),
                  *std::max_element(times.begin(), times.end()));
    return text;
  }
};

// kRuns runs of `first` and of `second`, in turn, each on the cells set
// afresh, which neither always follows; nothing when a run failed.
template <class First, class Second>
std::optional<std::pair<Runs, Runs>> InTurn(const Bench& bench, const fs::path& cells, First first, Second second) {
  Runs firstRuns, secondRuns;
  for (int round = 0; round < kRuns; ++round) {
    for (int turn = 0; turn < 2; ++turn) {
      const bool firstTurn = (round + turn) % 2 == 0;
      if (!bench.SetCells(cells)) return std::nullopt;
      const double took = firstTurn ? first() : second();
      if (took < 0) return std::nullopt;
      (firstTurn ? firstRuns : secondRuns).times.push_back(took);
    }
  }
  return std::pair{firstRuns, secondRuns};
}

int MeasureIn(const RunLocale& locale, const e2e::WineSession& session, const fs::path& dir,
              const fs::path& cells, std::uintmax_t tableBytes, const std::string& digest) {
  const std::string brisvol = session.WindowsPath(dir / "brisvol.exe");
  const Bench bench(session, dir, locale.locale);
  // One untimed run of each first; brisvol's table is checked on the way.
  if (!bench.SetCells(cells) || bench.Run(brisvol, {}) < 0 ||
      bench.Helper({"digest"}, (dir / "digest").string()) < 0)
    return 1;
  if (e2e::ReadFileBytes(dir / "digest") != digest + "\n") {
    std::fprintf(stderr, "wine bench: brisvol.exe did not put the expected table on the clipboard\n");
    return 1;
  }
  const std::vector<std::string> baseline = {"pass-through", std::to_string(tableBytes)};
  if (!bench.SetCells(cells) || bench.Helper(baseline) < 0) return 1;

  const auto runs = InTurn(bench, cells, [&] { return bench.Run(brisvol, {}); },
                           [&] { return bench.Helper(baseline); });
  if (!runs) return 1;
  const auto& [brisvolRuns, baselineRuns] = *runs;
  const double ratio = brisvolRuns.Middle() / baselineRuns.Middle();
  std::printf("  %-6s brisvol.exe %.3f s (runs %s), baseline (no conversion) %.3f s (runs %s), medians of %d runs:"
              " ratio %.2f (target <= %.2f: %s)\n",
              locale.name, brisvolRuns.Middle(), brisvolRuns.Spread().c_str(), baselineRuns.Middle(),
              baselineRuns.Spread().c_str(), kRuns, ratio, locale.target, ratio <= locale.target ? "met" : "MISSED");
  std::fflush(stdout);
  return 0;
}

// What the lead bytes cost the whole run, without the baseline's noise:
// brisvol.exe under the Japanese locale against itself under the western
// one, in turn, on the same cells.
int MeasureLocalesInTurn(const e2e::WineSession& session, const fs::path& dir, const fs::path& cells) {
  const std::string brisvol = session.WindowsPath(dir / "brisvol.exe");
  const Bench western(session, dir, kRunLocales[0].locale), japanese(session, dir, kRunLocales[1].locale);
  const auto runs = InTurn(western, cells, [&] { return japanese.Run(brisvol, {}); },
                           [&] { return western.Run(brisvol, {}); });
  if (!runs) return 1;
  const auto& [japaneseRuns, westernRuns] = *runs;
  constexpr double kTarget = 1.05;
  const double ratio = japaneseRuns.Middle() / westernRuns.Middle();
  std::printf("  brisvol.exe under cp932 %.3f s (runs %s) against itself under cp1252 %.3f s (runs %s), in turn,"
              " medians of %d runs: ratio %.2f (target <= %.2f: %s)\n",
              japaneseRuns.Middle(), japaneseRuns.Spread().c_str(), westernRuns.Middle(), westernRuns.Spread().c_str(),
              kRuns, ratio, kTarget, ratio <= kTarget ? "met" : "MISSED");
  std::fflush(stdout);
  return 0;
}

int Measure(const e2e::WineSession& session, const fs::path& dir) {
  const fs::path cells = dir / "cells", table = dir / "table";
  e2e::WriteFileBytes(cells, brisvol::bench::Sheet(kRows));
  {
    Streams streams;
    streams.input = cells;
    streams.output = table;
    if (e2e::RunToEnd({BRISVOL_PIPE}, e2e::EnvironmentWith({}, {}), dir, streams, 300s) != 0) {
      std::fprintf(stderr, "wine bench: brisvol-pipe failed\n");
      return 1;
    }
  }
  const auto cellBytes = fs::file_size(cells), tableBytes = fs::file_size(table);
  fs::copy_file(session.WindowsBuild() / "brisvol.exe", dir / "brisvol.exe",
                fs::copy_options::overwrite_existing);
  std::printf("wine bench: sheet of %.1f MB (%zu rows) on the clipboard, table of %.1f MB;\n"
              "  each run on a clipboard block set afresh, against the baseline's run in the same locale\n",
              static_cast<double>(cellBytes) / 1e6, kRows, static_cast<double>(tableBytes) / 1e6);
  const std::string digest = e2e::DigestOfFile(table);
  fs::remove(table);
  for (const RunLocale& locale : kRunLocales)
    if (MeasureIn(locale, session, dir, cells, tableBytes, digest) != 0) return 1;
  return MeasureLocalesInTurn(session, dir, cells);
}


}  // namespace

int main() {
  if (!e2e::WineInstalled()) {
    std::printf("wine bench skipped: wine is not installed\n");
    return 0;
  }
  std::unique_ptr<e2e::WineSession> session = e2e::StartWineSession("wine bench");
  if (!session) return 1;
  const fs::path dir = session->DriveC() / "bench";
  fs::create_directories(dir);
  if (TableBench(*session, dir) != 0) return 1;
  return Measure(*session, dir);
}
