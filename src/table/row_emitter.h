// The rows of the HTML table, written from the cell text as it comes, in
// pieces cut anywhere: the one implementation of the row rules, used whole by
// BuildHtmlTable and piece by piece by brisvol-pipe.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "table/html_table.h"
#include "table/lead_bytes.h"

namespace brisvol {

// How a scan marks lead bytes: not at all; in a set of at most two ranges
// (that of every double-byte code page but Johab's), compared without a loop
// so that the compiler keeps their four vectors in registers; or in any set,
// a range at a time.
enum class LeadScan { kNone, kTwoRanges, kAnyRanges };

// What the count of a whole text finds.
struct WholeCount {
  TableSize size;
  // Some TAB, CR LF or character to escape is the second byte of a
  // double-byte character. Without one, the lead bytes change nothing: an
  // emitter without them writes the same rows, on the faster scan.
  bool leadsMatter = false;
};

// Writes, for every non-empty row of the cell text (rows end at CR LF, cells
// at TAB), "<tr>\r\n<td>" + cells joined by "</td><td>" + "</td>\r\n</tr>\r\n",
// with header cells and escapes as CellOptions says. A TAB, CR or character
// to escape right after an odd run of lead bytes is the second byte of a
// character and so cell content. The pieces may be cut anywhere, also inside
// a CR LF or a character: the emitter carries what the next piece needs (a
// CR at a piece's end, whether a row is open, the lead-byte run's parity).
//
// It scans the text in blocks of as many bytes as `Mask` has bits, one bit
// per byte (RowEmitter below chooses the width); both widths write the same
// bytes.
template <class Mask>
class BasicRowEmitter {
 public:
  // Every value in `lead` must be 0x80 or more, as in every double-byte code
  // page, so that TAB, CR, LF and the characters to escape are never lead
  // bytes: throws std::invalid_argument otherwise. The emitter keeps a copy
  // of `lead`, so the set need not outlive it.
  explicit BasicRowEmitter(const LeadBytes& lead, CellOptions options = {});

  // The room from `out` on that Convert needs for a piece of `size` bytes,
  // and Finish for size 0: what they write plus up to 16 bytes they may store
  // past it (row_emitter.cpp holds these numbers to the markup).
  static constexpr std::size_t Room(std::size_t size) { return 12 * size + 64; }

  // Writes the rows of the next piece of text from `out` on; returns the end
  // of what it wrote.
  char* Convert(std::string_view piece, char* out);
  // Ends the text: writes what the last piece left open.
  char* Finish(char* out);

  // What Convert(rest) and Finish would write, without writing it: its
  // bytes, and the rows and cells they open, counted by the walk that writes
  // them (the tests hold CountWhole against it). The emitter is then at the
  // end of the text.
  TableSize CountRest(std::string_view rest);
  // The same for a whole text, from a fresh emitter's start, and whether
  // its lead bytes matter; leaves this emitter as it is. It is counted from
  // the numbers of TABs, CR LFs, empty rows and characters to escape, with
  // the second bytes found a block at a time, without the walk: a small part
  // of the write's time.
  WholeCount CountWhole(std::string_view cells) const;

 private:
  struct Range {
    std::uint8_t first;
    std::uint8_t span;  // last - first
  };
  // What a scan of a piece leaves to the piece's end.
  struct Scanned {
    const std::uint8_t* from;  // the content not yet written
    bool crAtEnd;              // the piece ends in a CR that may begin a CR LF
  };
  template <class Out>
  void Run(const std::uint8_t* begin, const std::uint8_t* end, Out& out);
  template <class Out>
  Scanned ScanPiece(const std::uint8_t* begin, const std::uint8_t* end, Out& out);
  template <bool kHeader, class Out>
  Scanned ScanRows(const std::uint8_t* begin, const std::uint8_t* end, Out& out);
  template <LeadScan kLeads, bool kEscape, bool kHeader, class Out>
  Scanned Scan(const std::uint8_t* begin, const std::uint8_t* end, Out& out);
  template <class Out>
  void OpenRow(Out& out);
  template <class Out>
  void EndRow(Out& out);
  template <class Out>
  void Close(Out& out);

  // The lead bytes, copied: as a set for the last, shorter block of a piece,
  // and as ranges of values for the vector compares of the others.
  LeadBytes lead_;
  std::array<Range, 64> ranges_{};
  unsigned rangeCount_ = 0;

  CellOptions options_;

  // What one piece leaves to the next.
  bool header_;             // the header row has not ended yet
  bool rowOpen_ = false;    // "<tr>\r\n<td>" written, row not yet ended
  bool crPending_ = false;  // the last piece ended in a CR that may begin a CR LF
  bool oddLeads_ = false;   // the last piece ended in an odd run of lead bytes
};

// The block width of the program: one machine word of marks, so that the
// scan's masks fit in single registers, 64 bytes on 64-bit systems and 32 on
// 32-bit Windows. 64-bit builds have both, for the tests.
using RowEmitter = BasicRowEmitter<std::uintptr_t>;

extern template class BasicRowEmitter<std::uintptr_t>;
#if UINTPTR_MAX > UINT32_MAX
extern template class BasicRowEmitter<std::uint32_t>;
#endif

// Text from Linux programs ends rows in LF alone: writes `piece` to `out`
// with each LF that does not follow a CR read as CR LF (a lone CR stays as
// it is). `afterCr` carries whether the previous piece ended in a CR. `out`
// needs room for twice the piece. Returns the end of what it wrote.
char* ExpandLoneLf(std::string_view piece, bool& afterCr, char* out);

}  // namespace brisvol
