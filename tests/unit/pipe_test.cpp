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

TEST_F(PipeTest, EveryReadSizeGivesTheSameTable) {
  std::string cells;
  for (int row = 0; row < 300; ++row)
    cells += "r" + std::to_string(row) + "\t\x82\t\x81\x81\r\n" + (row % 7 == 0 ? "\r\n" : "") +
             std::string(row % 40, 'x') + "\r";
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

TEST_F(PipeTest, AttributesThatDoNotFitEndInExitCodeOne) {
  Write("cells", "x");
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "skipped: a limit on the address space is not for AddressSanitizer";
#else
  // 200 MB of attributes (flattened 100 MB) in 64 MB of address space.
  Result endless = Shell("cd " + ShellWord(dir.string()) + " && (ulimit -v 65536; yes | head -c 200000000 | " +
                         BRISVOL_PIPE + " --attributes /dev/stdin cells)");
  EXPECT_EQ(endless.exitCode, 1) << endless.out;
  EXPECT_EQ(endless.out, "brisvol-pipe: /dev/stdin: Cannot allocate memory\n");
#endif
}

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
  };
  for (const auto& c : kCases) EXPECT_EQ(brisvol::QuotedName(c.name), c.quoted) << c.name;
}

// The bash completion offers the options, and for --codepage exactly the
// numbers the filter takes.
TEST(BashCompletion, OffersTheOptionsAndTheCodePages) {
  std::string pages;
  for (unsigned n = 0; n < 65536; ++n)
    if (brisvol::LeadBytes::OfKnownCodePage(n)) pages += std::to_string(n) + "\n";
  const std::string complete = std::string("bash --norc -c 'source ") + BRISVOL_COMPLETION +
                               " && COMP_WORDS=(brisvol-pipe \"$@\") && COMP_CWORD=$# && " +
                               "_brisvol_pipe && printf \"%s\\n\" \"${COMPREPLY[@]}\"' complete ";
  EXPECT_EQ(Shell(complete + "--codepage ''").out, pages);
  EXPECT_EQ(Shell(complete + "--codepage 9").out, "932\n936\n949\n950\n");
  EXPECT_EQ(Shell(complete + "--").out,
            "--attributes\n--codepage\n--escape\n--header\n--lf\n--help\n--version\n");
  EXPECT_EQ(Shell(complete + "--l").out, "--lf\n");
  EXPECT_EQ(Shell(complete + "--codepage = 13").out, "1361\n");  // --codepage=13, as bash splits it
  const std::string files = Shell(complete + "--attributes " + BRISVOL_COMPLETION).out;
  EXPECT_EQ(files, std::string(BRISVOL_COMPLETION) + "\n");
  EXPECT_EQ(Shell(std::string("bash --norc -c 'source ") + BRISVOL_COMPLETION + " && complete -p brisvol-pipe'")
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
