/*
 * Composes failure reports into a marked buffer and compares them with expectations filled
 * separately from the same format, so rewording the format changes both sides together.
 */
#include "run/report.h"

#include <gtest/gtest.h>

#include "report_texts.h"

namespace brisvol::test {
namespace {

const std::u16string_view kFormat = TextOf(Text::kReportFormat);

// The format's line of a report of `className` at 00001A2B in brisvol.exe.
std::u16string FirstLine(std::u16string_view className = u"Exception") {
  // The address is spelled out as eight digits because the expectation must not depend on the
  // number formatting under test.
  return Filled<char16_t>(kFormat, {className, u"brisvol.exe", u"00001A2B"}) + u"\r\n";
}

std::u16string Compose(std::u16string_view message, std::string_view className = "Exception",
                       std::size_t capacity = 1024) {
  // The eight spare units keep the check at index `capacity` inside the vector, where an overrun
  // by one would replace the '#'.
  std::vector<char16_t> out(capacity + 8, u'#');
  std::size_t length =
      ComposeReport(kFormat, {className, u"brisvol.exe", 0x1A2B, message}, out.data(), capacity);
  EXPECT_EQ(out[length], u'\0');
  EXPECT_EQ(out[capacity], u'#') << "written past the buffer";
  return std::u16string(out.data(), length);
}

TEST(ComposeReport, FillsTheFormatAndAddsThePeriodPiece) {
  EXPECT_EQ(Compose(TextOf(Text::kClipboardOpen)),
            FirstLine() + std::u16string(TextOf(Text::kClipboardOpen)) + u".\r\n");
  EXPECT_EQ(Compose(u"x", "EFOpenError"), FirstLine(u"EFOpenError") + u"x.\r\n");
}

TEST(ComposeReport, MessageEndingInAPeriodGetsNoSecondOneAndEmptyGetsNone) {
  EXPECT_EQ(Compose(u"done."), FirstLine() + u"done.\r\n");
  EXPECT_EQ(Compose(u""), FirstLine() + u"\r\n");
}

TEST(ComposeReport, LongPiecesAreCutAtTheBufferNeverPastIt) {
  std::u16string report = Compose(std::u16string(5000, u'm'), std::string(255, 'E'));
  // 1024 units hold 1023 characters and the terminator; the class name comes first, so the cut
  // falls after it.
  EXPECT_EQ(report.size(), 1023u);
  EXPECT_EQ(report.substr(0, 255), std::u16string(255, u'E'));
  // A capacity of 1 leaves room for the terminator alone.
  EXPECT_EQ(Compose(u"x", "Exception", 1), u"");
  EXPECT_EQ(Compose(u"x", "Exception", 4), u"Exc");
}

}  // namespace
}  // namespace brisvol::test
