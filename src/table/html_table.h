// The HTML table built from the clipboard's cells.
#pragma once

#include <string>
#include <string_view>

#include "table/lead_bytes.h"

namespace brisvol {

// The source of one HTML table: "<table " + attributes + ">\r\n", then for
// every non-empty row of `cells` (rows end at CR LF, cells at TAB)
// "<tr>\r\n<td>" + cells joined by "</td><td>" + "</td>\r\n</tr>\r\n", then
// "</table>". A TAB or CR LF on the second byte of a double-byte character is
// cell content. Nothing is escaped. Throws std::length_error (or
// std::bad_alloc) when the table text does not fit in memory.
std::string BuildHtmlTable(std::string_view attributes, std::string_view cells,
                           const LeadBytes& lead);

}  // namespace brisvol
