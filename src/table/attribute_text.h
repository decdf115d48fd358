// The attribute text of the table's start tag, made from the bytes of the
// attribute file.
#pragma once

#include <string>
#include <string_view>

#include "table/lead_bytes.h"

namespace brisvol {

// The file's content up to its first NUL, split into lines (CR LF, a lone CR
// or a lone LF ends one), joined again with CR LF after every line, and then
// stripped of CR and of LF. With a double-byte code page, a CR LF after a
// line that ends in a lone lead byte keeps its CR: that CR is taken for the
// character's second byte (and the LF after it then goes).
std::string FlattenAttributeText(std::string_view content, const LeadBytes& lead);

// The same flattening done as the file is read, piece by piece, holding a
// copy of the lead-byte set and a few bits between pieces: Add the pieces in
// order, then Finish. What it appends to `out` is, all together,
// FlattenAttributeText of all the pieces together, for any lead-byte set.
class AttributeFlattener {
 public:
  explicit AttributeFlattener(const LeadBytes& lead) : lead_(lead) {}

  // Appends the flattened `piece`; nothing once a NUL has come.
  void Add(std::string_view piece, std::string& out);
  void Finish(std::string& out);
  // Whether a NUL has come, so that the rest need not be read.
  bool Ended() const { return ended_; }

 private:
  void Joined(char c, std::string& out);

  LeadBytes lead_;
  bool afterCr_ = false;   // the last byte was a CR: an LF now ends no line
  bool lineOpen_ = false;  // bytes have come since the last line end
  bool crTrail_ = false;   // removing CR: the next byte is a second byte
  bool lfTrail_ = false;   // removing LF: the next byte is a second byte
  bool ended_ = false;
};

}  // namespace brisvol
