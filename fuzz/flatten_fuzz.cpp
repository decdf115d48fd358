// The attribute text flattening, whole and piece by piece, against its
// literal form.
#include <cstdlib>

#include "fuzz_input.h"
#include "model/literal_model.h"
#include "table/attribute_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  brisvol::fuzz::Input input(data, size);
  const brisvol::LeadBytes lead = input.Lead();
  const std::size_t step = input.Byte() % 16 + 1;
  std::string content = input.Rest();
  const std::string whole = brisvol::FlattenAttributeText(content, lead);
  if (whole != brisvol::model::FlattenAttributeText(content, lead)) std::abort();
  // Piece by piece, `step` bytes at a time, as brisvol-pipe reads the file.
  std::string pieces;
  brisvol::AttributeFlattener flattener(lead);
  for (std::size_t at = 0; at < content.size(); at += step)
    flattener.Add(std::string_view(content).substr(at, step), pieces);
  flattener.Finish(pieces);
  if (pieces != whole) std::abort();
  return 0;
}
