#include "table/html_table.h"

#include <cstring>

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
    for (unsigned value = 0x80; value < 256; ++value)
      if (lead.Contains(static_cast<std::uint8_t>(value))) of[value] = kLead;
    of['\t'] = kTab;
    of['\r'] = kCr;
  }
  ByteClass of[256] = {};
};

// Counts the bytes of the table text.
struct Counter {
  std::size_t size = 0;
  void Put(std::string_view text) { size += text.size(); }
};

// Writes the table text into a buffer of the counted size.
struct Writer {
  char* at;
  void Put(std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    at += text.size();
  }
};

template <class Out>
void EmitTable(std::string_view attributes, std::string_view cells, const ByteClasses& classes,
               Out& out) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(cells.data());
  const std::size_t n = cells.size();
  auto isSeparator = [&](std::size_t i) { return i + 1 < n && p[i] == '\r' && p[i + 1] == '\n'; };

  out.Put("<table ");
  out.Put(attributes);
  out.Put(">\r\n");
  std::size_t i = 0;
  while (i < n) {
    if (isSeparator(i)) {  // an empty row: nothing stands before its end
      i += 2;
      continue;
    }
    out.Put("<tr>\r\n<td>");
    std::size_t cell = i;  // start of the cell bytes not yet put out
    for (;;) {
      while (i < n && classes.of[p[i]] == kContent) ++i;
      if (i == n) {
        out.Put(cells.substr(cell, i - cell));
        out.Put("</td>\r\n</tr>\r\n");
        break;
      }
      ByteClass kind = classes.of[p[i]];
      if (kind == kLead) {
        std::size_t run = i;
        while (i < n && classes.of[p[i]] == kLead) ++i;
        // After an odd run the next byte completes a character: a TAB or CR
        // there is content.
        if ((i - run) % 2 == 1 && i < n && (p[i] == '\t' || p[i] == '\r')) ++i;
      } else if (kind == kTab) {
        out.Put(cells.substr(cell, i - cell));
        out.Put("</td><td>");
        cell = ++i;
      } else if (isSeparator(i)) {
        out.Put(cells.substr(cell, i - cell));
        out.Put("</td>\r\n</tr>\r\n");
        i += 2;
        break;
      } else {
        ++i;  // a lone CR is content
      }
    }
  }
  out.Put("</table>");
}

std::string BuildByScan(std::string_view attributes, std::string_view cells,
                        const LeadBytes& lead) {
  const ByteClasses classes(lead);
  Counter counter;
  EmitTable(attributes, cells, classes, counter);
  std::string table;
  auto fill = [&](char* buffer, std::size_t size) {
    Writer writer{buffer};
    EmitTable(attributes, cells, classes, writer);
    return size;
  };
#if defined(__cpp_lib_string_resize_and_overwrite)
  table.resize_and_overwrite(counter.size, fill);
  table.resize(counter.size);  // GCC 12's library leaves the size at the capacity
#else
  table.resize(counter.size);
  fill(table.data(), counter.size);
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
