// The text exchange with the clipboard, in CF_TEXT only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "system.h"

namespace brisvol {

// What a read saw: the text, and the clipboard's sequence number once the
// read had closed it, which tells whether the clipboard changed since.
// After the close, not before: a spreadsheet answers the read with a delayed
// rendering, which Windows may count as a change at the close (Wine cannot
// show whether it does), and a false "changed" box after every such copy
// would cost far more than the few microseconds between the close and the
// query in which another program's change goes unseen.
struct ClipboardRead {
  std::string text;
  std::uint32_t sequence;
};

// The clipboard's CF_TEXT up to its first NUL (never past the block's end);
// empty when it holds no text. Changes nothing on the clipboard. Raises
// Exception when the clipboard cannot be opened.
ClipboardRead ReadClipboardText(System& system, WindowHandle owner);

// Makes `text` the clipboard's only text, handed over at once so that it
// outlives the process. `readSequence` is the read's sequence number: when
// the clipboard's differs once it is open, another program has changed it
// since the read, and nothing is written (Exception); a process without
// access to the number sees 0 both times and writes. The earlier contents
// stay when the clipboard cannot be opened, has changed, or the block cannot
// be made; the block is freed on every failure before the handover.
void WriteClipboardText(System& system, WindowHandle owner, std::string_view text,
                        std::uint32_t readSequence);

}  // namespace brisvol
