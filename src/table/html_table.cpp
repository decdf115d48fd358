#include "table/html_table.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "table/row_emitter.h"

namespace brisvol {
namespace {

void CheckAttributes(std::string_view attributes) {
  if (attributes.find('\n') != std::string_view::npos)
    throw std::invalid_argument("table attributes with a line feed");
}

char* Put(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

std::size_t TableStartSize(std::string_view attributes) {
  return kTableStart.size() + attributes.size() + kTagEnd.size();
}

char* PutTableStart(char* at, std::string_view attributes) {
  return Put(Put(Put(at, kTableStart), attributes), kTagEnd);
}

// The count of the whole table: its rows', with the frame added.
WholeCount CountTable(std::string_view attributes, std::string_view cells, const LeadBytes& lead,
                      CellOptions options) {
  CheckAttributes(attributes);
  WholeCount count = RowEmitter(lead, options).CountWhole(cells);
  count.size.bytes += TableStartSize(attributes) + kTableEnd.size();
  return count;
}

}  // namespace

std::string TableStart(std::string_view attributes) {
  std::string start(TableStartSize(attributes), '\0');
  PutTableStart(start.data(), attributes);
  return start;
}

TableSize HtmlTableSize(std::string_view attributes, std::string_view cells,
                        const LeadBytes& lead, CellOptions options) {
  return CountTable(attributes, cells, lead, options).size;
}

std::string BuildHtmlTable(std::string_view attributes, std::string_view cells,
                           const LeadBytes& lead, CellOptions options) {
  TableSize size;
  return BuildHtmlTable(attributes, cells, lead, options, size);
}

std::string BuildHtmlTable(std::string_view attributes, std::string_view cells,
                           const LeadBytes& lead, CellOptions options, TableSize& counted) {
  const WholeCount count = CountTable(attributes, cells, lead, options);
  counted = count.size;
  std::string table;
  constexpr std::size_t kSlack = RowEmitter::Room(0);
  if (counted.bytes > table.max_size() - kSlack) throw std::length_error("the table text does not fit in memory");
  const auto size = static_cast<std::size_t>(counted.bytes);
  // Where the lead bytes change no stop, the rows are the same without
  // them: they are written by the scan that marks none.
  const LeadBytes none;
  const LeadBytes& rowLead = count.leadsMatter ? lead : none;
  auto fill = [&](char* buffer, std::size_t) {
    RowEmitter rows(rowLead, options);
    char* at = PutTableStart(buffer, attributes);
    at = rows.Convert(cells, at);
    at = rows.Finish(at);
    at = Put(at, kTableEnd);
    if (static_cast<std::size_t>(at - buffer) != size) std::abort();  // the count and the rows disagree
    return size;
  };
#ifdef __cpp_lib_string_resize_and_overwrite
  table.resize_and_overwrite(size + kSlack, fill);
#else
  // Libraries without resize_and_overwrite (emscripten's): the same fill
  // over zeroed memory.
  table.resize(size + kSlack);
  fill(table.data(), table.size());
#endif
  table.resize(size);  // GCC 12's library leaves the size at the capacity
  return table;
}

}  // namespace brisvol
