// The text exchange with the clipboard, in CF_TEXT only.
#pragma once

#include <string>
#include <string_view>

#include "system.h"

namespace brisvol {

// The clipboard's CF_TEXT up to its first NUL (never past the block's end);
// empty when it holds no text. Changes nothing on the clipboard. Raises
// Exception when the clipboard cannot be opened.
std::string ReadClipboardText(System& system, WindowHandle owner);

// Makes `text` the clipboard's only text, handed over at once so that it
// outlives the process. The earlier contents stay when the clipboard cannot
// be opened or the block cannot be made; the block is freed on every failure
// before the handover.
void WriteClipboardText(System& system, WindowHandle owner, std::string_view text);

}  // namespace brisvol
