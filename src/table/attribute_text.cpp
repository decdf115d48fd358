#include "table/attribute_text.h"

namespace brisvol {

// The three steps run side by side over each byte: the lines joined with
// CR LF (Add makes the joined text byte by byte), then CR removed where it is
// not a second byte, then LF likewise. Each removal walks the text from the
// left, lead and second bytes in turn, and starts the walk afresh after each
// byte it removed: a removed byte ends the run of lead bytes before it.
void AttributeFlattener::Joined(char c, std::string& out) {
  if (c == '\r' && !crTrail_) return;  // removed, and the walk starts afresh
  crTrail_ = !crTrail_ && lead_.Contains(static_cast<std::uint8_t>(c));
  if (c == '\n' && !lfTrail_) return;
  lfTrail_ = !lfTrail_ && lead_.Contains(static_cast<std::uint8_t>(c));
  out += c;
}

void AttributeFlattener::Add(std::string_view piece, std::string& out) {
  if (ended_) return;
  if (std::size_t nul = piece.find('\0'); nul != std::string_view::npos) {
    piece = piece.substr(0, nul);
    ended_ = true;
  }
  for (char c : piece) {
    const bool lfOfCrLf = c == '\n' && afterCr_;
    afterCr_ = c == '\r';
    if (lfOfCrLf) continue;
    if (c == '\r' || c == '\n') {  // a line ends: CR LF in the joined text
      Joined('\r', out);
      Joined('\n', out);
      lineOpen_ = false;
    } else {
      Joined(c, out);
      lineOpen_ = true;
    }
  }
}

void AttributeFlattener::Finish(std::string& out) {
  if (lineOpen_) {  // the last line, unended, is joined with CR LF too
    Joined('\r', out);
    Joined('\n', out);
  }
  lineOpen_ = false;
  ended_ = true;
}

std::string FlattenAttributeText(std::string_view content, const LeadBytes& lead) {
  std::string flat;
  flat.reserve(content.size() + 2);
  AttributeFlattener flattener(lead);
  flattener.Add(content, flat);
  flattener.Finish(flat);
  return flat;
}

}  // namespace brisvol
