// The attribute text flattening against its literal form.
#include <cstdlib>

#include "fuzz_input.h"
#include "model/literal_model.h"
#include "table/attribute_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  brisvol::fuzz::Input input(data, size);
  const brisvol::LeadBytes lead = input.Lead();
  std::string content = input.Rest();
  if (brisvol::FlattenAttributeText(content, lead) != brisvol::model::FlattenAttributeText(content, lead))
    std::abort();
  return 0;
}
