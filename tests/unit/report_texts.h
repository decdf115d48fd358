// The texts the tests expect of the failure report, composed from the texts
// that the exe ships (texts.h).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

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
    filled.replace(at, 2, piece);
    at += piece.size();
  }
  return filled;
}

}  // namespace brisvol::test
