// Decimal numbers in text: command-line values, settings, the system's answers.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>

namespace brisvol {

// The value of `text` when it is nothing but decimal digits and fits in T;
// nothing otherwise (no sign, no blanks, no empty text).
template <class T = unsigned>
std::optional<T> ParseUnsigned(std::string_view text) {
  T value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace brisvol
