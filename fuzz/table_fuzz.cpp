// The table builder and the row emitter fed in pieces against the literal
// model, for any bytes under the lead-byte sets of the double-byte code pages.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fuzz_input.h"
#include "model/literal_model.h"
#include "table/html_table.h"
#include "table/row_emitter.h"

namespace {

constexpr unsigned kCodePages[] = {0, 932, 936, 949, 950, 1361};

// The rows written from pieces of `pieceSize` bytes, each in memory of its
// own exact size.
std::string RowsInPieces(const std::string& cells, const brisvol::LeadBytes& lead, std::size_t pieceSize) {
  brisvol::RowEmitter rows(lead);
  std::string text;
  std::vector<char> out;
  for (std::size_t at = 0; at < cells.size(); at += pieceSize) {
    const std::size_t size = std::min(pieceSize, cells.size() - at);
    std::unique_ptr<char[]> piece(new char[size]);
    std::copy_n(cells.data() + at, size, piece.get());
    out.resize(brisvol::RowEmitter::Room(size));
    text.append(out.data(), rows.Convert({piece.get(), size}, out.data()));
  }
  out.resize(brisvol::RowEmitter::Room(0));
  text.append(out.data(), rows.Finish(out.data()));
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  brisvol::fuzz::Input input(data, size);
  const brisvol::LeadBytes lead =
      *brisvol::LeadBytes::OfKnownCodePage(kCodePages[input.Byte() % std::size(kCodePages)]);
  const std::size_t pieceSize = 1 + input.Byte() % 80;
  std::string attributes = input.Text(input.Byte() % 16);
  std::erase(attributes, '\n');  // the attribute file never yields one
  const std::string cells = input.Rest();

  const std::string expected = brisvol::model::BuildHtmlTable(attributes, cells, lead);
  if (brisvol::BuildHtmlTable(attributes, cells, lead) != expected) std::abort();
  if (brisvol::HtmlTableSize(attributes, cells, lead) != expected.size()) std::abort();
  const std::string start = "<table " + attributes + ">\r\n";
  if (start + RowsInPieces(cells, lead, pieceSize) + "</table>" != expected) std::abort();
  return 0;
}
