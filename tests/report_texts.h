// The texts the tests expect of the failure report, composed from the texts
// that the exe ships (texts.h) by the report's own rules (run/report.h): one
// header for the unit and the end-to-end tests.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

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

// Whether `text` is the message of a failure a run may end in: any text but
// the report's own title and format, and the window class's, whose failure
// is the start-up error.
constexpr bool IsRunFailureMessage(Text text) {
  return text != Text::kReportTitle && text != Text::kReportFormat && text != Text::kWindowClass;
}

// The reports of every failure a run may end in, from the list of texts,
// the "%s" of a message filled in by `detail`.
inline std::vector<std::string> KnownFailureReports(std::string_view detail) {
  std::vector<std::string> reports;
  for (const TextEntry& entry : kTexts)
    if (IsRunFailureMessage(entry.id)) reports.push_back(ExpectedReport(entry.failureClass, entry.id, detail));
  return reports;
}

}  // namespace brisvol::test
