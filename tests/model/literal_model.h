// The conversion written the slow, literal way: every replacement copies its
// remainder and searches it afresh, exactly as the definition reads. The
// tests and the fuzzers hold the product against it.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "table/html_table.h"
#include "table/lead_bytes.h"

namespace brisvol::model {

// Whether `pattern` at `pos` of `remainder` begins on a second byte: an odd
// number of lead bytes directly before it, counted back to the remainder's start.
inline bool SkippedBySecondByteRule(const std::string& remainder, std::size_t pos,
                                    const LeadBytes& lead) {
  if (lead.Empty() || pos == 0) return false;
  std::size_t count = 0;
  for (std::size_t i = pos; i > 0 && lead.Contains(static_cast<unsigned char>(remainder[i - 1])); --i)
    ++count;
  return count % 2 == 1;
}

// The pieces of `text` around the occurrences of `pattern` that the search
// finds from the left, each searched for in the remainder after the last.
inline std::vector<std::string> SplitAll(const std::string& text, const std::string& pattern,
                                         const LeadBytes& lead) {
  std::vector<std::string> pieces;
  std::string remainder = text;
  while (!remainder.empty()) {
    std::size_t found = std::string::npos;
    for (std::size_t from = 0;;) {
      std::size_t at = remainder.find(pattern, from);
      if (at == std::string::npos) break;
      if (!SkippedBySecondByteRule(remainder, at, lead)) {
        found = at;
        break;
      }
      from = at + 1;
    }
    if (found == std::string::npos) break;
    pieces.push_back(remainder.substr(0, found));
    remainder = remainder.substr(found + pattern.size());
  }
  pieces.push_back(remainder);
  return pieces;
}

inline std::string ReplaceAll(const std::string& text, const std::string& pattern,
                              const std::string& replacement, const LeadBytes& lead) {
  const std::vector<std::string> pieces = SplitAll(text, pattern, lead);
  std::string result = pieces.front();
  for (std::size_t i = 1; i < pieces.size(); ++i) result += replacement + pieces[i];
  return result;
}

inline std::string BuildHtmlTable(const std::string& attributes, const std::string& cells,
                                  const LeadBytes& lead) {
  std::string step1 = ReplaceAll(cells, "\t", "</td><td>", lead);
  std::string step2 = ReplaceAll(step1, "\r\n", "</td>\r\n</tr>\r\n<tr>\r\n<td>", lead);
  std::string step3 = std::string("<table ") + attributes + ">" + "\r\n" + "<tr>" + "\r\n" +
                      "<td>" + step2;
  std::string step4 = step3 + "</td>" + "\r\n" + "</tr>" + "\r\n" + "</table>";
  return ReplaceAll(step4, "<tr>\r\n<td></td>\r\n</tr>\r\n", "", lead);
}

// The cell text escaped: "&" first, so that no entity is escaped again, then
// "<", ">" and the double quote, each found as the separators are.
inline std::string Escape(const std::string& cells, const LeadBytes& lead) {
  std::string text = ReplaceAll(cells, "&", "&amp;", lead);
  text = ReplaceAll(text, "<", "&lt;", lead);
  text = ReplaceAll(text, ">", "&gt;", lead);
  return ReplaceAll(text, "\"", "&quot;", lead);
}

// The table with the options: the table of the escaped cells, and with a
// header, its first row block, which follows the start tag, written again
// with "th" in place of "td" from the first non-empty row of the cells.
inline std::string BuildHtmlTable(const std::string& attributes, const std::string& cells,
                                  const LeadBytes& lead, CellOptions options) {
  const std::string text = options.escape ? Escape(cells, lead) : cells;
  std::string table = BuildHtmlTable(attributes, text, lead);
  if (!options.header) return table;
  for (const std::string& row : SplitAll(text, "\r\n", lead)) {
    if (row.empty()) continue;
    const std::size_t at = ("<table " + attributes + ">\r\n").size();
    const std::string data = "<tr>\r\n<td>" + ReplaceAll(row, "\t", "</td><td>", lead) + "</td>\r\n</tr>\r\n";
    if (table.compare(at, data.size(), data) != 0) throw std::logic_error("the first row block is not the first row's");
    return table.replace(at, data.size(),
                         "<tr>\r\n<th>" + ReplaceAll(row, "\t", "</th><th>", lead) + "</th>\r\n</tr>\r\n");
  }
  return table;
}

// What `table`, the table of `cells`, holds: a row for every non-empty row
// of the cells, a cell for every piece of it between TABs.
inline TableSize SizeOf(const std::string& table, const std::string& cells, const LeadBytes& lead) {
  TableSize size{table.size(), 0, 0};
  for (const std::string& row : SplitAll(cells, "\r\n", lead)) {
    if (row.empty()) continue;
    ++size.rows;
    size.cells += SplitAll(row, "\t", lead).size();
  }
  return size;
}

inline std::string FlattenAttributeText(const std::string& content, const LeadBytes& lead) {
  std::string text = content.substr(0, content.find('\0'));
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < text.size()) {
    std::string line;
    while (i < text.size() && text[i] != '\r' && text[i] != '\n') line += text[i++];
    if (i < text.size() && text[i] == '\r') ++i;
    if (i < text.size() && text[i] == '\n') ++i;
    lines.push_back(line);
  }
  std::string joined;
  for (const std::string& line : lines) joined += line + "\r\n";
  return ReplaceAll(ReplaceAll(joined, "\r", "", lead), "\n", "", lead);
}

}  // namespace brisvol::model
