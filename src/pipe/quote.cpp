#include "pipe/quote.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <vector>

namespace brisvol {
namespace {

// One character of a name: its bytes, and whether it can be shown as it is.
struct Character {
  std::string_view bytes;
  bool shown;
};

// The length of the well-formed UTF-8 sequence that begins `text`, or 0.
std::size_t Utf8Length(std::string_view text) {
  const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(text[at]); };
  const std::uint8_t lead = byte(0);
  std::size_t length;
  std::uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  else return 0;
  if (lead == 0xE0) low = 0xA0;       // no overlong forms
  else if (lead == 0xED) high = 0x9F;  // no surrogates
  else if (lead == 0xF0) low = 0x90;
  else if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t at = 2; at < length; ++at)
    if ((byte(at) & 0xC0) != 0x80) return 0;
  return length;
}

Character FirstCharacter(std::string_view name, NameText text) {
  const auto lead = static_cast<std::uint8_t>(name[0]);
  if (text == NameText::kUtf8) {
    const std::size_t length = Utf8Length(name);
    if (length == 0) return {name.substr(0, 1), false};
    // C1 controls, U+0080 to U+009F, are C2 80 to C2 9F.
    const bool control = lead < 0x20 || lead == 0x7F ||
                         (lead == 0xC2 && static_cast<std::uint8_t>(name[1]) < 0xA0);
    return {name.substr(0, length), !control};
  }
  if (MB_CUR_MAX == 1) return {name.substr(0, 1), std::isprint(lead) != 0};
  std::mbstate_t state{};
  wchar_t character;
  const std::size_t length = std::mbrtowc(&character, name.data(), name.size(), &state);
  if (length == 0 || length > name.size()) return {name.substr(0, 1), false};  // bad or cut short
  return {name.substr(0, length), std::iswprint(static_cast<std::wint_t>(character)) != 0};
}

std::vector<Character> CharactersOf(std::string_view name, NameText text) {
  std::vector<Character> characters;
  for (std::size_t at = 0; at < name.size();) {
    characters.push_back(FirstCharacter(name.substr(at), text));
    at += characters.back().bytes.size();
  }
  return characters;
}

// Bytes that stand for themselves anywhere in a shell word.
bool Plain(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         std::string_view("%+,-./]_@").find(c) != std::string_view::npos;
}

// Whether the character at `at` needs quotes around the name, and whether it
// may stand in double quotes unchanged.
struct Need {
  bool quotes;
  bool doubleQuotable;
};

Need NeedOf(const std::vector<Character>& characters, std::size_t at) {
  const Character& character = characters[at];
  if (!character.shown) return {true, false};
  const char c = character.bytes[0];
  if (character.bytes.size() > 1 || static_cast<std::uint8_t>(c) >= 0x80)
    return {false, true};  // a character the locale prints
  if (Plain(c)) return {false, true};
  if (c == '\'' || c == ' ') return {true, true};
  if (c == '#' || c == '~') return {at == 0, at == 0};  // special at the start of a word
  if (c == '{' || c == '}') return {characters.size() == 1, characters.size() == 1};  // alone
  return {true, false};  // ':' and the shell's own characters
}

// `c` as an escape inside $'...': \n for the controls that have a letter,
// otherwise three octal digits (\302).
std::string Escaped(std::uint8_t c) {
  constexpr std::string_view kLetters = "abtnvfr";  // \a is 7, ..., \r is 13
  if (c >= 7 && c <= 13) return {'\\', kLetters[c - 7]};
  return {'\\', static_cast<char>('0' + (c >> 6)), static_cast<char>('0' + ((c >> 3) & 7)),
          static_cast<char>('0' + (c & 7))};
}

}  // namespace

std::string QuotedName(std::string_view name, NameText text) {
  const std::vector<Character> characters = CharactersOf(name, text);
  bool quotes = name.empty(), doubleQuotable = true, singleQuote = false;
  for (std::size_t at = 0; at < characters.size(); ++at) {
    Need need = NeedOf(characters, at);
    quotes |= need.quotes;
    doubleQuotable &= need.doubleQuotable;
    singleQuote |= characters[at].bytes == "'";
  }
  if (!quotes) return std::string(name);
  if (singleQuote && doubleQuotable) return std::string(1, '"').append(name).append(1, '"');

  std::string quoted = "'";
  bool escaping = false;  // inside $'...'
  for (const Character& character : characters) {
    if (!character.shown) {
      if (!escaping) quoted += "'$'";  // close the quotes, open $'
      escaping = true;
      for (char c : character.bytes) quoted += Escaped(static_cast<std::uint8_t>(c));
    } else if (character.bytes == "'") {
      quoted += "'\\''";  // close, a quoted quote, open again
      escaping = false;
    } else {
      if (escaping) quoted += "''";  // close $', open '
      escaping = false;
      quoted += character.bytes;
    }
  }
  return quoted + "'";
}

}  // namespace brisvol
