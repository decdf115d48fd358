// The table builder against the literal model, for any bytes and lead bytes.
#include <cstdlib>

#include "fuzz_input.h"
#include "model/literal_model.h"
#include "table/html_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  brisvol::fuzz::Input input(data, size);
  const brisvol::LeadBytes lead = input.Lead();
  std::string attributes = input.Text(input.Byte() % 16);
  std::string cells = input.Rest();
  if (brisvol::BuildHtmlTable(attributes, cells, lead) !=
      brisvol::model::BuildHtmlTable(attributes, cells, lead))
    std::abort();
  return 0;
}
