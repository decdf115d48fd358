// The attribute text of the table's start tag, made from the bytes of the
// attribute file, and where that file lies.
#pragma once

#include <string>
#include <string_view>

#include "table/lead_bytes.h"

namespace brisvol {

inline constexpr std::u16string_view kAttributeFileName = u"brisvol.ini";

// The file's content up to its first NUL, split into lines (CR LF, a lone CR
// or a lone LF ends one), joined again with CR LF after every line, and then
// stripped of CR and of LF. With a double-byte code page a CR after a line
// that ends in half a character survives.
std::string FlattenAttributeText(std::string_view content, const LeadBytes& lead);

// The length of the directory part of an ANSI path: up to and including the
// last "\" or ":" that is not the second byte of a double-byte character;
// 0 when there is none.
std::size_t AnsiDirectoryLength(std::string_view path, const LeadBytes& lead);

// The same for a UTF-16 path, where no delimiter can stand inside a character.
std::size_t WideDirectoryLength(std::u16string_view path);

}  // namespace brisvol
