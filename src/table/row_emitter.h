// The rows of the HTML table, written from the cell text as it comes, in
// pieces cut anywhere: the one implementation of the row rules, used whole by
// BuildHtmlTable and piece by piece by brisvol-pipe.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "table/lead_bytes.h"

namespace brisvol {

// Writes, for every non-empty row of the cell text (rows end at CR LF, cells
// at TAB), "<tr>\r\n<td>" + cells joined by "</td><td>" + "</td>\r\n</tr>\r\n".
// A TAB or CR right after an odd run of lead bytes is the second byte of a
// character and so cell content. The pieces may be cut anywhere, also inside
// a CR LF or a character: the emitter carries what the next piece needs (a
// CR at a piece's end, whether a row is open, the lead-byte run's parity).
class RowEmitter {
 public:
  // Every value in `lead` must be 0x80 or more, as in every double-byte code
  // page, so that TAB, CR and LF are never lead bytes: throws
  // std::invalid_argument otherwise.
  explicit RowEmitter(const LeadBytes& lead);

  // The room from `out` on that Convert needs for a piece of `size` bytes,
  // and Finish for size 0: what they write plus up to 16 bytes they may store
  // past it.
  static constexpr std::size_t Room(std::size_t size) { return 12 * size + 64; }

  // Writes the rows of the next piece of text from `out` on; returns the end
  // of what it wrote.
  char* Convert(std::string_view piece, char* out);
  // Ends the text: writes what the last piece left open.
  char* Finish(char* out);

  // The number of bytes that Convert(rest) and Finish would write, without
  // writing them; the emitter is then at the end of the text.
  std::uint64_t CountRest(std::string_view rest);
  // The same for a whole text, from a fresh emitter's start, faster where
  // no byte is a lead byte; leaves this emitter as it is.
  std::uint64_t CountWhole(std::string_view cells) const;

 private:
  struct Range {
    std::uint8_t first;
    std::uint8_t span;  // last - first
  };
  template <class Out>
  void Run(const std::uint8_t* begin, const std::uint8_t* end, Out& out);
  template <bool kLeads, class Out>
  void Scan(const std::uint8_t* begin, const std::uint8_t* end, Out& out);
  template <class Out>
  void OpenRow(Out& out);
  template <class Out>
  void Close(Out& out);

  LeadBytes lead_;
  std::array<Range, 64> ranges_{};  // the lead bytes as ranges of values
  unsigned rangeCount_ = 0;

  const std::uint8_t* from_ = nullptr;  // content not yet written, in the current piece
  bool rowOpen_ = false;                // "<tr>\r\n<td>" written, row not yet ended
  bool crPending_ = false;              // the last piece ended in a CR that may begin a CR LF
  bool crAtEnd_ = false;                // the current piece ends in such a CR
  bool oddLeads_ = false;               // an odd run of lead bytes ends where the scan stands
};

// Text from Linux programs ends rows in LF alone: writes `piece` to `out`
// with each LF that does not follow a CR read as CR LF (a lone CR stays as
// it is). `afterCr` carries whether the previous piece ended in a CR. `out`
// needs room for twice the piece. Returns the end of what it wrote.
char* ExpandLoneLf(std::string_view piece, bool& afterCr, char* out);

}  // namespace brisvol
