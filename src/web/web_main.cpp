// The WebAssembly module's entry points, which the page's script calls with
// UTF-8 bytes in the module's memory.
#include <emscripten.h>

#include <cstddef>
#include <new>
#include <stdexcept>

#include "web/page_table.h"

using brisvol::web::PageTable;

extern "C" {

// The table of the cell text, rows read as `pasted` says (0: CR LF rows, 1:
// as pasted), the first non-empty row as header cells where `header` is not
// 0, the cells escaped where `escape` is not 0; nullptr when it does not fit
// in memory. Free it with brisvol_free.
EMSCRIPTEN_KEEPALIVE PageTable* brisvol_convert(const char* attributes, std::size_t attributesSize,
                                                const char* cells, std::size_t cellsSize, int pasted,
                                                int header, int escape) {
  try {
    return new PageTable(brisvol::web::MakePageTable(
        {attributes, attributesSize}, {cells, cellsSize},
        pasted ? brisvol::web::Rows::kPasted : brisvol::web::Rows::kCrLf,
        {.header = header != 0, .escape = escape != 0}));
  } catch (const std::bad_alloc&) {
    return nullptr;
  } catch (const std::length_error&) {
    return nullptr;
  }
}

EMSCRIPTEN_KEEPALIVE const char* brisvol_text(const PageTable* table) { return table->text.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t brisvol_size(const PageTable* table) { return table->text.size(); }
// Counts as doubles, which JavaScript reads whole up to 2^53.
EMSCRIPTEN_KEEPALIVE double brisvol_rows(const PageTable* table) { return static_cast<double>(table->size.rows); }
EMSCRIPTEN_KEEPALIVE double brisvol_cells(const PageTable* table) { return static_cast<double>(table->size.cells); }
EMSCRIPTEN_KEEPALIVE void brisvol_free(PageTable* table) { delete table; }

}  // extern "C"
