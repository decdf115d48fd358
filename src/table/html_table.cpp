#include "table/html_table.h"

#include <bit>
#include <cstring>
#include <stdexcept>

#include "table/replace_all.h"

namespace brisvol {
namespace {

constexpr std::string_view kEmptyRow = "<tr>\r\n<td></td>\r\n</tr>\r\n";

// The table as its definition builds it, one replacement after the other.
// Used only where the one-pass scan below does not apply.
std::string BuildStepByStep(std::string_view attributes, std::string_view cells,
                            const LeadBytes& lead) {
  std::string rows = ReplaceAll(cells, "\t", "</td><td>", lead);
  rows = ReplaceAll(rows, "\r\n", "</td>\r\n</tr>\r\n<tr>\r\n<td>", lead);
  std::string joined;
  joined.append("<table ").append(attributes).append(">\r\n<tr>\r\n<td>").append(rows);
  joined.append("</td>\r\n</tr>\r\n</table>");
  return ReplaceAll(joined, kEmptyRow, "", lead);
}

// The one-pass scan agrees with the replacements whenever no lead byte is an
// ASCII byte (true of every double-byte code page) and the attribute text
// holds no LF (true of every text read from the attribute file): then only
// real row separators can end in the markup ">\r\n", so the empty-row text
// stands exactly where a row is empty, and every lead-byte run before a TAB or
// CR is bounded by a byte that no replacement moves.
bool ScanApplies(std::string_view attributes, const LeadBytes& lead) {
  for (unsigned value = 0; value < 0x80; ++value)
    if (lead.Contains(static_cast<std::uint8_t>(value))) return false;
  return attributes.find('\n') == std::string_view::npos;
}

enum ByteClass : std::uint8_t { kContent, kTab, kCr, kLead };

struct ByteClasses {
  explicit ByteClasses(const LeadBytes& lead) {
    for (unsigned value = 0x80; value < 256; ++value) {
      if (lead.Contains(static_cast<std::uint8_t>(value))) {
        of[value] = kLead;
        anyLead = true;
      }
    }
    of[std::uint8_t{'\t'}] = kTab;
    of[std::uint8_t{'\r'}] = kCr;
  }
  ByteClass of[256] = {};
  bool anyLead = false;
};

static_assert(std::endian::native == std::endian::little, "the word scan reads bytes in order");

// The scans read the text a machine word at a time: 8 bytes on 64-bit
// systems, 4 on 32-bit Windows.
using Word = std::uintptr_t;
constexpr std::size_t kWordBytes = sizeof(Word);
constexpr Word kOnes = ~Word{0} / 0xFF;  // 0x01 in every byte

Word LoadWord(const std::uint8_t* p) {
  Word word;
  std::memcpy(&word, p, kWordBytes);
  return word;
}

// The high bit of every byte of `word` that is zero.
constexpr Word ZeroBytes(Word word) {
  constexpr Word kLow7 = kOnes * 0x7F;
  return ~(((word & kLow7) + kLow7) | word | kLow7);
}

// The high bit of every byte of `word` that may end the current piece of cell
// content: TAB and CR.
Word StopBytes(Word word) {
  return ZeroBytes(word ^ (kOnes * '\t')) | ZeroBytes(word ^ (kOnes * '\r'));
}

// Counts the bytes of the table text.
struct Counter {
  std::uint64_t size = 0;  // wider than size_t on 32-bit Windows, where it may not fit
  void Put(std::string_view text) { size += text.size(); }
  void CopyWord(const std::uint8_t*) {}
  void Keep(std::size_t count) { size += count; }
};

// Writes the table text into a buffer of the counted size. Content is copied
// a word at a time and then kept as far as it goes: a store that reaches
// past the content is overwritten by what follows it, and at least the row's
// closing text always follows content.
struct Writer {
  char* at;
  void Put(std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    at += text.size();
  }
  void CopyWord(const std::uint8_t* from) { std::memcpy(at, from, kWordBytes); }
  void Keep(std::size_t count) { at += count; }
};

// The number of high bits in a word whose bits are all high bits of bytes.
constexpr std::size_t CountHighBits(Word bits) {
  return static_cast<std::size_t>(((bits >> 7) * kOnes) >> (8 * (kWordBytes - 1)));
}

// The size of the table text when no byte is a lead byte, counted without a
// branch per cell: every CR LF is then a row separator and every TAB a cell
// separator, so the size follows from the numbers of TABs, separators and
// empty rows.
std::uint64_t CountWithoutLeadBytes(std::string_view attributes, std::string_view cells) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(cells.data());
  const std::size_t n = cells.size();
  auto separatorAt = [&](std::size_t i) { return i + 1 < n && p[i] == '\r' && p[i + 1] == '\n'; };

  std::uint64_t tabs = 0, separators = 0, adjacent = 0;  // adjacent: a separator right after another
  std::size_t i = 0;
  for (; i + kWordBytes + 3 <= n; i += kWordBytes) {
    Word word = LoadWord(p + i);
    Word here = ZeroBytes(word ^ (kOnes * '\r')) & ZeroBytes(LoadWord(p + i + 1) ^ (kOnes * '\n'));
    Word twoOn =
        ZeroBytes(LoadWord(p + i + 2) ^ (kOnes * '\r')) & ZeroBytes(LoadWord(p + i + 3) ^ (kOnes * '\n'));
    tabs += CountHighBits(ZeroBytes(word ^ (kOnes * '\t')));
    separators += CountHighBits(here);
    adjacent += CountHighBits(here & twoOn);
  }
  for (; i < n; ++i) {
    tabs += p[i] == '\t';
    separators += separatorAt(i);
    adjacent += separatorAt(i) && separatorAt(i + 2);
  }
  const std::uint64_t emptyRows =
      (n == 0) + separatorAt(0) + (n >= 2 && separatorAt(n - 2)) + adjacent;
  const std::uint64_t rows = separators + 1 - emptyRows;
  return 18 + attributes.size() + (n - 2 * separators) + 8 * tabs + 24 * rows;
}

constexpr std::string_view kRowStart = "<tr>\r\n<td>";
constexpr std::string_view kCellSeparator = "</td><td>";
constexpr std::string_view kRowEnd = "</td>\r\n</tr>\r\n";

// One non-empty row's cells from `i` on, when no byte is a lead byte: content
// is copied a word at a time up to the next TAB or CR. Returns where the next
// row begins (or the end of the text).
template <class Out>
std::size_t EmitRowWithoutLeadBytes(const std::uint8_t* p, std::size_t n, std::size_t i, Out& out) {
  for (;;) {
    if (i + kWordBytes <= n) {
      Word stops = StopBytes(LoadWord(p + i));
      out.CopyWord(p + i);
      if (stops == 0) {
        out.Keep(kWordBytes);
        i += kWordBytes;
        continue;
      }
      std::size_t length = static_cast<std::size_t>(std::countr_zero(stops)) / 8;
      out.Keep(length);
      i += length;
    } else {
      std::size_t from = i;
      while (i < n && p[i] != '\t' && p[i] != '\r') ++i;
      out.Put({reinterpret_cast<const char*>(p) + from, i - from});
      if (i == n) break;
    }
    if (p[i] == '\t') {
      out.Put(kCellSeparator);
      ++i;
    } else if (i + 1 < n && p[i + 1] == '\n') {
      out.Put(kRowEnd);
      return i + 2;
    } else {
      out.Put("\r");  // a lone CR is content
      ++i;
    }
  }
  out.Put(kRowEnd);
  return n;
}

// The same with lead bytes: a TAB or CR right after an odd run of lead bytes
// completes a character and is content.
template <class Out>
std::size_t EmitRowWithLeadBytes(const std::uint8_t* p, std::size_t n, std::size_t i,
                                 const ByteClasses& classes, Out& out) {
  std::size_t cell = i;  // start of the content not yet put out
  auto putCell = [&] { out.Put({reinterpret_cast<const char*>(p) + cell, i - cell}); };
  for (;;) {
    while (i < n && classes.of[p[i]] == kContent) ++i;
    if (i == n) break;
    ByteClass kind = classes.of[p[i]];
    if (kind == kLead) {
      std::size_t run = i;
      while (i < n && classes.of[p[i]] == kLead) ++i;
      if ((i - run) % 2 == 1 && i < n && (p[i] == '\t' || p[i] == '\r')) ++i;
    } else if (kind == kTab) {
      putCell();
      out.Put(kCellSeparator);
      cell = ++i;
    } else if (i + 1 < n && p[i + 1] == '\n') {
      putCell();
      out.Put(kRowEnd);
      return i + 2;
    } else {
      ++i;  // a lone CR is content
    }
  }
  putCell();
  out.Put(kRowEnd);
  return n;
}

template <class Out>
void EmitTable(std::string_view attributes, std::string_view cells, const ByteClasses& classes,
               Out& out) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(cells.data());
  const std::size_t n = cells.size();
  out.Put("<table ");
  out.Put(attributes);
  out.Put(">\r\n");
  std::size_t i = 0;
  while (i < n) {
    if (i + 1 < n && p[i] == '\r' && p[i + 1] == '\n') {  // an empty row
      i += 2;
      continue;
    }
    out.Put(kRowStart);
    i = classes.anyLead ? EmitRowWithLeadBytes(p, n, i, classes, out)
                        : EmitRowWithoutLeadBytes(p, n, i, out);
  }
  out.Put("</table>");
}

std::string BuildByScan(std::string_view attributes, std::string_view cells,
                        const LeadBytes& lead) {
  const ByteClasses classes(lead);
  Counter counter;
  if (lead.Empty())
    counter.size = CountWithoutLeadBytes(attributes, cells);
  else
    EmitTable(attributes, cells, classes, counter);
  std::string table;
  if (counter.size > table.max_size()) throw std::length_error("the table text does not fit in memory");
  const auto size = static_cast<std::size_t>(counter.size);
  auto fill = [&](char* buffer, std::size_t length) {
    Writer writer{buffer};
    EmitTable(attributes, cells, classes, writer);
    return length;
  };
#if defined(__cpp_lib_string_resize_and_overwrite)
  table.resize_and_overwrite(size, fill);
  table.resize(size);  // GCC 12's library leaves the size at the capacity
#else
  table.resize(size);
  fill(table.data(), size);
#endif
  return table;
}

}  // namespace

std::string BuildHtmlTable(std::string_view attributes, std::string_view cells,
                           const LeadBytes& lead) {
  if (!ScanApplies(attributes, lead)) return BuildStepByStep(attributes, cells, lead);
  return BuildByScan(attributes, cells, lead);
}

}  // namespace brisvol
