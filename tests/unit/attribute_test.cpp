#include <gtest/gtest.h>

#include "failure.h"
#include "model/literal_model.h"
#include "report_texts.h"
#include "run/attribute_file.h"
#include "sim/sim_system.h"
#include "table/attribute_text.h"

namespace brisvol::test {
namespace {

const LeadBytes kSingleByte;
const LeadBytes kCp932 = *LeadBytes::OfKnownCodePage(932);

struct FlattenCase {
  const char* name;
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
    testing::Values(FlattenCase{"Empty", "", ""},
                    FlattenCase{"OnlyLineBreaks", "\r\n\r\n", ""},
                    FlattenCase{"CrLf", "ab\r\ncd", "abcd"},
                    FlattenCase{"LoneCr", "ab\rcd", "abcd"},
                    FlattenCase{"LoneLf", "ab\ncd", "abcd"},
                    FlattenCase{"LfCr", "ab\n\rcd", "abcd"},
                    FlattenCase{"CrCrLf", "ab\r\r\ncd", "abcd"},
                    FlattenCase{"FinalCrLf", "ab\r\ncd\r\n", "abcd"},
                    FlattenCase{"SpaceBeforeTheBreak", "ab \r\ncd", "ab cd"},
                    FlattenCase{"NulEndsTheText", std::string("ab\0cd\r\nef", 9), "ab"},
                    FlattenCase{"NulFirst", std::string("\0ab", 3), ""},
                    FlattenCase{"TabsAndBlanksStay", " \tx \t\r\n y", " \tx \t y"},
                    FlattenCase{"Utf8ByteOrderMarkStays", "\xEF\xBB\xBF" "border=1",
                                "\xEF\xBB\xBF" "border=1"},
                    FlattenCase{"Utf16EndsAtItsFirstNul", std::string("\xFF\xFE" "b\0o\0", 6),
                                "\xFF\xFE" "b"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FlattenAttributeText, HalfACharacterAtALineEndKeepsItsCrUnderCodePage932) {
  EXPECT_EQ(FlattenAttributeText("ab\x81\r\ncd", kCp932), "ab\x81\rcd");
  EXPECT_EQ(FlattenAttributeText("ab\x81\ncd\r\n", kCp932), "ab\x81\rcd");
  EXPECT_EQ(FlattenAttributeText("\x83\x81\r\ncd", kCp932), "\x83\x81" "cd");
  EXPECT_EQ(FlattenAttributeText("ab\x81\r\ncd", kSingleByte), "ab\x81" "cd");
}

// The flattening piece by piece, cut at every place (and at every pair of
// places), gives what the whole file gives and what the literal model gives.
std::string FlattenInPieces(std::string_view content, const LeadBytes& lead,
                            std::initializer_list<std::size_t> cuts) {
  std::string flat;
  AttributeFlattener flattener(lead);
  std::size_t at = 0;
  for (std::size_t cut : cuts) {
    flattener.Add(content.substr(at, cut - at), flat);
    at = cut;
  }
  flattener.Add(content.substr(at), flat);
  flattener.Finish(flat);
  return flat;
}

TEST(AttributeFlattener, EveryCutGivesTheWholeFilesText) {
  std::vector<std::string> contents = {
      "ab\x81\r\ncd", "ab\x81\ncd\r\n", "\x83\x81\r\ncd", "\x81\r\r\n\x81\n\r\x81",
      std::string("a\x81\r\0\x81\r", 6), "border=1 \r\nwidth=\"100%\"\n", "\x81\x81\x81\n\r\n"};
  // Every text of up to six bytes from the ones that matter.
  const std::string kBytes = {'a', '\r', '\n', '\x81', '\0'};
  for (std::size_t length = 0, count = 1; length <= 6; ++length, count *= kBytes.size())
    for (std::size_t n = 0; n < count; ++n) {
      std::string text;
      for (std::size_t rest = n, i = 0; i < length; ++i, rest /= kBytes.size())
        text += kBytes[rest % kBytes.size()];
      contents.push_back(text);
    }
  for (const LeadBytes& lead : {kSingleByte, kCp932, LeadBytes{{0x0A, 0x0D}}, LeadBytes{{0x00, 0xFF}}})
    for (const std::string& content : contents) {
      const std::string whole = FlattenAttributeText(content, lead);
      ASSERT_EQ(whole, model::FlattenAttributeText(content, lead)) << testing::PrintToString(content);
      for (std::size_t a = 0; a <= content.size(); ++a)
        for (std::size_t b = a; b <= content.size(); ++b)
          ASSERT_EQ(FlattenInPieces(content, lead, {a, b}), whole)
              << testing::PrintToString(content) << " cut at " << a << " and " << b;
    }
}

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
  } catch (const Failure& failure) {
    EXPECT_STREQ(failure.ClassName(), "EFOpenError");
    EXPECT_EQ(failure.Message(), Filled<char16_t>(TextOf(Text::kFileOpen), {kIni}));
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
    } catch (const Failure& failure) {
      EXPECT_STREQ(failure.ClassName(), "EReadError");
      EXPECT_EQ(failure.Message(), Filled<char16_t>(TextOf(Text::kFileRead), {kIni}));
    }
    EXPECT_EQ(fresh.Problems(), std::vector<std::string>{}) << call;
  }
}

TEST_F(LoadTableAttributesTest, FileOfTwoGibibytesIsRefusedAsOutOfMemory) {
  system.files[kIni] = {.content = "x", .size = 0x80000000u};
  EXPECT_THROW(Load(), std::bad_alloc);  // no out-of-memory failure prepared here
  ExpectNothingHeld();
}

}  // namespace
}  // namespace brisvol::test
