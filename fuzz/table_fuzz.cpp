// The table builder, and the row emitter of both block widths fed whole and
// in pieces, against the literal model, for any bytes under the lead-byte
// sets of the double-byte code pages, with every combination of the cell
// options.
#include <cstdlib>

#include "fuzz_input.h"
#include "model/in_pieces.h"
#include "model/literal_model.h"
#include "table/html_table.h"

namespace {

constexpr unsigned kCodePages[] = {0, 932, 936, 949, 950, 1361};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  brisvol::fuzz::Input input(data, size);
  const brisvol::LeadBytes lead =
      *brisvol::LeadBytes::OfKnownCodePage(kCodePages[input.Byte() % std::size(kCodePages)]);
  const std::size_t pieceSize = 1 + input.Byte() % 80;
  const brisvol::CellOptions options = brisvol::test::kAllOptions[input.Byte() % std::size(brisvol::test::kAllOptions)];
  std::string attributes = input.Text(input.Byte() % 16);
  std::erase(attributes, '\n');  // the attribute file never yields one
  const std::string cells = input.Rest();

  const std::string expected = brisvol::model::BuildHtmlTable(attributes, cells, lead, options);
  if (brisvol::BuildHtmlTable(attributes, cells, lead, options) != expected) std::abort();
  if (brisvol::HtmlTableSize(attributes, cells, lead, options) != brisvol::model::SizeOf(expected, cells, lead))
    std::abort();
  for (unsigned block : brisvol::test::kBlockSizes) {
    if (brisvol::test::BuildInPieces(attributes, cells, lead, pieceSize, block, options) != expected) std::abort();
    if (brisvol::test::BuildInPieces(attributes, cells, lead, cells.size() + 1, block, options) != expected)
      std::abort();
    if (brisvol::test::CountWhole(cells, lead, block, options) != brisvol::test::CountRest(cells, lead, block, options))
      std::abort();
    // Where the count finds that the lead bytes do not matter, the table is
    // written without them: the rows must then be the same.
    const bool leadsMatter = brisvol::test::LeadsMatter(cells, lead, block, options);
    if (leadsMatter != (brisvol::test::BuildInPieces(attributes, cells, brisvol::LeadBytes(), cells.size() + 1, block, options) != expected))
      std::abort();
  }
  return 0;
}
