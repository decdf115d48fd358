#include "win/win_locale.h"

#include <windows.h>

namespace brisvol {

std::uint32_t WinLocale::ThreadLocale() { return GetThreadLocale(); }

std::string WinLocale::DefaultAnsiCodePage(std::uint32_t locale) {
  char number[8];
  int length = GetLocaleInfoA(locale, LOCALE_IDEFAULTANSICODEPAGE, number, sizeof number);
  return length > 0 ? std::string(number, static_cast<std::size_t>(length - 1)) : std::string();
}

unsigned WinLocale::AnsiCodePage() { return GetACP(); }

std::optional<std::vector<LeadBytes::Range>> WinLocale::LeadByteRanges(unsigned codePage) {
  CPINFO info;
  if (!GetCPInfo(codePage, &info)) return std::nullopt;
  std::vector<LeadBytes::Range> ranges;
  for (int i = 0; i + 1 < MAX_LEADBYTES && (info.LeadByte[i] | info.LeadByte[i + 1]); i += 2)
    ranges.push_back({info.LeadByte[i], info.LeadByte[i + 1]});
  return ranges;
}

}  // namespace brisvol
