#include "pipe/quote.h"

#include <cstdint>

namespace brisvol {
namespace {

bool Control(std::uint8_t c) { return c < 0x20 || c == 0x7F; }

// Bytes that stand for themselves anywhere in a shell word.
bool Plain(std::uint8_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         std::string_view("%+,-./]_@").find(static_cast<char>(c)) != std::string_view::npos ||
         c >= 0x80;
}

// Whether the byte at `at` needs quotes around the name, and whether it may
// stand in double quotes unchanged.
struct Need {
  bool quotes;
  bool doubleQuotable;
};

Need NeedOf(std::string_view name, std::size_t at) {
  const auto c = static_cast<std::uint8_t>(name[at]);
  if (Plain(c)) return {false, true};
  if (c == '\'') return {true, true};
  if (c == ' ') return {true, true};
  if (c == '#' || c == '~') return {at == 0, at == 0};  // special at the start of a word
  if (c == '{' || c == '}') return {name.size() == 1, name.size() == 1};  // special alone
  return {true, false};  // control characters, ':' and the shell's own characters
}

}  // namespace

std::string QuotedName(std::string_view name) {
  bool quotes = name.empty(), doubleQuotable = true, singleQuote = false;
  for (std::size_t at = 0; at < name.size(); ++at) {
    Need need = NeedOf(name, at);
    quotes |= need.quotes;
    doubleQuotable &= need.doubleQuotable;
    singleQuote |= name[at] == '\'';
  }
  if (!quotes) return std::string(name);
  if (singleQuote && doubleQuotable) return std::string(1, '"').append(name).append(1, '"');

  std::string quoted = "'";
  bool escaping = false;  // inside $'...'
  for (char ch : name) {
    const auto c = static_cast<std::uint8_t>(ch);
    if (Control(c)) {
      if (!escaping) quoted += "'$'";  // close the quotes, open $'
      escaping = true;
      constexpr std::string_view kLetters = "abtnvfr";  // \a is 7, ..., \r is 13
      if (c >= 7 && c <= 13) {
        quoted += '\\';
        quoted += kLetters[c - 7];
      } else {
        quoted += '\\';
        quoted += static_cast<char>('0' + (c >> 6));
        quoted += static_cast<char>('0' + ((c >> 3) & 7));
        quoted += static_cast<char>('0' + (c & 7));
      }
    } else if (ch == '\'') {
      quoted += "'\\''";  // close, a quoted quote, open again
      escaping = false;
    } else {
      if (escaping) quoted += "''";  // close $', open '
      escaping = false;
      quoted += ch;
    }
  }
  return quoted + "'";
}

}  // namespace brisvol
