// brisvol-pipe as a process: bytes in, bytes out, exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <filesystem>

namespace {

struct Result {
  int exitCode;
  std::string out;
  std::string err;
};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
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

  // Runs brisvol-pipe; `readSize` sets how much it reads at a time.
  Result Run(const std::string& arguments, const std::string& input, int readSize = 0) {
    Write("in", input);
    std::string command = (readSize > 0 ? "BRISVOL_PIPE_READ_SIZE=" + std::to_string(readSize) + " " : "") +
                          std::string(BRISVOL_PIPE) + " " + arguments + " <" + (dir / "in").string() +
                          " >" + (dir / "out").string() + " 2>" + (dir / "err").string();
    int status = std::system(command.c_str());
    return {WEXITSTATUS(status), ReadFile(dir / "out"), ReadFile(dir / "err")};
  }
};

TEST_F(PipeTest, WritesTheTableBytesAndNothingElse) {
  Result r = Run("", "a\tb\r\nc\td\r\n");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out,
            "<table >\r\n<tr>\r\n<td>a</td><td>b</td>\r\n</tr>\r\n<tr>\r\n<td>c</td><td>d</td>\r\n"
            "</tr>\r\n</table>");
  EXPECT_EQ(r.err, "");
}

TEST_F(PipeTest, AttributesFileIsFlattenedLikeTheIniFile) {
  Write("brisvol.ini", std::string("border=1 \r\nwidth=\"100%\"\n\0ignored", 31));
  Result r = Run("--attributes " + (dir / "brisvol.ini").string(), "x");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "<table border=1 width=\"100%\">\r\n<tr>\r\n<td>x</td>\r\n</tr>\r\n</table>");
}

TEST_F(PipeTest, CodePage932KeepsATabAfterALoneLeadByte) {
  EXPECT_EQ(Run("--codepage 932", "A\x82\tB").out, "<table >\r\n<tr>\r\n<td>A\x82\tB</td>\r\n</tr>\r\n</table>");
  EXPECT_EQ(Run("--codepage=0", "A\x82\tB").out,
            "<table >\r\n<tr>\r\n<td>A\x82</td><td>B</td>\r\n</tr>\r\n</table>");
}

TEST_F(PipeTest, UnreadableAttributesFileFailsWithItsNameAndWritesNothing) {
  std::string missing = (dir / "missing.ini").string();
  Result r = Run("--attributes " + missing, "x");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find(missing), std::string::npos);
  EXPECT_NE(r.err.find("No such file"), std::string::npos);
}

TEST_F(PipeTest, ReadsAFileOperandOrStandardInput) {
  const std::string table = "<table >\r\n<tr>\r\n<td>f</td>\r\n</tr>\r\n</table>";
  Write("cells.txt", "f");
  EXPECT_EQ(Run((dir / "cells.txt").string(), "ignored").out, table);
  EXPECT_EQ(Run("-", "f").out, table);
  Write("-x", "f");  // after --, a name that looks like an option is a file
  EXPECT_EQ(Run("-- " + (dir / "-x").string(), "").out, table);
  EXPECT_EQ(Run((dir / "cells.txt").string() + " --codepage 932", "").exitCode, 0);  // options after FILE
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

TEST_F(PipeTest, BadUsageShowsTheUsageAndExitsWithTwo) {
  const struct {
    const char* arguments;
    const char* problem;
  } kCases[] = {
      {"--codepage 1252", "unknown code page: 1252"},
      {"--codepage x", "unknown code page: x"},
      {"--bogus", "unknown option: --bogus"},
      {"-x", "unknown option: -x"},
      {"--attributes", "option needs an argument: --attributes"},
      {"--lf=yes", "option takes no argument: --lf=yes"},
      {"a b", "one FILE at most: b"},
  };
  for (const auto& c : kCases) {
    Result r = Run(c.arguments, "x");
    EXPECT_EQ(r.exitCode, 2) << c.arguments;
    EXPECT_EQ(r.out, "") << c.arguments;
    EXPECT_EQ(r.err.rfind(std::string("brisvol-pipe: ") + c.problem + "\nUsage: brisvol-pipe", 0), 0u)
        << c.arguments << ": " << r.err;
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

TEST_F(PipeTest, HelpAndVersion) {
  for (const char* help : {"--help", "-h"}) {
    Result r = Run(help, "");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.rfind("Usage: brisvol-pipe", 0), 0u);
  }
  for (const char* version : {"--version", "-V"}) {
    Result r = Run(version, "");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.rfind("brisvol-pipe ", 0), 0u);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
  }
}

// The recipe for the X11 clipboard, run against a real X server:
// xclip -o -selection clipboard | brisvol-pipe --lf | xclip -selection clipboard
TEST(PipeX11, ClipboardToClipboardRecipe) {
  const std::string command = std::string(BRISVOL_X11_RECIPE) + " " + BRISVOL_PIPE + " 2>&1";
  std::FILE* run = popen(command.c_str(), "r");
  ASSERT_NE(run, nullptr);
  std::string output;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, run)) > 0;) output.append(buffer, got);
  const int status = pclose(run);
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << output;
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
}

}  // namespace
