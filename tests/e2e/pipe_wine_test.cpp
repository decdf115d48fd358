// brisvol-pipe.exe, the console filter, under Wine: the table of cases that
// brisvol-pipe passes on Linux (tests/pipe_cases.h) under a cp1252 and a
// cp932 locale, the lead bytes of the thread locale without --codepage, a
// Windows path as FILE, and a pipe from cmd's type.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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

  // Runs bash `script` in Dir(), with brisvol-pipe.exe and its `arguments`
  // (under the western locale) as "$@"; bash's exit code.
  std::optional<int> InBash(const std::string& script, const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"bash", "-c", script, "bash"};
    for (const std::string& word : session->WineCommand(Exe(), arguments)) command.push_back(word);
    return e2e::RunToEnd(command, session->WineEnvironment(e2e::kWestern), Dir(), e2e::Streams{},
                         e2e::kRunLimit);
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

// /? and -? show the help, as in Windows console programs, wherever they
// stand among the arguments.
TEST_F(PipeWine, QuestionMarkShowsTheHelp) {
  const std::string help = Run({"--help"}, "", e2e::kWestern).output;
  ASSERT_TRUE(help.starts_with("Usage: brisvol-pipe")) << help;
  EXPECT_NE(help.find("/?"), std::string::npos);
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"/?"}, {"-?"}, {"--lf", "/?"}, {"cells.txt", "-?"}, {"/?", "a", "b"}}) {
    e2e::Ran r = Run(arguments, "", e2e::kWestern);
    EXPECT_EQ(r.exitCode, 0) << arguments[0];
    EXPECT_EQ(r.output, help) << arguments[0];
    EXPECT_EQ(r.error, "") << arguments[0];
  }
}

// A reader of standard output that goes early (| head -c1 on 30 MB of
// table): "Broken pipe" and exit code 1, as brisvol-pipe says on Linux.
TEST_F(PipeWine, BrokenPipeSaysSo) {
  std::string cells;
  while (cells.size() < 30'000'000) cells += "cell\tcell\r\n";
  e2e::WriteFileBytes(Dir() / "big.txt", cells);
  EXPECT_EQ(InBash("\"$@\" 2>err | head -c1 >/dev/null; exit ${PIPESTATUS[0]}", {"big.txt"}), 1);
  EXPECT_EQ(WithLf(e2e::ReadFileBytes(Dir() / "err")), pipe_cases::kBrokenPipe);
}

// Names outside the ANSI code page (表 under cp1252), as FILE, as the
// attribute file and in the folder of a Windows path: the command line and
// the files are taken in UTF-16.
TEST_F(PipeWine, NamesOutsideTheAnsiCodePage) {
  fs::create_directories(Dir() / "\xE8\xA1\xA8");  // 表
  e2e::WriteFileBytes(Dir() / "\xE8\xA1\xA8.txt", "a\tb\r\n");
  e2e::WriteFileBytes(Dir() / "\xE8\xA1\xA8" / "\xE8\xA1\xA8.ini", "border=1");
  const std::string table = Table(Row("<td>a</td><td>b</td>"));
  for (const char* locale : {e2e::kWestern, e2e::kJapanese}) {
    e2e::Ran r = Run({"\xE8\xA1\xA8.txt"}, "", locale);
    EXPECT_EQ(r.exitCode, 0) << locale << " " << r.error;
    EXPECT_EQ(r.output, table) << locale;
    r = Run({"--attributes", session->WindowsPath(Dir() / "\xE8\xA1\xA8" / "\xE8\xA1\xA8.ini"),
             session->WindowsPath(Dir() / "\xE8\xA1\xA8.txt")},
            "", locale);
    EXPECT_EQ(r.exitCode, 0) << locale << " " << r.error;
    EXPECT_EQ(r.output, Table(Row("<td>a</td><td>b</td>"), "border=1")) << locale;
  }
}

// A name in a message, redirected: in the ANSI code page, the escapes of
// characters that cannot be shown as cat writes them under UTF-8.
TEST_F(PipeWine, NamesInMessagesInTheAnsiCodePage) {
  const struct {
    const char* locale;
    std::string name, said;
  } kCases[] = {
      {e2e::kJapanese, "\xE8\xA1\xA8x.txt", "\x95\x5Cx.txt"},  // 表 in cp932
      {e2e::kWestern, "caf\xC3\xA9.txt", "caf\xE9.txt"},          // é in cp1252
      {e2e::kWestern, "a b\xC3\xA9", "'a b\xE9'"},
      {e2e::kWestern, "no\xC2\x9B" "31mred", "'no'$'\\302\\233''31mred'"},  // C1 CSI
  };
  for (const auto& c : kCases) {
    e2e::Ran r = Run({c.name}, "", c.locale);
    EXPECT_EQ(r.exitCode, 1) << c.said;
    EXPECT_EQ(r.output, "") << c.said;
    EXPECT_EQ(r.error, "brisvol-pipe: " + c.said + ": No such file or directory\n") << c.locale;
  }
}

// A name in a message to a console (a terminal, through script(1)): in
// UTF-16, so that 表 shows under cp1252 too, where its bytes have no place.
TEST_F(PipeWine, NamesInMessagesToAConsoleInUtf16) {
  EXPECT_EQ(InBash("script -qec \"$(printf '%q ' \"$@\")\" /dev/null >tty.out", {"\xE8\xA1\xA8x.txt"}), 1);
  // Without the escapes by which Wine's console hides and shows the cursor.
  std::string shown = WithLf(e2e::ReadFileBytes(Dir() / "tty.out"));
  for (const char* cursor : {"\x1B[?25l", "\x1B[?25h"})
    for (std::size_t at; (at = shown.find(cursor)) != std::string::npos;) shown.erase(at, std::strlen(cursor));
  EXPECT_EQ(shown, "brisvol-pipe: \xE8\xA1\xA8x.txt: No such file or directory\n");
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
