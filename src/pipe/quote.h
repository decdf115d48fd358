// File names in brisvol-pipe's messages, quoted as the GNU tools quote them.
#pragma once

#include <string>
#include <string_view>

namespace brisvol {

// Which characters of a name can be shown as they are.
enum class NameText {
  kLocale,  // those the C library's LC_CTYPE locale prints (mbrtowc, iswprint)
  kUtf8,    // the name is UTF-8: all but its controls (C0, DEL, C1) and bad bytes
};

// `name` as it is when no byte of it means anything to the shell (or ends
// the name in a message, as ':' would); otherwise in single quotes, a single
// quote as '\'' and each byte that cannot be shown as $'\n' or $'\302'
// between them, or in double quotes when a single quote is all that needs
// them.
std::string QuotedName(std::string_view name, NameText text);

}  // namespace brisvol
