#include "table/lead_bytes.h"

namespace brisvol {

LeadBytes::LeadBytes(std::initializer_list<Range> ranges) {
  for (Range range : ranges) Add(range);
}

void LeadBytes::Add(Range range) {
  for (unsigned value = range.first; value <= range.last; ++value) {
    member_[value] = true;
    empty_ = false;
  }
}

std::vector<LeadBytes::Range> LeadBytes::Ranges() const {
  std::vector<Range> ranges;
  for (unsigned value = 0; value < 256; ++value) {
    if (!member_[value]) continue;
    if (ranges.empty() || ranges.back().last + 1u != value)
      ranges.push_back({static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value)});
    else
      ranges.back().last = static_cast<std::uint8_t>(value);
  }
  return ranges;
}

std::optional<LeadBytes> LeadBytes::OfKnownCodePage(unsigned codePage) {
  switch (codePage) {
    case 0:
      return LeadBytes{};
    case 932:
      return LeadBytes{{0x81, 0x9F}, {0xE0, 0xFC}};
    case 936:
    case 949:
    case 950:
      return LeadBytes{{0x81, 0xFE}};
    case 1361:
      return LeadBytes{{0x84, 0xD3}, {0xD8, 0xDE}, {0xE0, 0xF9}};
    default:
      return std::nullopt;
  }
}

}  // namespace brisvol
