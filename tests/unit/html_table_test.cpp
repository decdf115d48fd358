/*
 * Checks the HTML table built from cells separated by TAB and CRLF, and the size computed for it,
 * against tables written out by hand and against a literal model. The fixed cases go through
 * builder and model alike, which ties the model to the written tables and lets it judge random
 * texts. The row emitter is also run directly, at several block widths and with its input cut into
 * pieces, and must give the same bytes. Running through all of it is the lead-byte rule: a
 * separator or markup character that is the second byte of a double-byte character is content.
 */
#include "table/html_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "model/in_pieces.h"
#include "model/literal_model.h"
#include "table/row_emitter.h"

namespace brisvol {
namespace {

using test::BuildInPieces;
using test::kAllOptions;
using test::kBlockSizes;

// Holds no lead bytes, so no separator can be taken for the second byte of a character.
const LeadBytes kSingleByte;
// The result is dereferenced at start-up, so the number given here has to be a code page that
// OfKnownCodePage knows.
const LeadBytes kCp932 = *LeadBytes::OfKnownCodePage(932);

// The attributes go between "<table " and ">" as they are, so empty attributes still leave the
// space: "<table >".
struct TableCase {
  const char* name;
  std::string attributes;
  std::string cells;
  std::string table;
};

void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

}  // namespace

// This stands outside the unnamed namespace so that GoogleTest's argument-dependent lookup finds
// it beside TableSize. The other PrintTo functions sit in the unnamed namespace with their own
// types for the same reason.
void PrintTo(const TableSize& size, std::ostream* os) {
  *os << "{" << size.bytes << " bytes, " << size.rows << " rows, " << size.cells << " cells}";
}

namespace {

// The table of cases the table text is defined by (the browser test reads it too).
const TableCase kCases[] = {
#include "table_cases.inc"
};

class TableCases : public testing::TestWithParam<TableCase> {};

TEST_P(TableCases, BuilderAndLiteralModelGiveTheDefinedTable) {
  const TableCase& c = GetParam();
  EXPECT_EQ(BuildHtmlTable(c.attributes, c.cells, kSingleByte), c.table);
  EXPECT_EQ(model::BuildHtmlTable(c.attributes, c.cells, kSingleByte), c.table);
  // Well-formed single-byte text reads the same under a double-byte code page.
  EXPECT_EQ(BuildHtmlTable(c.attributes, c.cells, kCp932), c.table);
  // The model takes the size from the finished, hand-written table, so HtmlTableSize is held to
  // real text. One expected size serves both lead-byte sets because both give the same table.
  const TableSize size = model::SizeOf(c.table, c.cells, kSingleByte);
  EXPECT_EQ(HtmlTableSize(c.attributes, c.cells, kSingleByte), size);
  EXPECT_EQ(HtmlTableSize(c.attributes, c.cells, kCp932), size);
}

INSTANTIATE_TEST_SUITE_P(Table, TableCases, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One text with two tables: the same bytes split differently depending on whether the lead bytes
// are known.
struct Cp932Case {
  const char* name;
  std::string cells;
  std::string tableUnder932;
  std::string tableSingleByte;
};

void PrintTo(const Cp932Case& c, std::ostream* os) { *os << c.name; }

// In "A\x82\tB" the byte 82 is a lead byte under 932 and takes the TAB as its second byte, which
// leaves one cell; read as single bytes the TAB separates two. In "\x83\x81\tB" the first two
// bytes already form a character, so the TAB separates either way. When adding cases, mind that a
// hex escape swallows every hex digit after it: a byte followed by a digit or a letter from A to F
// needs the literal split.
const Cp932Case kCp932Cases[] = {
    {"LeadByteBeforeTabKeepsIt", "A\x82\tB", "<table >\r\n<tr>\r\n<td>A\x82\tB</td>\r\n</tr>\r\n</table>",
     "<table >\r\n<tr>\r\n<td>A\x82</td><td>B</td>\r\n</tr>\r\n</table>"},
    {"WholeCharacterBeforeTab", "\x83\x81\tB",
     "<table >\r\n<tr>\r\n<td>\x83\x81</td><td>B</td>\r\n</tr>\r\n</table>",
     "<table >\r\n<tr>\r\n<td>\x83\x81</td><td>B</td>\r\n</tr>\r\n</table>"},
    {"LeadByteBeforeCrLfKeepsIt", "A\x82\r\nB",
     "<table >\r\n<tr>\r\n<td>A\x82\r\nB</td>\r\n</tr>\r\n</table>",
     "<table >\r\n<tr>\r\n<td>A\x82</td>\r\n</tr>\r\n<tr>\r\n<td>B</td>\r\n</tr>\r\n</table>"},
    {"SecondByte5CIsContent", "\x95\x5C\t\x95\x5C",
     "<table >\r\n<tr>\r\n<td>\x95\x5C</td><td>\x95\x5C</td>\r\n</tr>\r\n</table>",
     "<table >\r\n<tr>\r\n<td>\x95\x5C</td><td>\x95\x5C</td>\r\n</tr>\r\n</table>"},
    {"LoneLeadByteAtTheEnd", "a\tb\x81", "<table >\r\n<tr>\r\n<td>a</td><td>b\x81</td>\r\n</tr>\r\n</table>",
     "<table >\r\n<tr>\r\n<td>a</td><td>b\x81</td>\r\n</tr>\r\n</table>"},
};

class Cp932Cases : public testing::TestWithParam<Cp932Case> {};

TEST_P(Cp932Cases, SecondByteRuleDecidesWhichSeparatorsCount) {
  const Cp932Case& c = GetParam();
  EXPECT_EQ(BuildHtmlTable("", c.cells, kCp932), c.tableUnder932);
  EXPECT_EQ(model::BuildHtmlTable("", c.cells, kCp932), c.tableUnder932);
  EXPECT_EQ(BuildHtmlTable("", c.cells, kSingleByte), c.tableSingleByte);
  EXPECT_EQ(HtmlTableSize("", c.cells, kCp932), model::SizeOf(c.tableUnder932, c.cells, kCp932));
  EXPECT_EQ(HtmlTableSize("", c.cells, kSingleByte), model::SizeOf(c.tableSingleByte, c.cells, kSingleByte));
}

INSTANTIATE_TEST_SUITE_P(Table, Cp932Cases, testing::ValuesIn(kCp932Cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct OptionCase {
  const char* name;
  CellOptions options;
  // Picks the lead-byte set for the case: code page 932 when true, no lead bytes when false.
  bool cp932;
  std::string attributes;
  std::string cells;
  std::string table;
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

// The header option writes th instead of td for the first row that is not empty. The escape option
// replaces &, <, > and " in cells, but not in the attributes.
constexpr CellOptions kHeader{.header = true};
constexpr CellOptions kEscape{.escape = true};
constexpr CellOptions kBoth{.header = true, .escape = true};

// Empty rows are dropped before the header is chosen, so "\r\n\r\nh\r\n\r\nd\r\n" gives h as the
// header and d as data. In EscapeKeepsASecondByte only one character is escaped: the < after
// "\x83\x81", a complete character. The other <, &, " and > each follow a lone 82 and are its
// second byte, and escaping them would break the character apart.
const OptionCase kOptionCases[] = {
    {"HeaderThenDataRows", kHeader, false, "", "a\tb\r\nc\td",
     "<table >\r\n<tr>\r\n<th>a</th><th>b</th>\r\n</tr>\r\n<tr>\r\n<td>c</td><td>d</td>\r\n</tr>\r\n</table>"},
    {"HeaderIsTheFirstNonEmptyRow", kHeader, false, "", "\r\n\r\nh\r\n\r\nd\r\n",
     "<table >\r\n<tr>\r\n<th>h</th>\r\n</tr>\r\n<tr>\r\n<td>d</td>\r\n</tr>\r\n</table>"},
    {"HeaderOnly", kHeader, false, "border=1", "h1\th2\r\n",
     "<table border=1>\r\n<tr>\r\n<th>h1</th><th>h2</th>\r\n</tr>\r\n</table>"},
    {"HeaderOfNoRows", kHeader, false, "", "\r\n", "<table >\r\n</table>"},
    {"HeaderOfOneTabAndALoneCr", kHeader, false, "", "\t\r\nx\r",
     "<table >\r\n<tr>\r\n<th></th><th></th>\r\n</tr>\r\n<tr>\r\n<td>x\r</td>\r\n</tr>\r\n</table>"},
    {"HeaderRowHoldsACrLfAfterALeadByte", kHeader, true, "", "A\x82\r\nB\r\nC",
     "<table >\r\n<tr>\r\n<th>A\x82\r\nB</th>\r\n</tr>\r\n<tr>\r\n<td>C</td>\r\n</tr>\r\n</table>"},
    {"EscapeMarkupAndQuotes", kEscape, false, "", "x<y>&z\t\"q\"",
     "<table >\r\n<tr>\r\n<td>x&lt;y&gt;&amp;z</td><td>&quot;q&quot;</td>\r\n</tr>\r\n</table>"},
    {"EscapeEscapesEntitiesAgain", kEscape, false, "", "&amp;\t&lt;",
     "<table >\r\n<tr>\r\n<td>&amp;amp;</td><td>&amp;lt;</td>\r\n</tr>\r\n</table>"},
    {"EscapeLeavesTheAttributes", kEscape, false, "class=\"a&b\" <x>", "\"",
     "<table class=\"a&b\" <x>>\r\n<tr>\r\n<td>&quot;</td>\r\n</tr>\r\n</table>"},
    {"EscapeKeepsASecondByte", kEscape, true, "", "A\x82<B\x83\x81<\x82&\x82\"\x82>",
     "<table >\r\n<tr>\r\n<td>A\x82<B\x83\x81&lt;\x82&\x82\"\x82></td>\r\n</tr>\r\n</table>"},
    {"HeaderAndEscape", kBoth, false, "", "<h>\t\"\r\n&",
     "<table >\r\n<tr>\r\n<th>&lt;h&gt;</th><th>&quot;</th>\r\n</tr>\r\n<tr>\r\n<td>&amp;</td>\r\n</tr>\r\n"
     "</table>"},
};

class OptionCases : public testing::TestWithParam<OptionCase> {};

TEST_P(OptionCases, BuilderAndLiteralModelGiveTheTableWithTheOptions) {
  const OptionCase& c = GetParam();
  const LeadBytes& lead = c.cp932 ? kCp932 : kSingleByte;
  EXPECT_EQ(BuildHtmlTable(c.attributes, c.cells, lead, c.options), c.table);
  EXPECT_EQ(model::BuildHtmlTable(c.attributes, c.cells, lead, c.options), c.table);
  EXPECT_EQ(HtmlTableSize(c.attributes, c.cells, lead, c.options), model::SizeOf(c.table, c.cells, lead));
}

INSTANTIATE_TEST_SUITE_P(Table, OptionCases, testing::ValuesIn(kOptionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The literal model's replacement, on which the oracle stands.
TEST(ModelReplaceAll, ReplacementIsNeverSearchedAgainAndMatchesDoNotOverlap) {
  // The first "aa" becomes "a" and the search goes on behind it, where one "a" is left; the "aa"
  // this forms is not replaced again. The next line needs the same rule to end at all, since its
  // replacement contains the text searched for.
  EXPECT_EQ(model::ReplaceAll("aaa", "aa", "a", kSingleByte), "aa");
  EXPECT_EQ(model::ReplaceAll("abab", "ab", "abab", kSingleByte), "abababab");
  EXPECT_EQ(model::ReplaceAll("", "x", "y", kSingleByte), "");
  EXPECT_EQ(model::ReplaceAll("xAx", "x", "", kSingleByte), "A");
}

TEST(ModelReplaceAll, CountsLeadBytesOnlyBackToTheEndOfTheLastReplacement) {
  // The first TAB is replaced; the lead-byte run before the second one is the
  // one byte after it, so it is skipped. Counted from the text's start, the
  // run would be the same, but after "\x81\t" the remainder starts afresh.
  EXPECT_EQ(model::ReplaceAll("\t\x81\t", "\t", "|", kCp932), "|\x81\t");
  // The two 81 bytes form one character, so the TAB after them is free and is replaced.
  EXPECT_EQ(model::ReplaceAll("\x81\x81\t", "\t", "|", kCp932), "\x81\x81|");
  // A skipped occurrence: the search goes on from the byte after its first.
  EXPECT_EQ(model::ReplaceAll("\x81xx", "xx", "-", LeadBytes{{'x', 'x'}}), "\x81-");
}

// Text made of the pieces that matter to the separators and the empty-row
// text, with lead bytes and bytes that may follow them.
std::string RandomText(std::mt19937& random, std::size_t pieces) {
  // Neighbouring pieces may join into something new: "\r" before "\n" makes a CRLF, and "\x81"
  // before "\t" hides the TAB. The markup pieces put text into the cells that looks like the
  // table's own rows.
  static const char* const kPieces[] = {
      "\t", "\r", "\n", "\r\n", "\r\n\r\n", "a", " ", "\x81", "\x82", "\x95", "\xE0", "\xFC",
      "\x5C", "\x40", "<tr>", "<td>", "</td>", "</tr>", ">", "<", "<tr>\r\n<td></td>\r\n</tr>\r\n",
      "&", "\"", "&amp;"};
  // Both bounds are inclusive, hence the last index and not the count.
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kPieces) - 1);
  std::string text;
  for (std::size_t i = 0; i < pieces; ++i) text += kPieces[pick(random)];
  return text;
}

// The lead-byte sets of the double-byte code pages, and none.
std::vector<LeadBytes> AllLeadSets() {
  std::vector<LeadBytes> sets;
  for (unsigned codePage : {0u, 932u, 936u, 949u, 950u, 1361u}) sets.push_back(*LeadBytes::OfKnownCodePage(codePage));
  return sets;
}

// Whether the lead bytes change the rows of the emitter of `block`'s width:
// where they do not, the table is written without them, so the count must
// find exactly these texts.
bool LeadBytesChangeTheRows(std::string_view cells, const LeadBytes& lead, unsigned block, CellOptions options) {
  // Whole outputs are compared, so a lead byte that is present but alters nothing counts as no
  // change. The + 1 passes the text as one piece and keeps the piece size above zero when the
  // cells are empty.
  return BuildInPieces("", cells, lead, cells.size() + 1, block, options) !=
         BuildInPieces("", cells, kSingleByte, cells.size() + 1, block, options);
}

TEST(RowEmitter, LeadBytesMatterWhereAStopIsTheSecondByteOfACharacter) {
  // What counts is whether the run of lead bytes before a stop is odd. One 81 takes the TAB, two
  // leave it free, and 200 leave it free as well. A lone CR separates nothing, and < is a stop
  // only when escaping, so a lead byte before them changes nothing. With "a" and 31 lead bytes the
  // odd run fills bytes 1 to 31 and the TAB opens the next block of 32, so the parity has to be
  // carried across.
  const struct {
    const char* name;
    std::string cells;
    CellOptions options;
    bool matter;
  } kTexts[] = {
      {"tab_after_a_lead_byte", "a\x81\tb", {}, true},
      {"tab_after_a_character", "a\x81\x81\tb", {}, false},
      {"crlf_after_a_lead_byte", "a\x81\r\nb", {}, true},
      {"lone_cr_after_a_lead_byte", "a\x81\rb", {}, false},
      {"cr_ending_the_text_after_a_lead_byte", "a\x81\r", {}, false},
      {"lt_after_a_lead_byte_escaped", "a\x81<", {.escape = true}, true},
      {"lt_after_a_lead_byte_not_escaped", "a\x81<", {}, false},
      {"ascii", "a\tb\r\nc", {.header = true, .escape = true}, false},
      {"tab_after_a_lead_byte_in_the_last_bytes", std::string(200, 'a') + "\x81\x81\x81\t", {}, true},
      {"tab_after_a_lead_byte_in_a_block", "a\x81\x81\x81\t" + std::string(200, 'a'), {}, true},
      {"tab_after_a_character_across_blocks", std::string(200, '\x81') + "\t" + std::string(200, 'a'), {}, false},
      // An odd run that ends with a block, before a block of ASCII.
      {"tab_after_a_lead_byte_after_32", "a" + std::string(31, '\x81') + "\t" + std::string(200, 'a'), {}, true},
      {"tab_after_a_lead_byte_after_64", "a" + std::string(63, '\x81') + "\t" + std::string(200, 'a'), {}, true},
  };
  for (unsigned block : kBlockSizes)
    for (const auto& text : kTexts) {
      EXPECT_EQ(test::LeadsMatter(text.cells, kCp932, block, text.options), text.matter)
          << text.name << ", blocks of " << block;
      // The expected value is checked against the tables themselves too, so a wrong entry in
      // kTexts cannot pass merely by agreeing with LeadsMatter.
      EXPECT_EQ(LeadBytesChangeTheRows(text.cells, kCp932, block, text.options), text.matter)
          << text.name << ", blocks of " << block;
      EXPECT_FALSE(test::LeadsMatter(text.cells, kSingleByte, block, text.options)) << text.name;
    }
}

TEST(BuildHtmlTable, AgreesWithTheLiteralModelOnRandomTexts) {
  const std::vector<LeadBytes> leadSets = AllLeadSets();
  // The fixed seed repeats the same texts on each run with the same standard library, so a
  // reported round can be run again.
  std::mt19937 random(20261218);
  std::uniform_int_distribution<std::size_t> length(0, 40);
  for (int round = 0; round < 20000; ++round) {
    const LeadBytes& lead = leadSets[round % leadSets.size()];
    // The division moves to the next options only after a full turn of the six lead-byte sets, so
    // that each set meets each of the options. Round 13, for example, takes set 1 and option index
    // 2, modulo the number of options.
    const CellOptions options = kAllOptions[round / leadSets.size() % std::size(kAllOptions)];
    std::string attributes = RandomText(random, length(random) / 8);
    // BuildHtmlTable throws for an LF in the attributes, so it is taken out here; a CR is accepted
    // and stays.
    std::erase(attributes, '\n');
    std::string cells = RandomText(random, length(random));
    const std::string expected = model::BuildHtmlTable(attributes, cells, lead, options);
    ASSERT_EQ(BuildHtmlTable(attributes, cells, lead, options), expected)
        << "round " << round << ", cells " << testing::PrintToString(cells) << ", attributes "
        << testing::PrintToString(attributes);
    ASSERT_EQ(HtmlTableSize(attributes, cells, lead, options), model::SizeOf(expected, cells, lead))
        << "round " << round << ", cells " << testing::PrintToString(cells);
    // The emitter of each block width on the whole text, as BuildHtmlTable
    // uses it, and its count.
    for (unsigned block : kBlockSizes) {
      ASSERT_EQ(BuildInPieces(attributes, cells, lead, cells.size() + 1, block, options), expected)
          << "round " << round << ", blocks of " << block;
      // Two ways of counting the same text have to agree at each block width.
      ASSERT_EQ(test::CountRest(cells, lead, block, options), test::CountWhole(cells, lead, block, options))
          << "round " << round << ", blocks of " << block << ", cells " << testing::PrintToString(cells);
      ASSERT_EQ(test::LeadsMatter(cells, lead, block, options), LeadBytesChangeTheRows(cells, lead, block, options))
          << "round " << round << ", blocks of " << block << ", cells " << testing::PrintToString(cells);
    }
  }
}

TEST(RowEmitter, EveryPieceSizeGivesTheDefinedTables) {
  for (unsigned block : kBlockSizes) {
    for (const TableCase& c : kCases) {
      // Trying each piece size puts a cut at every place in the text, including between a CR and
      // its LF.
      for (std::size_t piece = 1; piece <= c.cells.size(); ++piece)
        EXPECT_EQ(BuildInPieces(c.attributes, c.cells, kCp932, piece, block), c.table)
            << c.name << ", pieces of " << piece << ", blocks of " << block;
    }
    for (const Cp932Case& c : kCp932Cases) {
      // Cut into pieces of 2, "A\x82\tB" ends its first piece with the lead byte. The emitter has
      // to remember it, or the TAB that opens the second piece would start a new cell.
      for (std::size_t piece = 1; piece <= c.cells.size(); ++piece)
        EXPECT_EQ(BuildInPieces("", c.cells, kCp932, piece, block), c.tableUnder932)
            << c.name << ", pieces of " << piece << ", blocks of " << block;
    }
    for (const OptionCase& c : kOptionCases) {
      for (std::size_t piece = 1; piece <= c.cells.size(); ++piece)
        EXPECT_EQ(BuildInPieces(c.attributes, c.cells, c.cp932 ? kCp932 : kSingleByte, piece, block, c.options),
                  c.table)
            << c.name << ", pieces of " << piece << ", blocks of " << block;
    }
  }
}

TEST(RowEmitter, EveryPieceSizeAgreesWithTheLiteralModelOnRandomTexts) {
  const std::vector<LeadBytes> leadSets = AllLeadSets();
  std::mt19937 random(8);
  std::uniform_int_distribution<std::size_t> length(0, 60);
  for (int round = 0; round < 1200; ++round) {
    const LeadBytes& lead = leadSets[round % leadSets.size()];
    const CellOptions options = kAllOptions[round / leadSets.size() % std::size(kAllOptions)];
    const std::string cells = RandomText(random, length(random));
    const std::string expected = model::BuildHtmlTable("b", cells, lead, options);
    for (unsigned block : kBlockSizes) {
      // Going one past the length gives empty cells a round as well, with a piece size of 1.
      for (std::size_t piece = 1; piece <= cells.size() + 1; ++piece)
        ASSERT_EQ(BuildInPieces("b", cells, lead, piece, block, options), expected)
            << "round " << round << ", pieces of " << piece << ", blocks of " << block << ", cells "
            << testing::PrintToString(cells);
    }
  }
}

TEST(RowEmitter, LongRunsAcrossBlocksAndPieces) {
  // Lead-byte runs and cells around and beyond the scan's blocks (16-byte
  // loads, 32- and 64-byte masks), with the separators, the characters to
  // escape and the header row's end at many offsets of a block.
  const std::vector<LeadBytes> leadSets = AllLeadSets();
  std::vector<std::size_t> runs;
  // These lengths lie on both sides of 16 and 32, and the next line adds those around 64 and 128,
  // each with odd and even runs.
  for (std::size_t run = 13; run <= 35; ++run) runs.push_back(run);
  for (std::size_t run : {63, 64, 65, 127, 128, 129}) runs.push_back(run);
  for (std::size_t run : runs) {
    for (const char* stop : {"\t", "\r\n", "\r", "x", "<"}) {
      std::string cells = std::string(run, '\x81') + stop + std::string(run, 'a') + stop + "\x81";
      // Doubling joins the 81 at the end of the first copy to the run that opens the second,
      // making it one longer. With a run of 16 the first TAB follows 16 lead bytes and separates,
      // while the one in the second copy follows 17 and is content, so one text covers both
      // parities wherever 81 is a lead byte.
      cells += cells;
      for (const LeadBytes& lead : leadSets) {
        for (const CellOptions& options : kAllOptions) {
          const std::string expected = model::BuildHtmlTable("", cells, lead, options);
          ASSERT_EQ(BuildHtmlTable("", cells, lead, options), expected) << run << " " << testing::PrintToString(stop);
          for (unsigned block : kBlockSizes) {
            ASSERT_EQ(test::CountRest(cells, lead, block, options), test::CountWhole(cells, lead, block, options))
                << run << " " << testing::PrintToString(stop) << ", blocks of " << block;
            ASSERT_EQ(test::LeadsMatter(cells, lead, block, options),
                      LeadBytesChangeTheRows(cells, lead, block, options))
                << run << " " << testing::PrintToString(stop) << ", blocks of " << block;
            for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{16}, std::size_t{17},
                                      std::size_t{31}, std::size_t{33}, std::size_t{65}, cells.size()})
              ASSERT_EQ(BuildInPieces("", cells, lead, piece, block, options), expected)
                  << run << ", pieces of " << piece << ", blocks of " << block;
          }
        }
      }
    }
  }
}

// The ranges mark the limit for lead bytes: one starting at 0x7F is refused and one starting at
// 0x80 is accepted. RowEmitter makes its own check, as it can be used without BuildHtmlTable.
TEST(BuildHtmlTable, RefusesWhatTheProgramNeverGivesIt) {
  EXPECT_THROW(BuildHtmlTable("a\nb", "x", kSingleByte), std::invalid_argument);
  EXPECT_THROW(BuildHtmlTable("", "x", LeadBytes{{0x7F, 0x81}}), std::invalid_argument);
  EXPECT_THROW(RowEmitter(LeadBytes{{'\t', '\t'}}), std::invalid_argument);
  EXPECT_NO_THROW(BuildHtmlTable("a\rb", "x", LeadBytes{{0x80, 0xFF}}));
}

TEST(ExpandLoneLf, EveryLfNotAfterACrBecomesCrLfAcrossPieces) {
  const struct {
    std::string in, out;
  } kLines[] = {
      {"a\tb\nc\n", "a\tb\r\nc\r\n"}, {"a\r\nb", "a\r\nb"},   {"\n\n", "\r\n\r\n"},
      {"a\rb\n", "a\rb\r\n"},        {"\r\r\n\n", "\r\r\n\r\n"}, {"", ""},
  };
  for (const auto& line : kLines) {
    // The lower bound of 1 lets the empty line be tested once; the loop inside then does not run
    // and the output stays empty.
    for (std::size_t piece = 1; piece <= std::max<std::size_t>(line.in.size(), 1); ++piece) {
      // Carries over whether the last piece ended in a CR, and so must live across the calls for
      // one text and start afresh for the next. With "a\r\nb" in pieces of 2, the LF opens the
      // second piece and stays as it is only because of this flag.
      bool afterCr = false;
      std::string out;
      for (std::size_t at = 0; at < line.in.size(); at += piece) {
        std::string_view part = std::string_view(line.in).substr(at, piece);
        // Twice the size is the worst case, a piece of nothing but lone LFs: "\n\n" becomes four
        // bytes.
        std::vector<char> buffer(2 * part.size());
        out.append(buffer.data(), ExpandLoneLf(part, afterCr, buffer.data()));
      }
      EXPECT_EQ(out, line.out) << testing::PrintToString(line.in) << ", pieces of " << piece;
    }
  }
}

TEST(BuildHtmlTable, EveryByteValueAgreesWithTheLiteralModel) {
  std::string all;
  for (int value = 0; value < 256; ++value) all += static_cast<char>(value);
  // The three orders give the bytes different neighbours; in the doubled text, for instance, 0xFF
  // is followed by 0x00. In none of them does an LF directly follow a CR, so the TABs are the only
  // separators at work here.
  for (const std::string& cells : {all, all + all, std::string(all.rbegin(), all.rend())}) {
    for (const LeadBytes& lead : AllLeadSets()) {
      const std::string expected = model::BuildHtmlTable("", cells, lead);
      EXPECT_EQ(BuildHtmlTable("", cells, lead), expected);
      for (unsigned block : kBlockSizes) {
        EXPECT_EQ(BuildInPieces("", cells, lead, cells.size(), block), expected) << "blocks of " << block;
        for (const CellOptions& options : kAllOptions) {
          EXPECT_EQ(test::CountWhole(cells, lead, block, options), test::CountRest(cells, lead, block, options))
              << "blocks of " << block;
          EXPECT_EQ(test::LeadsMatter(cells, lead, block, options), LeadBytesChangeTheRows(cells, lead, block, options))
              << "blocks of " << block;
        }
      }
    }
  }
}

TEST(BuildHtmlTable, LargeDegenerateInputsStayExact) {
  const std::string tabs(10'000'000, '\t');
  std::string table = BuildHtmlTable("", tabs, kSingleByte);
  // The terms are "<table ", ">\r\n", the row and first cell opening, "</td><td>" for each TAB,
  // the cell and row closing, and "</table>". The fixed parts make 42 bytes, so ten million TABs
  // give 90,000,042.
  EXPECT_EQ(table.size(), 7 + 3 + 10 + 9 * tabs.size() + 14 + 8);

  std::string blank;
  for (int i = 0; i < 500'000; ++i) blank += "\r\n";
  // Half a million empty rows leave no trace in the table.
  EXPECT_EQ(BuildHtmlTable("", blank, kSingleByte), "<table >\r\n</table>");

  // The odd length is the point: 500,000 pairs leave one lead byte over, which takes the TAB, so
  // everything stays in one cell. With an even length the TAB would separate.
  const std::string leads(1'000'001, '\x81');
  EXPECT_EQ(BuildHtmlTable("", leads + "\tx", kCp932),
            "<table >\r\n<tr>\r\n<td>" + leads + "\tx</td>\r\n</tr>\r\n</table>");
}

}  // namespace
}  // namespace brisvol
