// The table written by the row emitter piece by piece, as brisvol-pipe
// writes it, for the tests and the fuzzer to hold against the literal model,
// with either block width of the emitter's scan.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "table/html_table.h"
#include "table/lead_bytes.h"
#include "table/row_emitter.h"

namespace brisvol::test {

// The emitter's block widths in bytes: 32 (brisvol.exe's) and 64 (the 64-bit
// builds', which have both).
inline constexpr unsigned kBlockSizes[] = {32, 64};

// The table from pieces of `pieceSize` bytes, each in memory of its own
// exact size, so that a read past a piece is caught under the address
// sanitizer.
template <class Mask>
std::string BuildInPieces(std::string_view attributes, std::string_view cells, const LeadBytes& lead,
                          std::size_t pieceSize, CellOptions options) {
  BasicRowEmitter<Mask> rows(lead, options);
  std::string table = TableStart(attributes);
  std::vector<char> out;
  for (std::size_t at = 0; at < cells.size(); at += pieceSize) {
    const std::size_t size = std::min(pieceSize, cells.size() - at);
    std::unique_ptr<char[]> piece(new char[size]);
    std::copy_n(cells.data() + at, size, piece.get());
    out.resize(BasicRowEmitter<Mask>::Room(size));
    table.append(out.data(), rows.Convert({piece.get(), size}, out.data()));
  }
  out.resize(BasicRowEmitter<Mask>::Room(0));
  table.append(out.data(), rows.Finish(out.data()));
  return table + std::string(kTableEnd);
}

// The same with blocks of `blockSize` bytes (one of kBlockSizes; 64 is the
// machine word's width).
inline std::string BuildInPieces(std::string_view attributes, std::string_view cells, const LeadBytes& lead,
                                 std::size_t pieceSize, unsigned blockSize, CellOptions options = {}) {
  return blockSize == 32 ? BuildInPieces<std::uint32_t>(attributes, cells, lead, pieceSize, options)
                         : BuildInPieces<std::uintptr_t>(attributes, cells, lead, pieceSize, options);
}

// What the emitter with blocks of `blockSize` bytes counts for the rows of
// a whole text, from a fresh start.
inline TableSize CountRest(std::string_view cells, const LeadBytes& lead, unsigned blockSize,
                           CellOptions options = {}) {
  return blockSize == 32 ? BasicRowEmitter<std::uint32_t>(lead, options).CountRest(cells)
                         : BasicRowEmitter<std::uintptr_t>(lead, options).CountRest(cells);
}

// What the emitter with blocks of `blockSize` bytes counts for a whole text
// the fast way, as it sizes the table.
inline WholeCount WholeCountOf(std::string_view cells, const LeadBytes& lead, unsigned blockSize,
                               CellOptions options = {}) {
  return blockSize == 32 ? BasicRowEmitter<std::uint32_t>(lead, options).CountWhole(cells)
                         : BasicRowEmitter<std::uintptr_t>(lead, options).CountWhole(cells);
}

// Its size, and whether it finds that the lead bytes matter: that some stop
// is the second byte of a character.
inline TableSize CountWhole(std::string_view cells, const LeadBytes& lead, unsigned blockSize,
                            CellOptions options = {}) {
  return WholeCountOf(cells, lead, blockSize, options).size;
}
inline bool LeadsMatter(std::string_view cells, const LeadBytes& lead, unsigned blockSize,
                        CellOptions options = {}) {
  return WholeCountOf(cells, lead, blockSize, options).leadsMatter;
}

// Every combination of the cell options, none first.
inline constexpr CellOptions kAllOptions[] = {{}, {.header = true}, {.escape = true}, {.header = true, .escape = true}};

}  // namespace brisvol::test
