// The byte values that begin a double-byte character in an ANSI code page.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

namespace brisvol {

class LeadBytes {
 public:
  struct Range {
    std::uint8_t first;
    std::uint8_t last;
  };

  // The empty set: a single-byte code page, where no byte begins a pair.
  LeadBytes() = default;
  // Every value inside the given inclusive ranges.
  LeadBytes(std::initializer_list<Range> ranges);
  template <class Iterator>
  LeadBytes(Iterator begin, Iterator end) {
    for (; begin != end; ++begin) Add(*begin);
  }

  // The set of a code page this program knows without asking the system: that
  // of a double-byte one (932, 936, 949, 950, 1361); the empty set for 0, the
  // single-byte Windows and DOS code pages and 65001 (UTF-8); nothing for any
  // other number.
  static std::optional<LeadBytes> OfKnownCodePage(unsigned codePage);

  bool Contains(std::uint8_t value) const { return member_[value]; }
  // The set as runs of adjacent values, in ascending order.
  std::vector<Range> Ranges() const;
  bool Empty() const { return empty_; }
  friend bool operator==(const LeadBytes&, const LeadBytes&) = default;

 private:
  void Add(Range range);

  std::array<bool, 256> member_{};
  bool empty_ = true;
};

}  // namespace brisvol
