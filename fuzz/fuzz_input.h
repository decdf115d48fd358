// Splits a fuzzer's bytes into the arguments of the function under test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "table/lead_bytes.h"

namespace brisvol::fuzz {

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t Byte() { return size_ > 0 ? (--size_, *data_++) : 0; }

  // A lead-byte set: none, one of the known code pages, or odd ones whose
  // lead bytes include markup and separator bytes.
  LeadBytes Lead() {
    switch (Byte() % 8) {
      case 1: return *LeadBytes::OfKnownCodePage(932);
      case 2: return *LeadBytes::OfKnownCodePage(936);
      case 3: return *LeadBytes::OfKnownCodePage(1361);
      case 4: return LeadBytes{{'<', '>'}, {0x81, 0x9F}};
      case 5: return LeadBytes{{0x00, 0xFF}};
      case 6: return LeadBytes{{'\t', '\r'}};
      default: return LeadBytes{};
    }
  }

  // The next `length` bytes (fewer at the end) as text.
  std::string Text(std::size_t length) {
    if (length > size_) length = size_;
    std::string text(reinterpret_cast<const char*>(data_), length);
    data_ += length;
    size_ -= length;
    return text;
  }
  std::string Rest() { return Text(size_); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

}  // namespace brisvol::fuzz
