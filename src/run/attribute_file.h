// The table attribute file, brisvol.ini beside the executable.
#pragma once

#include <string>
#include <string_view>

#include "system.h"
#include "table/lead_bytes.h"

namespace brisvol {

inline constexpr std::u16string_view kAttributeFileName = u"brisvol.ini";

// The length of the directory part of a path: up to and including the last
// "\" or ":"; 0 when there is none. (In UTF-16 no delimiter can stand inside
// a character.)
std::size_t WideDirectoryLength(std::u16string_view path);

// The attribute text from brisvol.ini in the executable's directory; empty
// when there is no such file (or only a directory of that name). Raises
// EFOpenError when the file is there but cannot be opened, EReadError when
// it cannot be read, and the out-of-memory failure for a file of 2 GiB or
// more. The file is closed again before this returns, on failure too.
std::string LoadTableAttributes(System& system, const LeadBytes& lead);

}  // namespace brisvol
