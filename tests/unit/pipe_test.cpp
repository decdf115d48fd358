// brisvol-pipe as a process: bytes in, bytes out, exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>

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

  Result Run(const std::string& arguments, const std::string& input) {
    Write("in", input);
    std::string command = std::string(BRISVOL_PIPE) + " " + arguments + " <" + (dir / "in").string() +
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

TEST_F(PipeTest, BadUsageExitsWithTwo) {
  for (const char* arguments : {"--codepage 1252", "--codepage x", "--bogus", "--attributes", "extra"}) {
    Result r = Run(arguments, "x");
    EXPECT_EQ(r.exitCode, 2) << arguments;
    EXPECT_EQ(r.out, "") << arguments;
    EXPECT_NE(r.err.find("Usage: brisvol-pipe"), std::string::npos) << arguments;
  }
}

TEST_F(PipeTest, HelpAndVersion) {
  Result help = Run("--help", "");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("Usage: brisvol-pipe"), std::string::npos);
  Result version = Run("--version", "");
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out.rfind("brisvol-pipe ", 0), 0u);
}

}  // namespace
