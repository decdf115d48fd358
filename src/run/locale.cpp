#include "run/locale.h"

#include <algorithm>

#include "table/parse.h"

namespace brisvol {
namespace {

constexpr std::uint32_t kEnglishUs = 0x0409;
// Neutral, Danish, German, English, Spanish, Finnish, French, Italian, Dutch,
// Norwegian, Portuguese, Swedish.
constexpr unsigned kWesternLanguages[] = {0x00, 0x06, 0x07, 0x09, 0x0A, 0x0B,
                                          0x0C, 0x10, 0x13, 0x14, 0x16, 0x1D};

}  // namespace

LeadBytes LeadBytesOfThreadLocale(SystemLocale& system) {
  std::uint32_t locale = system.ThreadLocale();
  if (locale == 0) locale = kEnglishUs;
  const unsigned language = locale & 0x3FF;
  if (std::find(std::begin(kWesternLanguages), std::end(kWesternLanguages), language) !=
      std::end(kWesternLanguages))
    return {};
  unsigned codePage =
      ParseUnsigned(system.DefaultAnsiCodePage(locale)).value_or(system.AnsiCodePage());
  std::optional<std::vector<LeadBytes::Range>> ranges = system.LeadByteRanges(codePage);
  if (!ranges) return {};
  return LeadBytes(ranges->begin(), ranges->end());
}

}  // namespace brisvol
