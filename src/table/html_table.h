// The HTML table built from the clipboard's cells.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "table/lead_bytes.h"

namespace brisvol {

// The frame of the table around its rows (RowEmitter), for those that write
// the rows themselves: kTableStart, the attributes, kTagEnd, the rows,
// kTableEnd. TableStart gives the start tag with its line break whole.
inline constexpr std::string_view kTableStart = "<table ";
inline constexpr std::string_view kTagEnd = ">\r\n";
inline constexpr std::string_view kTableEnd = "</table>";
std::string TableStart(std::string_view attributes);

// How the cells are written. Both off, the default, is the table that
// brisvol.exe writes.
struct CellOptions {
  // The cells of the first non-empty row are header cells: "<th>" ... "</th>",
  // joined by "</th><th>".
  bool header = false;
  // In the cells, & < > and " are written &amp; &lt; &gt; and &quot;, except
  // where they are the second byte of a double-byte character (as a TAB or
  // CR is then). The attributes are never escaped: they are the user's tag.
  bool escape = false;
};

// The source of one HTML table: "<table " + attributes + ">\r\n", then for
// every non-empty row of `cells` (rows end at CR LF, cells at TAB)
// "<tr>\r\n<td>" + cells joined by "</td><td>" + "</td>\r\n</tr>\r\n", then
// "</table>". A TAB or CR LF on the second byte of a double-byte character is
// cell content. Nothing is escaped unless `options` asks for it.
//
// What the program gives it, and all it accepts: every lead byte is 0x80 or
// more (true of every double-byte code page) and `attributes` holds no LF
// (true of every text the attribute file yields); otherwise it throws
// std::invalid_argument. Throws std::length_error (or std::bad_alloc) when
// the table text does not fit in memory.
std::string BuildHtmlTable(std::string_view attributes, std::string_view cells,
                           const LeadBytes& lead, CellOptions options = {});

// What a table holds: its text's size in bytes, its row elements (<tr>) and
// its cell elements.
struct TableSize {
  std::uint64_t bytes = 0;  // wider than size_t on 32-bit Windows, where the table may not fit
  std::uint64_t rows = 0;
  std::uint64_t cells = 0;
  friend bool operator==(const TableSize&, const TableSize&) = default;
};

// The same table, with what it holds in `size`: one count sizes the text and
// gives its rows and cells.
std::string BuildHtmlTable(std::string_view attributes, std::string_view cells,
                           const LeadBytes& lead, CellOptions options, TableSize& size);

// The size of that table, counted without building it.
TableSize HtmlTableSize(std::string_view attributes, std::string_view cells,
                        const LeadBytes& lead, CellOptions options = {});

}  // namespace brisvol
