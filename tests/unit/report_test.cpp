#include "run/report.h"

#include <gtest/gtest.h>

namespace brisvol {
namespace {

const std::u16string kFormat = u"%s がモジュール %s の %p で発生しました。";

std::u16string Compose(std::u16string_view message, std::string_view className = "Exception",
                       std::size_t capacity = 1024) {
  std::vector<char16_t> out(capacity + 8, u'#');
  std::size_t length =
      ComposeReport(kFormat, {className, u"brisvol.exe", 0x1A2B, message}, out.data(), capacity);
  EXPECT_EQ(out[length], u'\0');
  EXPECT_EQ(out[capacity], u'#') << "written past the buffer";
  return std::u16string(out.data(), length);
}

TEST(ComposeReport, FillsTheFormatAndAddsThePeriodPiece) {
  EXPECT_EQ(Compose(u"クリップボードを開くことができません"),
            u"Exception がモジュール brisvol.exe の 00001A2B で発生しました。\r\n"
            u"クリップボードを開くことができません.\r\n");
}

TEST(ComposeReport, MessageEndingInAPeriodGetsNoSecondOneAndEmptyGetsNone) {
  EXPECT_EQ(Compose(u"done."), u"Exception がモジュール brisvol.exe の 00001A2B で発生しました。\r\ndone.\r\n");
  EXPECT_EQ(Compose(u""), u"Exception がモジュール brisvol.exe の 00001A2B で発生しました。\r\n\r\n");
}

TEST(ComposeReport, LongPiecesAreCutAtTheBufferNeverPastIt) {
  std::u16string report = Compose(std::u16string(5000, u'm'), std::string(255, 'E'));
  EXPECT_EQ(report.size(), 1023u);
  EXPECT_EQ(report.substr(0, 255), std::u16string(255, u'E'));
  EXPECT_EQ(Compose(u"x", "Exception", 1), u"");
  EXPECT_EQ(Compose(u"x", "Exception", 4), u"Exc");
}

}  // namespace
}  // namespace brisvol
