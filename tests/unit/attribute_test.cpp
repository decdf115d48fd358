#include <gtest/gtest.h>

#include "model/literal_model.h"
#include "run/attribute_file.h"
#include "run/failure.h"
#include "sim/sim_system.h"
#include "table/attribute_text.h"

namespace brisvol {
namespace {

const LeadBytes kSingleByte;
const LeadBytes kCp932 = *LeadBytes::OfKnownCodePage(932);

struct FlattenCase {
  std::string content;
  std::string attributes;
};

void PrintTo(const FlattenCase& c, std::ostream* os) { *os << testing::PrintToString(c.content); }

class FlattenCases : public testing::TestWithParam<FlattenCase> {};

TEST_P(FlattenCases, LineBreaksGoAndNothingElseChanges) {
  EXPECT_EQ(FlattenAttributeText(GetParam().content, kSingleByte), GetParam().attributes);
  EXPECT_EQ(model::FlattenAttributeText(GetParam().content, kSingleByte), GetParam().attributes);
}

INSTANTIATE_TEST_SUITE_P(
    Attributes, FlattenCases,
    testing::Values(FlattenCase{"", ""}, FlattenCase{"\r\n\r\n", ""}, FlattenCase{"ab\r\ncd", "abcd"},
                    FlattenCase{"ab\rcd", "abcd"}, FlattenCase{"ab\ncd", "abcd"},
                    FlattenCase{"ab\n\rcd", "abcd"}, FlattenCase{"ab\r\r\ncd", "abcd"},
                    FlattenCase{"ab\r\ncd\r\n", "abcd"}, FlattenCase{"ab \r\ncd", "ab cd"},
                    FlattenCase{std::string("ab\0cd\r\nef", 9), "ab"},
                    FlattenCase{std::string("\0ab", 3), ""},
                    FlattenCase{" \tx \t\r\n y", " \tx \t y"},
                    FlattenCase{"\xEF\xBB\xBF" "border=1", "\xEF\xBB\xBF" "border=1"},
                    FlattenCase{std::string("\xFF\xFE" "b\0o\0", 6), "\xFF\xFE" "b"}));

TEST(FlattenAttributeText, HalfACharacterAtALineEndKeepsItsCrUnderCodePage932) {
  EXPECT_EQ(FlattenAttributeText("ab\x81\r\ncd", kCp932), "ab\x81\rcd");
  EXPECT_EQ(FlattenAttributeText("ab\x81\ncd\r\n", kCp932), "ab\x81\rcd");
  EXPECT_EQ(FlattenAttributeText("\x83\x81\r\ncd", kCp932), "\x83\x81" "cd");
  EXPECT_EQ(FlattenAttributeText("ab\x81\r\ncd", kSingleByte), "ab\x81" "cd");
}

struct DirectoryCase {
  std::string path;
  std::size_t under932;
  std::size_t singleByte;
};

void PrintTo(const DirectoryCase& c, std::ostream* os) { *os << testing::PrintToString(c.path); }

class DirectoryCases : public testing::TestWithParam<DirectoryCase> {};

TEST_P(DirectoryCases, DelimiterInsideADoubleByteCharacterDoesNotCount) {
  EXPECT_EQ(AnsiDirectoryLength(GetParam().path, kCp932), GetParam().under932);
  EXPECT_EQ(AnsiDirectoryLength(GetParam().path, kSingleByte), GetParam().singleByte);
}

INSTANTIATE_TEST_SUITE_P(
    Attributes, DirectoryCases,
    testing::Values(DirectoryCase{"C:\\\x95\x5C\\brisvol.exe", 6, 6},
                    DirectoryCase{"C:\\dir\\\x95\x5Cx.exe", 7, 9},
                    DirectoryCase{"C:\\dir\\a\x95\x5C", 7, 10},
                    DirectoryCase{"\x95\x5C.exe", 0, 2},
                    DirectoryCase{"C:\\\x83\x81\x5C" "b.exe", 6, 6},
                    DirectoryCase{"C:brisvol.exe", 2, 2}, DirectoryCase{"brisvol.exe", 0, 0},
                    DirectoryCase{"", 0, 0}));

TEST(WideDirectoryLength, FindsTheLastDelimiter) {
  EXPECT_EQ(WideDirectoryLength(u"C:\\表\\brisvol.exe"), 5u);
  EXPECT_EQ(WideDirectoryLength(u"C:brisvol.exe"), 2u);
  EXPECT_EQ(WideDirectoryLength(u"brisvol.exe"), 0u);
}

// The attribute file read through the simulated system.
class LoadTableAttributesTest : public testing::Test {
 protected:
  const std::u16string kIni = u"C:\\Tools\\brisvol\\brisvol.ini";
  sim::SimSystem system;

  std::string Load() { return LoadTableAttributes(system, kSingleByte); }
  void ExpectNothingHeld() { EXPECT_EQ(system.Problems(), std::vector<std::string>{}); }
};

TEST_F(LoadTableAttributesTest, NoFileGivesEmptyAttributesWithoutOpeningAnything) {
  EXPECT_EQ(Load(), "");
  EXPECT_EQ(std::count(system.calls.begin(), system.calls.end(), "CreateFileW"), 0);
}

TEST_F(LoadTableAttributesTest, DirectoryOfThatNameIsAbsent) {
  system.files[kIni] = {.directory = true};
  EXPECT_EQ(Load(), "");
  EXPECT_EQ(std::count(system.calls.begin(), system.calls.end(), "CreateFileW"), 0);
}

TEST_F(LoadTableAttributesTest, ReadsTheFileBesideTheExecutable) {
  system.files[kIni] = {.content = "border=1 \r\ncellspacing=0\r\n"};
  system.files[u"C:\\Tools\\brisvol.ini"] = {.content = "wrong"};
  EXPECT_EQ(Load(), "border=1 cellspacing=0");
  ExpectNothingHeld();
}

TEST_F(LoadTableAttributesTest, LongExecutablePathIsNeverCut) {
  const std::u16string directory = u"C:\\" + std::u16string(300, u'd') + u"\\";
  system.modulePath = directory + u"brisvol.exe";
  system.files[directory + u"brisvol.ini"] = {.content = "border=2"};
  EXPECT_EQ(Load(), "border=2");
}

TEST_F(LoadTableAttributesTest, ShrunkFileGivesTheBytesDelivered) {
  system.files[kIni] = {.content = "border=1 width=100", .delivered = 8};
  EXPECT_EQ(Load(), "border=1");
  ExpectNothingHeld();
}

TEST_F(LoadTableAttributesTest, FileHeldForWritingIsAnOpenFailureNamingThePath) {
  system.files[kIni] = {.content = "x", .heldForWriting = true};
  try {
    Load();
    ADD_FAILURE() << "no failure raised";
  } catch (const EFOpenError& failure) {
    EXPECT_STREQ(failure.ClassName(), "EFOpenError");
    EXPECT_EQ(failure.Message(), u"ファイル C:\\Tools\\brisvol\\brisvol.ini は開けません");
  }
  ExpectNothingHeld();
}

TEST_F(LoadTableAttributesTest, FailedReadIsAReadFailureAndClosesTheFile) {
  system.files[kIni] = {.content = "border=1"};
  for (const char* call : {"ReadFile", "GetFileSizeEx"}) {
    sim::SimSystem fresh;
    fresh.files = system.files;
    fresh.Fail(call);
    try {
      LoadTableAttributes(fresh, kSingleByte);
      ADD_FAILURE() << call << ": no failure raised";
    } catch (const EReadError& failure) {
      EXPECT_STREQ(failure.ClassName(), "EReadError");
      EXPECT_EQ(failure.Message(), u"ファイル C:\\Tools\\brisvol\\brisvol.ini を読み込めません");
    }
    EXPECT_EQ(fresh.Problems(), std::vector<std::string>{}) << call;
  }
}

TEST_F(LoadTableAttributesTest, FileOfTwoGibibytesIsRefusedAsOutOfMemory) {
  system.files[kIni] = {.content = "x", .size = 0x80000000u};
  EXPECT_THROW(Load(), std::bad_alloc);  // no failure handler installed here
  ExpectNothingHeld();
}

}  // namespace
}  // namespace brisvol
