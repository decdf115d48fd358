#include "table/lead_bytes.h"

#include <algorithm>
#include <iterator>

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

namespace {

// The code pages without lead bytes that Windows names: 0 (a single-byte code
// page), the DOS code pages, the single-byte ANSI ones (874, 1250-1258), and
// 65001, UTF-8, whose GetCPInfo gives no lead bytes either. Ascending.
constexpr unsigned kSingleByteCodePages[] = {0,    437,  720,  737,  775,  850,  852,  855,
                                             857,  858,  860,  861,  862,  863,  864,  865,
                                             866,  869,  874,  1250, 1251, 1252, 1253, 1254,
                                             1255, 1256, 1257, 1258, 65001};

}  // namespace

std::optional<LeadBytes> LeadBytes::OfKnownCodePage(unsigned codePage) {
  if (std::find(std::begin(kSingleByteCodePages), std::end(kSingleByteCodePages), codePage) !=
      std::end(kSingleByteCodePages))
    return LeadBytes{};
  switch (codePage) {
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
