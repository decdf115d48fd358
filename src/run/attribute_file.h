// The table attribute file, brisvol.ini beside the executable.
#pragma once

#include <string>

#include "system.h"
#include "table/lead_bytes.h"

namespace brisvol {

// The attribute text from brisvol.ini in the executable's directory; empty
// when there is no such file (or only a directory of that name). Raises
// EFOpenError when the file is there but cannot be opened, EReadError when
// it cannot be read, and the out-of-memory failure for a file of 2 GiB or
// more. The file is closed again before this returns, on failure too.
std::string LoadTableAttributes(System& system, const LeadBytes& lead);

}  // namespace brisvol
