// The failure report: one message box, composed without asking for memory.
#pragma once

#include <cstdint>
#include <string_view>

#include "failure.h"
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

// Whether the report puts a "." after `message`: unless it is empty or ends
// in one.
template <class Char>
constexpr bool ReportAddsPeriod(std::basic_string_view<Char> message) {
  return !message.empty() && message.back() != Char('.');
}

// The report text into `out` (at most `capacity` - 1 units and a NUL):
// `format` with its two "%s" and its "%p" filled in by the class name, the
// module name and the address (8 upper-case hex digits), then CR LF, the
// message, "." where ReportAddsPeriod says, and CR LF. What
// does not fit is cut. Returns the length.
std::size_t ComposeReport(std::u16string_view format, const ReportPieces& pieces, char16_t* out,
                          std::size_t capacity);

// Shows the report of `failure`, which has met the system's filter, and
// returns the exit code 1.
int ReportFailure(System& system, const Failure& failure);

// The plain box of a failure at `address` during start-up, which has met the
// system's filter; returns the exit code 217.
int ReportStartupError(System& system, const void* address);

}  // namespace brisvol
