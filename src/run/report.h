// The failure report: one message box, composed without asking for memory.
#pragma once

#include <cstdint>
#include <string_view>

#include "run/failure.h"
#include "system.h"

namespace brisvol {

inline constexpr int kExitReported = 1;
inline constexpr int kExitStartupError = 217;

// The pieces of the report text.
struct ReportPieces {
  std::string_view className;
  std::u16string_view moduleName;
  std::uint32_t address;
  std::u16string_view message;
};

// The report text into `out` (at most `capacity` - 1 units and a NUL):
// `format` with its two "%s" and its "%p" filled in by the class name, the
// module name and the address (8 upper-case hex digits), then CR LF, the
// message, "." unless the message is empty or ends in ".", and CR LF. What
// does not fit is cut. Returns the length.
std::size_t ComposeReport(std::u16string_view format, const ReportPieces& pieces, char16_t* out,
                          std::size_t capacity);

// Gives the failure at `address` to the system's filter; when the filter
// leaves it to the system (as with a debugger attached), the system has it
// for good and this does not return.
void OfferToSystem(System& system, const void* address);

// Shows the report of `failure` and returns the exit code 1. Offers the
// failure to the filter first unless that happened where it was raised.
int ReportFailure(System& system, const Exception& failure);

// The plain box of a failure during start-up; returns the exit code 217.
int ReportStartupError(System& system, const void* address, bool offered);

}  // namespace brisvol
