// The one text operation of the conversion.
#pragma once

#include <string>
#include <string_view>

#include "table/lead_bytes.h"

namespace brisvol {

// Replaces, from left to right and without overlap, every occurrence of
// `pattern` in `text` by `replacement`; replacement text is never searched
// again. With a non-empty lead-byte set, an occurrence that begins on the
// second byte of a double-byte character (an odd run of lead bytes directly
// before it, counted back to the end of the previous replacement) is skipped
// and stays as it was. An empty pattern replaces nothing.
std::string ReplaceAll(std::string_view text, std::string_view pattern,
                       std::string_view replacement, const LeadBytes& lead);

}  // namespace brisvol
