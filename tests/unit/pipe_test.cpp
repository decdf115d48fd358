// brisvol-pipe as a process: bytes in, bytes out, exit codes.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "pipe/quote.h"
#include "pipe/wtf8.h"
#include "pipe_cases.h"
#include "table/lead_bytes.h"

namespace {

using pipe_cases::Row;
using pipe_cases::Table;

struct Result {
  int exitCode;
  std::string out;
  std::string err;
};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// `word` as one word for sh.
std::string ShellWord(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The output of a shell command, and its exit code.
Result Shell(const std::string& command) {
  std::FILE* run = popen(("(" + command + ") 2>&1").c_str(), "r");
  if (run == nullptr) return {-1, "", "popen failed"};
  std::string output;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, run)) > 0;) output.append(buffer, got);
  const int status = pclose(run);
  return {WEXITSTATUS(status), output, ""};
}

class PipeTest : public testing::Test {
 protected:
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("brisvol-pipe-test-" + std::to_string(getpid()) + "-" +
                               testing::UnitTest::GetInstance()->current_test_info()->name());

  PipeTest() { std::filesystem::create_directories(dir); }
  ~PipeTest() override { std::filesystem::remove_all(dir); }

  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }

  // Runs brisvol-pipe in `dir` with `arguments` as words.
  Result RunWords(const std::vector<std::string>& arguments, const std::string& input) {
    Write("in", input);
    std::string command = "cd ";
    command.append(ShellWord(dir.string())).append(" && ").append(BRISVOL_PIPE);
    for (const std::string& argument : arguments) command.append(" ").append(ShellWord(argument));
    int status = std::system(command.append(" <in >out 2>err").c_str());
    return {WEXITSTATUS(status), ReadFile(dir / "out"), ReadFile(dir / "err")};
  }
  // Runs brisvol-pipe with the arguments as shell text; `readSize` sets how
  // much it reads at a time.
  Result Run(const std::string& arguments, const std::string& input, int readSize = 0) {
    Write("in", input);
    std::string command = (readSize > 0 ? "BRISVOL_PIPE_READ_SIZE=" + std::to_string(readSize) + " " : "") +
                          std::string(BRISVOL_PIPE) + " " + arguments + " <" + (dir / "in").string() +
                          " >" + (dir / "out").string() + " 2>" + (dir / "err").string();
    int status = std::system(command.c_str());
    return {WEXITSTATUS(status), ReadFile(dir / "out"), ReadFile(dir / "err")};
  }
};

// The table of cases that brisvol-pipe.exe passes under Wine as well.
TEST_F(PipeTest, SharedCases) {
  for (const pipe_cases::PipeCase& c : pipe_cases::Cases()) {
    for (const auto& [name, bytes] : c.files) Write(name, bytes);
    Result r = RunWords(c.arguments, c.input);
    pipe_cases::ExpectCase(c, r.exitCode, r.out, r.err, c.name);
    for (const auto& file : c.files) std::filesystem::remove(dir / file.first);
  }
}

TEST_F(PipeTest, UnreadableFileFailsWithItsNameAndReasonAndWritesNothing) {
  const std::string missing = (dir / "missing.txt").string();
  const struct {
    std::string arguments, name, reason;
  } kCases[] = {
      {missing, missing, "No such file or directory"},
      {dir.string(), dir.string(), "Is a directory"},
      {"--attributes " + missing, missing, "No such file or directory"},
      {"--attributes " + dir.string(), dir.string(), "Is a directory"},
  };
  for (const auto& c : kCases) {
    Result r = Run(c.arguments, "x");
    EXPECT_EQ(r.exitCode, 1) << c.arguments;
    EXPECT_EQ(r.out, "") << c.arguments;
    EXPECT_EQ(r.err, "brisvol-pipe: " + c.name + ": " + c.reason + "\n") << c.arguments;
  }
}

TEST_F(PipeTest, LfOptionReadsLoneLfAsCrLfAndKeepsLoneCr) {
  const std::string rows = "a\tb\nc\rd\r\ne\n";
  const std::string table =
      "<table >\r\n<tr>\r\n<td>a</td><td>b</td>\r\n</tr>\r\n<tr>\r\n<td>c\rd</td>\r\n</tr>\r\n"
      "<tr>\r\n<td>e</td>\r\n</tr>\r\n</table>";
  for (int readSize : {1, 2, 3, 5, 64 * 1024}) {
    EXPECT_EQ(Run("--lf", rows, readSize).out, table) << readSize;
    // Without it, an LF alone is content and the output is what brisvol.exe writes.
    EXPECT_EQ(Run("", rows, readSize).out,
              "<table >\r\n<tr>\r\n<td>a</td><td>b\nc\rd</td>\r\n</tr>\r\n<tr>\r\n<td>e\n</td>\r\n"
              "</tr>\r\n</table>")
        << readSize;
  }
}

// The hint for text whose rows end in LF alone: on standard error once, when
// the first line break is an LF without CR, wherever the reads cut the text;
// standard output and the exit code as without it.
TEST_F(PipeTest, LfHintOnceWhenTheFirstLineBreakIsALoneLf) {
  const struct {
    std::string arguments, input;
    bool hint;
  } kCases[] = {
      {"", "a\tb\nc\n", true},
      {"", "\n", true},
      {"", "a\rb\nc", true},          // a lone CR is no line break of a row
      {"", "a\r\nb\nc", false},       // the first is CR LF
      {"", "a\r\r\n", false},
      {"", "a\tb", false},
      {"", std::string("a\0\nb", 4), false},  // after the NUL nothing is converted
      {"--lf", "a\nb\n", false},
  };
  for (const auto& c : kCases) {
    for (int readSize : {1, 2, 64 * 1024}) {
      Result r = Run(c.arguments, c.input, readSize);
      const std::string where = c.arguments + " " + testing::PrintToString(c.input) + " " + std::to_string(readSize);
      EXPECT_EQ(r.exitCode, 0) << where;
      EXPECT_EQ(r.err, c.hint ? pipe_cases::kLfHint : "") << where;
      EXPECT_EQ(r.out.find("rows"), std::string::npos) << where;
    }
  }
}

TEST_F(PipeTest, EveryReadSizeGivesTheSameTable) {
  std::string cells;
  for (int row = 0; row < 300; ++row) {
    // GCC 12 at -O2 warns that "r" + std::to_string(...) may copy overlapping
    // bytes (its bug 105329, in the inlined string insert); nothing overlaps.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    cells += "r" + std::to_string(row) + "\t\x82\t\x81\x81\r\n" + (row % 7 == 0 ? "\r\n" : "") +
             std::string(row % 40, 'x') + "\r";
#pragma GCC diagnostic pop
  }
  const std::string whole = Run("--codepage 932", cells).out;
  ASSERT_GT(whole.size(), cells.size());
  for (int readSize = 1; readSize <= 40; ++readSize)
    ASSERT_EQ(Run("--codepage 932", cells, readSize).out, whole) << readSize;
}

// The cell text ends at its first NUL wherever the reads cut it; all the rest
// is read, so the program writing into the pipe is not cut off.
TEST_F(PipeTest, NulEndsTheCellTextInEveryReadAndTheRestIsRead) {
  const std::string cells = std::string("a\tb\r\nc", 6) + '\0' + "d\r\ne\tf\r\n";
  const std::string table = Table(Row("<td>a</td><td>b</td>") + Row("<td>c</td>"));
  for (int readSize : {1, 2, 3, 6, 7, 64 * 1024}) EXPECT_EQ(Run("", cells, readSize).out, table) << readSize;
  // 8 MB after the NUL: the writer of the pipe ends normally, not by SIGPIPE.
  Result r = Shell("{ printf 'x\\0'; head -c 8000000 /dev/zero; echo written >&2; } | " +
                   std::string(BRISVOL_PIPE) + " >/dev/null; echo $?");
  EXPECT_EQ(r.out, "written\n0\n");
}

TEST_F(PipeTest, HelpAndVersion) {
  for (const char* help : {"--help", "-h"}) {
    Result r = Run(help, "");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.rfind("Usage: brisvol-pipe", 0), 0u);
    EXPECT_TRUE(r.out.ends_with("man brisvol-pipe\n")) << r.out;
    for (const char* option : {"--attributes", "--codepage", "--lf", "--help", "--version"})
      EXPECT_NE(r.out.find(option), std::string::npos) << option;
  }
  for (const char* version : {"--version", "-V"}) {
    Result r = Run(version, "");
    EXPECT_EQ(r.exitCode, 0);
    // The GNU layout: name and version, the license's copyright line, the license.
    EXPECT_EQ(r.out,
              "brisvol-pipe (brisvol) " BRISVOL_VERSION "\n" BRISVOL_COPYRIGHT "\n"
              "License MIT: free software, free to change and pass on.\n"
              "There is NO WARRANTY, to the extent permitted by law.\n");
  }
}

// Every write that fails, of the table, the help or the version, ends in
// exit code 1 and a message.
TEST_F(PipeTest, FailedWriteExitsWithOneAndSaysSo) {
  for (const char* arguments : {"", "--help", "-h", "--version", "-V", "--lf"}) {
    Result r = Shell("printf 'a\\tb\\r\\n' | " + std::string(BRISVOL_PIPE) + " " + arguments + " >/dev/full");
    EXPECT_EQ(r.exitCode, 1) << arguments;
    EXPECT_EQ(r.out, "brisvol-pipe: standard output: No space left on device\n") << arguments;
  }
}

// A reader of standard output that goes early: with SIGPIPE ignored, as
// brisvol-pipe.exe meets it on Windows, "Broken pipe" and exit code 1.
TEST_F(PipeTest, BrokenPipeSaysSo) {
  std::string cells;
  while (cells.size() < 30'000'000) cells += "cell\tcell\r\n";
  Write("big.txt", cells);
  Result r = Shell("bash -c 'trap \"\" PIPE; " + std::string(BRISVOL_PIPE) + " " + ShellWord((dir / "big.txt").string()) +
                   " 2>" + ShellWord((dir / "err").string()) + " | head -c1 >/dev/null; exit ${PIPESTATUS[0]}'");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(ReadFile(dir / "err"), pipe_cases::kBrokenPipe);
}

// An input that fails after part of it was read: the table of that part is
// on standard output, the message names the input, the exit code is 1. The
// failure is a connection reset after 100 KB (a TCP socket on the loopback,
// closed by its peer with SO_LINGER 0).
TEST_F(PipeTest, ReadErrorInTheMiddleLeavesThePartAndExitsWithOne) {
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  int reading = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(connect(reading, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  int writing = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  ASSERT_GE(writing, 0);
  close(listener);

  std::string cells;
  while (cells.size() < 100000) cells += "cell\tcell\r\n";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(reading, STDIN_FILENO);
    int out = open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open((dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    execl(BRISVOL_PIPE, BRISVOL_PIPE, "-", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(reading);
  ASSERT_EQ(write(writing, cells.data(), cells.size()), static_cast<ssize_t>(cells.size()));
  const linger reset = {1, 0};
  setsockopt(writing, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  close(writing);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);

  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadFile(dir / "err"), "brisvol-pipe: standard input: Connection reset by peer\n");
  std::string rows;
  for (std::size_t i = 0; i < cells.size() / 11; ++i) rows += Row("<td>cell</td><td>cell</td>");
  // All rows read before the reset, and no table end.
  EXPECT_EQ(ReadFile(dir / "out"), "<table >\r\n" + rows);
}

// An attribute file of any size is read as it comes and held once, flattened;
// one that does not fit in memory ends in exit code 1 and a message naming it.
TEST_F(PipeTest, AttributesOfAnySize) {
  // /dev/zero ends at its first byte.
  Write("cells", "x");
  Result zero = RunWords({"--attributes", "/dev/zero", "cells"}, "");
  EXPECT_EQ(zero.exitCode, 0);
  EXPECT_EQ(zero.out, Table(Row("<td>x</td>")));
  // 3 MB of attributes (over several blocks), with every line break gone.
  std::string attributes;
  for (int i = 0; attributes.size() < 3000000; ++i) attributes.append("a").append(std::to_string(i)).append("\r\n");
  Write("big.ini", attributes);
  std::string flat = attributes;
  flat.erase(std::remove_if(flat.begin(), flat.end(), [](char c) { return c == '\r' || c == '\n'; }),
             flat.end());
  Result big = RunWords({"--attributes", "big.ini", "cells"}, "");
  EXPECT_EQ(big.exitCode, 0);
  EXPECT_EQ(big.out, Table(Row("<td>x</td>"), flat));
}

// Not in the sanitizer build: AddressSanitizer reserves terabytes of address
// space at start and cannot run under a limit on it, and its operator new
// ends the process rather than throw. The host build runs it.
#if !defined(__SANITIZE_ADDRESS__)
TEST_F(PipeTest, AttributesThatDoNotFitEndInExitCodeOne) {
  Write("cells", "x");
  // 200 MB of attributes (flattened 100 MB) in 64 MB of address space.
  Result endless = Shell("cd " + ShellWord(dir.string()) + " && (ulimit -v 65536; yes | head -c 200000000 | " +
                         BRISVOL_PIPE + " --attributes /dev/stdin cells)");
  EXPECT_EQ(endless.exitCode, 1) << endless.out;
  EXPECT_EQ(endless.out, "brisvol-pipe: /dev/stdin: Cannot allocate memory\n");
}
#endif

TEST(QuotedName, QuotesAsTheGnuToolsDo) {
  const struct {
    std::string name, quoted;
  } kCases[] = {
      {"", "''"},
      {"cells.txt", "cells.txt"},
      {"/tmp/a-b_c,d+e%f@g]", "/tmp/a-b_c,d+e%f@g]"},
      {"-", "-"},
      {"a b", "'a b'"},
      {"x:y", "'x:y'"},
      {"a=b", "'a=b'"},
      {"$HOME", "'$HOME'"},
      {"a*", "'a*'"},
      {"a\\b", "'a\\b'"},
      {"~x", "'~x'"},
      {"x~", "x~"},
      {"#x", "'#x'"},
      {"x#", "x#"},
      {"{", "'{'"},
      {"a{b}", "a{b}"},
      {"it's", "\"it's\""},
      {"it's here", "\"it's here\""},
      {"it's $x", "'it'\\''s $x'"},
      {"a\nb", "'a'$'\\n''b'"},
      {"a\t\n", "'a'$'\\t\\n'"},
      {"\na", "''$'\\n''a'"},
      {"\x7f", "''$'\\177'"},
      {"\x1b[x", "''$'\\033''[x'"},
      {"\n'", "''$'\\n'\\'''"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"\xE8\xA1\xA8.txt", "\xE8\xA1\xA8.txt"},                       // 表.txt
      {"no\xC2\x9B" "31mred", "'no'$'\\302\\233''31mred'"},            // C1 CSI
      {"\xC2\xA0x", "\xC2\xA0x"},                                      // no-break space
      {"\xFF\xFE", "''$'\\377\\376'"},                                // no UTF-8
      {"caf\xC3", "'caf'$'\\303'"},                                     // cut short
      {"\xC0\x80", "''$'\\300\\200'"},                                // overlong
      {"\xED\xA0\x80", "''$'\\355\\240\\200'"},                      // a surrogate
      {"\xF4\x90\x80\x80", "''$'\\364\\220\\200\\200'"},            // past U+10FFFF
      {"\xF0\x9F\x98\x80 x", "'\xF0\x9F\x98\x80 x'"},
  };
  for (const auto& c : kCases) EXPECT_EQ(brisvol::QuotedName(c.name, brisvol::NameText::kUtf8), c.quoted) << c.name;
}

// brisvol-pipe names a file in its messages as coreutils' cat names it, in
// the same locale: a table of names (every byte alone and inside a word, and
// names with characters the locale cannot show), run through both.
TEST_F(PipeTest, NamesQuotedAsCatQuotesThem) {
  std::vector<std::string> names = {
      "", "cells.txt", "a b", "it's", "it's $x", "a\tb\nc", "\x1b[31mred", "\x7f",
      "no\xC2\x9B" "31mred", "\xFF\xFE", "caf\xC3\xA9", "caf\xC3", "\xE8\xA1\xA8.txt",
      "\xC2\xA0x", "a\xE2\x80\x8B" "b", "\xE2\x80\xA8", "\xC0\x80", "\xED\xA0\x80",
      "\xF0\x9F\x98\x80 x", "a'\xC3\xA9 b", "\xC3\xA9's", "a'b\tc", "\x01'x", "'\xFF",
      "it's\n", "x'\x01", "\x01'x\x02", "a'b\nc'\x01",
  };
  for (int byte = 1; byte < 256; ++byte) {
    const std::string c(1, static_cast<char>(byte));
    if (c != "-") names.push_back(c);  // - is standard input
    names.push_back("a" + c + "b");
  }
  std::string list;
  for (const std::string& name : names) list.append(name).append(1, '\0');
  Write("names", list);

  // The names our messages give, back through bash: the same bytes.
  // "brisvol-pipe: NAME: REASON\n" gives NAME.
  auto quotedIn = [](const std::string& message) {
    const std::string prefix = "brisvol-pipe: ";
    const std::size_t reason = message.rfind(": ");
    if (!message.starts_with(prefix) || reason < prefix.size()) return message;
    return message.substr(prefix.size(), reason - prefix.size());
  };
  for (const char* locale : {"C.UTF-8", "C"}) {
    // For each name, what cat says of it and what brisvol-pipe says, each
    // ended by a NUL.
    // (bash's read itself in C: in a UTF-8 locale it takes a NUL after a
    // lead byte into the character.)
    Write("said.sh", R"(cd "$1" && export LC_ALL=C && while IFS= read -r -d '' n; do
  LC_ALL="$2" cat -- "$n" 2>&1 >/dev/null </dev/null; printf '\0'
  LC_ALL="$2" "$3" -- "$n" 2>&1 >/dev/null </dev/null; printf '\0'
done <names)");
    Result r = Shell("bash " + ShellWord((dir / "said.sh").string()) + " " + ShellWord(dir.string()) + " " +
                     locale + " " + BRISVOL_PIPE);
    ASSERT_EQ(r.exitCode, 0);
    std::vector<std::string> said;
    for (std::size_t at = 0, end; (end = r.out.find('\0', at)) != std::string::npos; at = end + 1)
      said.push_back(r.out.substr(at, end - at));
    ASSERT_EQ(said.size(), 2 * names.size()) << locale;

    std::string quoted;
    for (std::size_t i = 0; i < names.size(); ++i) quoted.append(quotedIn(said[2 * i + 1])).append(1, '\0');
    Write("quoted", quoted);
    Write("unquote.sh", R"(cd "$1" && export LC_ALL=C && while IFS= read -r -d '' q; do
  eval "w=$q"; printf '%s\0' "$w"
done <quoted)");
    const std::string unquoted = Shell("bash " + ShellWord((dir / "unquote.sh").string()) + " " +
                                       ShellWord(dir.string())).out;
    for (std::size_t i = 0, at = 0; i < names.size(); ++i, at += names[i - 1].size() + 1)
      EXPECT_EQ(unquoted.compare(at, names[i].size() + 1, names[i] + '\0'), 0)
          << locale << " " << testing::PrintToString(names[i]) << " said " << said[2 * i + 1];
    EXPECT_EQ(unquoted.size(), list.size()) << locale;

    int misquoted = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
      std::string cat = said[2 * i];
      if (cat.starts_with("cat: ")) cat.replace(0, 5, "brisvol-pipe: ");
      // coreutils 9.1 (Debian 12) quotes a name that holds a ' and ends in
      // bytes it cannot show in two passes, and its second keeps the open
      // $' of the first: a needless '' after the opening quote, or a \001
      // without its $'. Such names are held to bash alone (above).
      const std::string ours = quotedIn(said[2 * i + 1]);
      const std::size_t escape = ours.rfind("'$'");
      if (cat != said[2 * i + 1] && names[i].find('\'') != std::string::npos &&
          escape != std::string::npos && ours.find("''", escape + 3) == std::string::npos) {
        ++misquoted;
        continue;
      }
      EXPECT_EQ(said[2 * i + 1], cat) << locale << " " << testing::PrintToString(names[i]);
    }
    EXPECT_LE(misquoted, 4) << locale;  // the four such names above
  }
}

// The names brisvol-pipe.exe is given in UTF-16 as bytes and back, unpaired
// surrogates too; bytes that are no such text become U+FFFD.
TEST(Wtf8, NamesComeBackAsTheyWere) {
  const struct {
    std::u16string utf16;
    std::string wtf8;
  } kCases[] = {
      {u"", ""},
      {u"cells.txt", "cells.txt"},
      {u"caf\u00E9", "caf\xC3\xA9"},
      {u"\u8868.txt", "\xE8\xA1\xA8.txt"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {u"a\xD800" u"b", "a\xED\xA0\x80" "b"},  // a lone high surrogate
      {u"\xDC00", "\xED\xB0\x80"},          // a lone low one
      {u"\xDC00\xD800", "\xED\xB0\x80\xED\xA0\x80"},
      {u"\u0080\u07FF\u0800\uFFFF", "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(brisvol::Wtf8(c.utf16), c.wtf8) << c.wtf8;
    EXPECT_EQ(brisvol::Utf16OfWtf8(c.wtf8), c.utf16) << c.wtf8;
  }
  for (const char* bad : {"\xFF", "\xC0\x80", "\xE0\x80\x80", "\xF4\x90\x80\x80", "\xC3", "\x80"})
    EXPECT_EQ(brisvol::Utf16OfWtf8(std::string(bad) + "x"), std::u16string(std::string_view(bad).size(), u'\xFFFD') + u"x")
        << testing::PrintToString(std::string(bad));
}

// The bash completion offers the options, and for --codepage exactly the
// numbers the filter takes.
TEST(BashCompletion, OffersTheOptionsAndTheCodePages) {
  std::string pages;
  for (unsigned n = 0; n < 65536; ++n)
    if (brisvol::LeadBytes::OfKnownCodePage(n)) pages += std::to_string(n) + "\n";
  // The words as bash gives them (--codepage=13 as "--codepage" "=" "13"),
  // and the line they come from.
  const std::string complete =
      std::string("bash --norc -c 'source " BRISVOL_BASH_COMPLETION " && source ") + BRISVOL_COMPLETION +
      " && COMP_WORDS=(brisvol-pipe \"$@\") && COMP_CWORD=$# && COMP_LINE=brisvol-pipe && " +
      "for w; do [[ $w == = || $p == = ]] && COMP_LINE+=$w || COMP_LINE+=\" $w\"; p=$w; done && " +
      "COMP_POINT=${#COMP_LINE} && _brisvol_pipe; printf \"%s\\n\" \"${COMPREPLY[@]}\"' complete ";
  EXPECT_EQ(Shell(complete + "--codepage ''").out, pages);
  EXPECT_EQ(Shell(complete + "--codepage 9").out, "932\n936\n949\n950\n");
  EXPECT_EQ(Shell(complete + "--").out,
            "--attributes\n--codepage\n--escape\n--header\n--lf\n--help\n--version\n");
  EXPECT_EQ(Shell(complete + "--l").out, "--lf\n");
  EXPECT_EQ(Shell(complete + "--codepage = 13").out, "1361\n");  // --codepage=13, as bash splits it
  const std::string files = Shell(complete + "--attributes " + BRISVOL_COMPLETION).out;
  EXPECT_EQ(files, std::string(BRISVOL_COMPLETION) + "\n");
  EXPECT_EQ(Shell(std::string("bash --norc -c 'source " BRISVOL_BASH_COMPLETION " && source ") +
                  BRISVOL_COMPLETION + " && complete -p brisvol-pipe'")
                .out,
            "complete -F _brisvol_pipe brisvol-pipe\n");
}

// The recipe for the X11 clipboard, run against a real X server:
// xclip -o -selection clipboard | brisvol-pipe --lf | xclip -selection clipboard
// and the one that offers the table as text/html as well.
TEST(PipeX11, ClipboardToClipboardRecipe) {
  Result r = Shell(std::string(BRISVOL_X11_RECIPE) + " " + BRISVOL_PIPE);
  if (r.exitCode == 77) GTEST_SKIP() << r.out;
  EXPECT_EQ(r.exitCode, 0) << r.out;
}

// The recipe for the Wayland clipboard, in a headless sway:
// wl-paste -n | brisvol-pipe --lf | wl-copy, and the same with plain wl-paste.
TEST(PipeWayland, ClipboardToClipboardRecipe) {
  Result r = Shell(std::string(BRISVOL_WAYLAND_RECIPE) + " " + BRISVOL_PIPE);
  if (r.exitCode == 77) GTEST_SKIP() << r.out;
  EXPECT_EQ(r.exitCode, 0) << r.out;
}

}  // namespace
