// The attribute text of the table's start tag, made from the bytes of the
// attribute file.
#pragma once

#include <string>
#include <string_view>

#include "table/lead_bytes.h"

namespace brisvol {

// The file's content up to its first NUL, split into lines (CR LF, a lone CR
// or a lone LF ends one), joined again with CR LF after every line, and then
// stripped of CR and of LF. With a double-byte code page a CR after a line
// that ends in half a character survives.
std::string FlattenAttributeText(std::string_view content, const LeadBytes& lead);

}  // namespace brisvol
