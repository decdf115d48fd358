// The lead-byte values of the thread locale, fixed once at start-up.
#pragma once

#include "system.h"
#include "table/lead_bytes.h"

namespace brisvol {

// Empty for the western languages; otherwise the lead bytes of the locale's
// default ANSI code page (the system's ANSI code page when the locale names
// none).
LeadBytes LeadBytesOfThreadLocale(SystemLocale& system);

}  // namespace brisvol
