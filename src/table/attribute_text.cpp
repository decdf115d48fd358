#include "table/attribute_text.h"

namespace brisvol {

// Joining the lines with CR LF and removing CR and then LF, each occurrence
// not on a second byte, comes to this in one walk: a line break (CR, LF or
// both) is removed, except that one at the end of a line ending in half a
// character leaves one CR (its LF always goes, being on a first byte again).
// A break right after a break changes nothing, and the unended last line
// gets the break the joining gave it.
void AttributeFlattener::Add(std::string_view piece, std::string& out) {
  if (ended_) return;
  if (std::size_t nul = piece.find('\0'); nul != std::string_view::npos) {
    piece = piece.substr(0, nul);
    ended_ = true;
  }
  for (char c : piece) {
    if (c == '\r' || c == '\n') {
      if (trail_) out += '\r';
      trail_ = false;
    } else {
      out += c;
      trail_ = !trail_ && lead_.Contains(static_cast<std::uint8_t>(c));
    }
  }
}

void AttributeFlattener::Finish(std::string& out) {
  if (trail_) out += '\r';
  trail_ = false;
  ended_ = true;
}

std::string FlattenAttributeText(std::string_view content, const LeadBytes& lead) {
  std::string flat;
  flat.reserve(content.size() + 1);
  AttributeFlattener flattener(lead);
  flattener.Add(content, flat);
  flattener.Finish(flat);
  return flat;
}

}  // namespace brisvol
