#include "web/page_table.h"

#include <algorithm>

#include "table/attribute_text.h"
#include "table/html_table.h"
#include "table/lead_bytes.h"
#include "table/row_emitter.h"

namespace brisvol::web {
namespace {

const LeadBytes kUtf8;  // no byte of UTF-8 begins a two-byte pair

// The rows and cells that the table of CR LF rows holds: a row for every
// non-empty line, a cell for it and one more for each of its TABs.
void CountRowsAndCells(std::string_view cells, PageTable& table) {
  for (std::size_t at = 0; at < cells.size();) {
    std::size_t end = std::min(cells.find("\r\n", at), cells.size());
    if (end > at) {
      ++table.rows;
      table.cells += 1 + std::count(cells.begin() + at, cells.begin() + end, '\t');
    }
    at = end + 2;
  }
}

}  // namespace

PageTable MakePageTable(std::string_view attributeText, std::string_view cells, Rows rows) {
  cells = cells.substr(0, cells.find('\0'));  // the text ends at its first NUL, as a clipboard text does
  std::string expanded;
  if (rows == Rows::kPasted && cells.find('\r') == std::string_view::npos) {
    expanded.resize(2 * cells.size());
    bool afterCr = false;
    expanded.resize(ExpandLoneLf(cells, afterCr, expanded.data()) - expanded.data());
    cells = expanded;
  }
  PageTable table;
  table.text = BuildHtmlTable(FlattenAttributeText(attributeText, kUtf8), cells, kUtf8);
  CountRowsAndCells(cells, table);
  return table;
}

}  // namespace brisvol::web
