// The benchmark corpora, generated the same way on every run.
#pragma once

#include <cstdint>
#include <string>

namespace brisvol::bench {

// A small deterministic generator (xorshift), so the corpora are the same on
// every machine.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint32_t Below(std::uint32_t bound) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<std::uint32_t>(state_ % bound);
  }

 private:
  std::uint64_t state_;
};

// `rows` rows of 10 cells of 0 to 12 bytes.
inline std::string Sheet(std::size_t rows) {
  Random random(1);
  std::string text;
  text.reserve(rows * 72);
  for (std::size_t row = 0; row < rows; ++row) {
    for (int cell = 0; cell < 10; ++cell) {
      if (cell > 0) text += '\t';
      for (std::uint32_t n = random.Below(13); n > 0; --n) text += static_cast<char>('a' + random.Below(26));
    }
    text += "\r\n";
  }
  return text;
}

// The sheet's shape with double-byte characters of code page 932.
inline std::string Cp932Sheet(std::size_t rows) {
  Random random(2);
  std::string text;
  text.reserve(rows * 72);
  for (std::size_t row = 0; row < rows; ++row) {
    for (int cell = 0; cell < 10; ++cell) {
      if (cell > 0) text += '\t';
      for (std::uint32_t n = random.Below(7); n > 0; --n) {
        std::uint32_t lead = random.Below(2) ? 0x88 + random.Below(0x18) : 0xE0 + random.Below(0x10);
        std::uint32_t trail = 0x40 + random.Below(0xBD);
        if (trail == 0x7F) ++trail;
        text += static_cast<char>(lead);
        text += static_cast<char>(trail);
      }
    }
    text += "\r\n";
  }
  return text;
}

// One row of `cells` cells of 0 to 3 bytes.
inline std::string Wide(std::size_t cells) {
  Random random(3);
  std::string text;
  text.reserve(cells * 3);
  for (std::size_t cell = 0; cell < cells; ++cell) {
    if (cell > 0) text += '\t';
    for (std::uint32_t n = random.Below(4); n > 0; --n) text += 'w';
  }
  return text;
}

// `rows` rows of one 3-byte cell.
inline std::string Tall(std::size_t rows) {
  std::string text;
  text.reserve(rows * 5);
  for (std::size_t row = 0; row < rows; ++row) text += "abc\r\n";
  return text;
}

// `pairs` CR LF pairs, a cell before every thousandth.
inline std::string Blank(std::size_t pairs) {
  std::string text;
  text.reserve(pairs * 2 + pairs / 1000 * 4);
  for (std::size_t pair = 0; pair < pairs; ++pair) {
    if (pair % 1000 == 999) text += "cell";
    text += "\r\n";
  }
  return text;
}

}  // namespace brisvol::bench
