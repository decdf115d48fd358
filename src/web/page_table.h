// The table the web page makes from the text it is given: the same
// conversion as brisvol.exe's and brisvol-pipe's, over the UTF-8 bytes of the
// browser's Unicode text (UTF-8 has no lead bytes: no byte of a character is
// a TAB, CR or LF).
#pragma once

#include <string>
#include <string_view>

#include "table/html_table.h"

namespace brisvol::web {

// How the rows of the cell text end.
enum class Rows {
  kCrLf,    // in CR LF, as brisvol.exe reads the clipboard
  kPasted,  // in CR LF, or in LF alone where the text holds no CR at all
            // (as Linux and macOS programs copy it), read then as brisvol-pipe --lf
};

struct PageTable {
  std::string text;  // the table's source
  TableSize size;    // its bytes, <tr> and <td> elements
};

// The table of `cells` with the start tag's attributes from `attributeText`,
// flattened as brisvol.ini is, its cells written as `options` says. Throws
// std::bad_alloc or std::length_error when it does not fit in memory.
PageTable MakePageTable(std::string_view attributeText, std::string_view cells, Rows rows,
                        CellOptions options = {});

}  // namespace brisvol::web
