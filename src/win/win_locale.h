// The locale part of the system seam on Windows: the real Win32 calls,
// KERNEL32's alone.
#pragma once

#include "system.h"

namespace brisvol {

class WinLocale final : public SystemLocale {
 public:
  std::uint32_t ThreadLocale() override;
  std::string DefaultAnsiCodePage(std::uint32_t locale) override;
  unsigned AnsiCodePage() override;
  std::optional<std::vector<LeadBytes::Range>> LeadByteRanges(unsigned codePage) override;
};

}  // namespace brisvol
