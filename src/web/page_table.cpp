#include "web/page_table.h"

#include "table/attribute_text.h"
#include "table/html_table.h"
#include "table/lead_bytes.h"
#include "table/row_emitter.h"

namespace brisvol::web {
namespace {

const LeadBytes kUtf8;  // no byte of UTF-8 begins a two-byte pair

}  // namespace

PageTable MakePageTable(std::string_view attributeText, std::string_view cells, Rows rows,
                        CellOptions options) {
  cells = cells.substr(0, cells.find('\0'));  // the text ends at its first NUL, as a clipboard text does
  std::string expanded;
  if (rows == Rows::kPasted && cells.find('\r') == std::string_view::npos) {
    expanded.resize(2 * cells.size());
    bool afterCr = false;
    expanded.resize(ExpandLoneLf(cells, afterCr, expanded.data()) - expanded.data());
    cells = expanded;
  }
  PageTable table;
  table.text = BuildHtmlTable(FlattenAttributeText(attributeText, kUtf8), cells, kUtf8, options, table.size);
  return table;
}

}  // namespace brisvol::web
