// File names in brisvol-pipe's messages, quoted as the GNU tools quote them.
#pragma once

#include <string>
#include <string_view>

namespace brisvol {

// `name` as it is when no byte of it means anything to the shell (or ends
// the name in a message, as ':' would); otherwise in single quotes, a single
// quote as '\'' and each control character as $'\n' or $'\177' between
// them, or in double quotes when a single quote is all that needs them.
// Bytes from 0x80 on count as text, as in a UTF-8 locale.
std::string QuotedName(std::string_view name);

}  // namespace brisvol
