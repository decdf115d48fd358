// UTF-16 text, as Windows gives command lines and file names, as bytes and
// back: WTF-8, which is UTF-8 that also holds a lone surrogate (as the three
// bytes UTF-8 would give it), so that every name comes back as it was.
#pragma once

#include <string>
#include <string_view>

namespace brisvol {

std::string Wtf8(std::u16string_view text);
// Back to UTF-16; a byte that begins no WTF-8 sequence becomes U+FFFD.
std::u16string Utf16OfWtf8(std::string_view text);

}  // namespace brisvol
