// The web page's table over the conversion: how it reads rows, what it counts.
#include "web/page_table.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "model/in_pieces.h"
#include "model/literal_model.h"
#include "table/attribute_text.h"

namespace brisvol::web {
namespace {

// Compares the page's table with the one a reference model builds from the same cells, and its
// size with counts taken from the expected text. Where the page reads rows differently from the
// model, the test first rewrites the cells to CR LF rows or cuts them at the NUL, then hands them
// to the model. The same kUtf8 lead bytes go to every model call.
const LeadBytes kUtf8;

// The search resumes one character after each hit, so overlapping matches would count too; "<tr>"
// and "<td>" cannot overlap themselves.
std::uint64_t Occurrences(const std::string& text, const std::string& what) {
  std::uint64_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// The table is `expected`, and its rows and cells are counted as its <tr>
// and <td>.
void ExpectTable(const PageTable& table, const std::string& expected, const std::string& cells) {
  EXPECT_EQ(table.text, expected) << testing::PrintToString(cells);
  EXPECT_EQ(table.size.bytes, expected.size()) << testing::PrintToString(cells);
  // Counting tags works only while no cell text contains them and no header row turns <td> into
  // <th>.
  EXPECT_EQ(table.size.rows, Occurrences(expected, "<tr>")) << testing::PrintToString(cells);
  EXPECT_EQ(table.size.cells, Occurrences(expected, "<td>")) << testing::PrintToString(cells);
}

// Cell texts without markup, so that the table's <tr> and <td> are its rows and cells.
const char* const kTexts[] = {"", "\r\n", "\r\n\r\n", "a", "a\tb\r\nc\td", "a\tb\r\nc\td\r\n\r\n",
                              "\r\na", "a\r\n\r\nb", "a\r\n\t\r\nb", "\t", "\t\t\r\n\t\r\n", " \r\n",
                              "a\rb\nc", "a\r", "a\r\r\nb\r\n\nc", "\n", "a\n\nb\n\t\n", "x\ny\r",
                              "山田\t①\r\n€\t😀"};

TEST(PageTable, CrLfRowsAreBrisvolExeTablesAndCountedAsSuch) {
  for (std::string cells : kTexts) {
    PageTable table = MakePageTable("border=1", cells, Rows::kCrLf);
    const std::string expected = model::BuildHtmlTable("border=1", cells, kUtf8);
    ExpectTable(table, expected, cells);
  }
}

TEST(PageTable, PastedTextWithoutCrEndsRowsInLfAndWithOneCrInCrLf) {
  for (std::string cells : kTexts) {
    const bool noCr = cells.find('\r') == std::string::npos;
    // A single CR anywhere switches the rewriting off. "a\n\nb\n\t\n" has none, so each LF becomes
    // CR LF; "x\ny\r" has one and goes to the model unchanged.
    const std::string rows = noCr ? model::ReplaceAll(cells, "\n", "\r\n", kUtf8) : cells;
    PageTable table = MakePageTable("", cells, Rows::kPasted);
    const std::string expected = model::BuildHtmlTable("", rows, kUtf8);
    ExpectTable(table, expected, cells);
  }
}

TEST(PageTable, TextEndsAtItsFirstNulAndOnlyWhatComesBeforeIsCounted) {
  using namespace std::string_literals;
  // The s suffix keeps the embedded NULs; a plain literal converted to a string would stop at the
  // first one.
  const struct {
    std::string cells;
    std::string before;
  } kCases[] = {
      {"a\0b\tc\r\nd\te\r\n"s, "a"},
      {"a\tb\r\nc\0\td\r\ne"s, "a\tb\r\nc"},
      {"\0a\tb"s, ""},
      {"a\tb\0"s, "a\tb"},
      {"a\nb\0\r\nc"s, "a\nb"},  // the CR after the NUL does not count: the rows end in LF
  };
  for (const auto& c : kCases) {
    for (Rows rows : {Rows::kCrLf, Rows::kPasted}) {
      // The row ending is chosen from the text before the NUL. For "a\nb\0\r\nc" the pasted
      // reading expects "a\r\nb", while the CR LF reading leaves "a\nb" as it is.
      const std::string read = rows == Rows::kPasted && c.before.find('\r') == std::string::npos
                                   ? model::ReplaceAll(c.before, "\n", "\r\n", kUtf8)
                                   : c.before;
      ExpectTable(MakePageTable("", c.cells, rows), model::BuildHtmlTable("", read, kUtf8), c.cells);
    }
  }
}

TEST(PageTable, CellOptionsReachTheTable) {
  const std::string cells = "<a>\tb\nc&\n";
  const std::string rows = "<a>\tb\r\nc&\r\n";
  for (const CellOptions& options : test::kAllOptions) {
    PageTable table = MakePageTable("", cells, Rows::kPasted, options);
    EXPECT_EQ(table.text, model::BuildHtmlTable("", rows, kUtf8, options));
    // The model's own count is used here because some options produce <th> cells, which
    // ExpectTable would not count.
    EXPECT_EQ(table.size, model::SizeOf(table.text, rows, kUtf8));
  }
  // A table written out by hand, so that an error shared with the model would still show. Only the
  // first row gets <th>, escaping reaches both rows, and the final LF adds no third row.
  EXPECT_EQ(MakePageTable("", cells, Rows::kPasted, {.header = true, .escape = true}).text,
            "<table >\r\n<tr>\r\n<th>&lt;a&gt;</th><th>b</th>\r\n</tr>\r\n<tr>\r\n<td>c&amp;</td>\r\n</tr>\r\n"
            "</table>");
}

TEST(PageTable, AttributesAreFlattenedAsTheIniFile) {
  const char kRaw[] = "border=1 \r\nclass=\"t\"\rid=x\n\0rest";
  // Subtracting 1 drops the literal's own terminator but keeps the NUL before "rest", which the
  // flattening must stop at.
  const std::string raw(kRaw, sizeof kRaw - 1);
  EXPECT_EQ(MakePageTable(raw, "a", Rows::kCrLf).text,
            "<table " + FlattenAttributeText(raw, kUtf8) + ">\r\n<tr>\r\n<td>a</td>\r\n</tr>\r\n</table>");
  // Pins the flattened text itself, since the check above uses the same function on its expected
  // side. Line breaks are removed, not replaced by spaces: the space after border=1 was in the
  // input, while class="t" and id=x run together.
  EXPECT_EQ(FlattenAttributeText(raw, kUtf8), "border=1 class=\"t\"id=x");
}

}  // namespace
}  // namespace brisvol::web
