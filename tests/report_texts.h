// The texts the tests expect of the failure report, composed from the texts
// that the exe ships (texts.h) by the report's own rules (run/report.h): one
// header for the unit and the end-to-end tests.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "run/report.h"
#include "texts.h"

namespace brisvol::test {

// `text` with its "%s" and "%p" filled in by `pieces`, in order.
template <class Char>
std::basic_string<Char> Filled(std::basic_string_view<Char> text,
                               std::initializer_list<std::basic_string_view<Char>> pieces) {
  std::basic_string<Char> filled(text);
  std::size_t at = 0;
  for (std::basic_string_view<Char> piece : pieces) {
    at = filled.find(Char('%'), at);
    if (at == std::basic_string<Char>::npos) break;
    filled.replace(at, 2, piece);
    at += piece.size();
  }
  return filled;
}

// The address of a report as the tests show it, for they cannot know it.
inline constexpr std::string_view kMaskedAddress = "XXXXXXXX";

// The text of the report box for a failure of `className` with `message`
// (UTF-8): the format's line naming brisvol.exe and kMaskedAddress, then the
// message and the "." the report adds to it.
inline std::string ExpectedReport(std::string_view className, std::string_view message) {
  return Filled<char>(Utf8TextOf(Text::kReportFormat), {className, "brisvol.exe", kMaskedAddress}) + "\r\n" +
         std::string(message) + (ReportAddsPeriod(message) ? "." : "") + "\r\n";
}

// The same for the message text `message`, its "%s" filled in by `detail`.
inline std::string ExpectedReport(std::string_view className, Text message, std::string_view detail = "") {
  return ExpectedReport(className, Filled<char>(Utf8TextOf(message), {detail}));
}

// A failure a run may end in, as its report names it: its class and its
// message text.
struct KnownFailure {
  std::string_view className;
  Text message;
};

inline constexpr KnownFailure kFileOpenFailure{"EFOpenError", Text::kFileOpen};
inline constexpr KnownFailure kFileReadFailure{"EReadError", Text::kFileRead};
inline constexpr KnownFailure kClipboardOpenFailure{"Exception", Text::kClipboardOpen};
inline constexpr KnownFailure kClipboardSetFailure{"Exception", Text::kClipboardSet};
inline constexpr KnownFailure kOutOfMemoryFailure{"EOutOfMemory", Text::kOutOfMemory};

// Every failure a run may end in.
inline constexpr KnownFailure kKnownFailures[] = {kFileOpenFailure, kFileReadFailure, kClipboardOpenFailure,
                                                  kClipboardSetFailure, kOutOfMemoryFailure};

// The report of `failure`, the "%s" of its message filled in by `detail`.
inline std::string ExpectedReport(const KnownFailure& failure, std::string_view detail = "") {
  return ExpectedReport(failure.className, failure.message, detail);
}

}  // namespace brisvol::test
