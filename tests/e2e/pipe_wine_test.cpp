// brisvol-pipe.exe, the console filter, under Wine: the table of cases that
// brisvol-pipe passes on Linux (tests/pipe_cases.h) under a cp1252 and a
// cp932 locale, the lead bytes of the thread locale without --codepage, a
// Windows path as FILE, and a pipe from cmd's type.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "pipe_cases.h"
#include "wine_test.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using pipe_cases::Row;
using pipe_cases::Table;

// Standard error is in text mode on Windows: its CR LF line ends as LF.
std::string WithLf(std::string text) {
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  return text;
}

class PipeWine : public e2e::WineTest {
 protected:
  std::string Exe() const { return session->WindowsPath(session->WindowsBuild() / "brisvol-pipe.exe"); }

  // Runs `program` (brisvol-pipe.exe unless told) in Dir() with `input` on
  // its standard input.
  e2e::Ran Run(const std::vector<std::string>& arguments, const std::string& input,
               const std::string& locale, const std::string& program = "") {
    e2e::Ran result = RunWindows(program.empty() ? Exe() : program, arguments, "pipe", locale, input);
    result.error = WithLf(result.error);
    return result;
  }
};

TEST_F(PipeWine, SharedCasesUnderBothLocales) {
  for (const char* locale : {e2e::kWestern, e2e::kJapanese}) {
    for (const pipe_cases::PipeCase& c : pipe_cases::Cases()) {
      for (const auto& [name, bytes] : c.files) e2e::WriteFileBytes(Dir() / name, bytes);
      e2e::Ran r = Run(c.arguments, c.input, locale);
      pipe_cases::ExpectCase(c, r.exitCode, r.output, r.error, std::string(c.name) + " " + locale);
      for (const auto& file : c.files) fs::remove(Dir() / file.first);
    }
  }
}

// Without --codepage the lead bytes are those of the thread locale, as
// brisvol.exe takes them: code page 932 under Japanese, none under English.
TEST_F(PipeWine, WithoutCodePageTheLocaleGivesTheLeadBytes) {
  e2e::WriteFileBytes(Dir() / "a.ini", "a\x81\r\nb");
  const std::vector<std::string> arguments = {"--attributes", "a.ini"};
  const std::string cells = "A\x82\tB\r\n\x81\r\nC";
  e2e::Ran japanese = Run(arguments, cells, e2e::kJapanese);
  EXPECT_EQ(japanese.exitCode, 0);
  EXPECT_EQ(japanese.output, Table(Row("<td>A\x82\tB</td>") + Row("<td>\x81\r\nC</td>"), "a\x81\rb"));
  e2e::Ran western = Run(arguments, cells, e2e::kWestern);
  EXPECT_EQ(western.exitCode, 0);
  EXPECT_EQ(western.output,
            Table(Row("<td>A\x82</td><td>B</td>") + Row("<td>\x81</td>") + Row("<td>C</td>"), "a\x81" "b"));
  // --codepage 0 is a single-byte code page under any locale.
  EXPECT_EQ(Run({"--codepage", "0"}, cells, e2e::kJapanese).output,
            Table(Row("<td>A\x82</td><td>B</td>") + Row("<td>\x81</td>") + Row("<td>C</td>")));
}

TEST_F(PipeWine, WindowsPathAsFile) {
  e2e::WriteFileBytes(Dir() / "cells.txt", "a\tb\r\n");
  e2e::Ran r = Run({session->WindowsPath(Dir() / "cells.txt")}, "", e2e::kWestern);
  EXPECT_EQ(r.exitCode, 0) << r.error;
  EXPECT_EQ(r.output, Table(Row("<td>a</td><td>b</td>")));
}

// cmd /c "type cells.txt | brisvol-pipe.exe": every byte through the pipe,
// and the exit code back through cmd.
// Wine's type passes the file through Unicode in the locale's code page, so
// the cells are characters of both code pages (an unassigned pair such as
// 82 5C comes out as 81 45).
TEST_F(PipeWine, PipeFromType) {
  const std::string cells = "Name\tCity\r\n\x93\x8c\x8b\x9e\t\x95\x5c\r\n\r\nx\ty\n";
  e2e::WriteFileBytes(Dir() / "cells.txt", cells);
  for (const char* locale : {e2e::kJapanese, e2e::kWestern}) {
    e2e::Ran r = Run({"/c", "type cells.txt | " + Exe() + " --codepage 932"}, "", locale, "cmd");
    EXPECT_EQ(r.exitCode, 0) << r.error;
    EXPECT_EQ(r.output, Table(Row("<td>Name</td><td>City</td>") +
                           Row("<td>\x93\x8c\x8b\x9e</td><td>\x95\x5c</td>") + Row("<td>x</td><td>y\n</td>")))
        << locale;
  }
  e2e::Ran bad = Run({"/c", "type cells.txt | " + Exe() + " --bogus"}, "", e2e::kWestern, "cmd");
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_EQ(bad.error, pipe_cases::UsageError("unknown option: --bogus"));
}

}  // namespace
