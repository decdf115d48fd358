#include "table/row_emitter.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <stdexcept>

namespace brisvol {
namespace {

// Every store of the writer is 16 bytes wide.
constexpr std::size_t kStore = 16;

// A text of the table's markup, padded so that it is written with one store,
// and the rows and cells it opens.
struct Markup {
  alignas(kStore) char bytes[kStore];
  std::size_t size;
  unsigned rows;
  unsigned cells;
};

constexpr Markup MakeMarkup(std::string_view text, unsigned rows = 0, unsigned cells = 0) {
  if (text.size() > kStore) throw std::length_error("markup longer than one store");
  Markup markup{{}, text.size(), rows, cells};
  for (std::size_t i = 0; i < text.size(); ++i) markup.bytes[i] = text[i];
  return markup;
}

// The markup of a row and its cells: data cells, or the header row's.
struct CellMarkup {
  Markup rowStart, separator, rowEnd;
};
constexpr CellMarkup kDataCells{MakeMarkup("<tr>\r\n<td>", 1, 1), MakeMarkup("</td><td>", 0, 1),
                                MakeMarkup("</td>\r\n</tr>\r\n")};
constexpr CellMarkup kHeaderCells{MakeMarkup("<tr>\r\n<th>", 1, 1), MakeMarkup("</th><th>", 0, 1),
                                  MakeMarkup("</th>\r\n</tr>\r\n")};
constexpr const CellMarkup& Cells(bool header) { return header ? kHeaderCells : kDataCells; }
// The count without lead bytes knows only the data cells' sizes.
static_assert(kHeaderCells.rowStart.size == kDataCells.rowStart.size &&
              kHeaderCells.separator.size == kDataCells.separator.size &&
              kHeaderCells.rowEnd.size == kDataCells.rowEnd.size);
constexpr Markup kCr = MakeMarkup("\r");
constexpr std::size_t kCrLf = 2;  // the bytes of the CR LF a row's end stands for

// The escaped characters and their entities, found by the character's low
// six bits, which differ for the four: " & < > are 0x22 0x26 0x3C 0x3E.
constexpr char kEscaped[] = {'&', '<', '>', '"'};
constexpr std::size_t EntityIndex(std::uint8_t c) { return c & 63; }
constexpr std::array<Markup, 64> MakeEntities() {
  std::array<Markup, 64> entities{};
  entities[EntityIndex('&')] = MakeMarkup("&amp;");
  entities[EntityIndex('<')] = MakeMarkup("&lt;");
  entities[EntityIndex('>')] = MakeMarkup("&gt;");
  entities[EntityIndex('"')] = MakeMarkup("&quot;");
  return entities;
}
constexpr std::array<Markup, 64> kEntities = MakeEntities();
constexpr bool Escaped(std::uint8_t c) {
  return std::find(std::begin(kEscaped), std::end(kEscaped), static_cast<char>(c)) != std::end(kEscaped);
}
constexpr std::size_t LongestEntity() {
  std::size_t longest = 0;
  for (char c : kEscaped) longest = std::max(longest, kEntities[EntityIndex(c)].size);
  return longest;
}

// Room() from the markup. Per byte of a piece at most kRoomPerByte: a TAB
// writes a separator, a character to escape its entity, any other byte
// itself, a CR LF a row's end and the start of the row it ends. Beyond that,
// once a piece: the start of the row it leaves open, the CR the last piece
// left, the rest of a row's end for an LF at its start, and the last store's
// bytes past the end. Finish writes a row's start, that CR and a row's end,
// and the same store: more than a piece's once-over part, so Room(0) is held
// to Finish's.
constexpr std::size_t kRoomPerByte =
    std::max({kDataCells.separator.size, LongestEntity(),
              (kDataCells.rowStart.size + kDataCells.rowEnd.size + kCrLf - 1) / kCrLf});
static_assert(RowEmitter::Room(1) - RowEmitter::Room(0) >= kRoomPerByte);
static_assert(RowEmitter::Room(0) >= kDataCells.rowStart.size + kCr.size + kDataCells.rowEnd.size + kStore);

// Writes the rows into memory with room to spare (Room): every store is
// kStore bytes wide, and what follows overwrites what it put past the end of
// its text.
struct Writer {
  char* at;
  void Put(const Markup& markup) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_load_si128(reinterpret_cast<const __m128i*>(markup.bytes)));
    at += markup.size;
  }
  // Copies `length` bytes of content from `from`; `end` bounds what may be read.
  void Copy(const std::uint8_t* from, std::size_t length, const std::uint8_t* end) {
    char* to = at;
    at += length;
    for (; length > kStore; length -= kStore, from += kStore, to += kStore)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
    if (end - from >= static_cast<std::ptrdiff_t>(kStore))  // also when nothing is left: the store then writes only past the end
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
    else
      std::memcpy(to, from, length);
  }
};

// Counts what the writer would write.
struct Counter {
  TableSize size;
  void Put(const Markup& markup) {
    size.bytes += markup.size;
    size.rows += markup.rows;
    size.cells += markup.cells;
  }
  void Copy(const std::uint8_t*, std::size_t length, const std::uint8_t*) { size.bytes += length; }
};

// Defined below, where the calls reach them: the file reads in call order,
// from a piece's conversion down to the masks, then the counts.
// The second bytes of a block: the bytes right after an odd run of lead
// bytes, as marks of `Mask` (bit 0 the block's first byte). `carried` is 1
// when the block's first byte is a second byte, and becomes 1 when the next
// block's is. The runs that begin on an odd bit are added to the leads, so
// that each carries out of its run at the run's end: the carry lands on an
// even bit after such a run of odd length and an odd bit after one of even
// length; flipping the even and odd bits under that carry gives, for every
// run, the bits after it of odd distance from its start. With L a lead byte,
// bit 0 on the left:
//
//   text        a  L  L  L  b  L  c  L  L  d
//   bit         0  1  2  3  4  5  6  7  8  9
//   leads       .  1  1  1  .  1  .  1  1  .
//   follows     .  .  1  1  1  .  1  .  1  1   (right after a lead byte)
//   second      .  .  1  .  1  .  1  .  1  .   (b, c: after runs of 3 and 1)
//
template <class Mask>
Mask SecondBytes(Mask leads, Mask& carried) {
  constexpr Mask kEven = static_cast<Mask>(0x5555555555555555ULL);
  leads &= ~carried;  // a lead byte that is a second byte begins no run
  const Mask follows = static_cast<Mask>(leads << 1) | carried;
  const Mask oddStarts = leads & ~kEven & ~follows;
  const Mask sum = oddStarts + leads;
  carried = sum < leads;  // the carry out of the block's last run
  return (kEven ^ static_cast<Mask>(sum << 1)) & follows;
}

// The lead-byte ranges as vectors, to mark the lead bytes of 16 bytes at a
// time.
template <LeadScan kLeads>
struct LeadMarker {
  static constexpr unsigned kCapacity = kLeads == LeadScan::kAnyRanges ? 64 : 2;
  // Every range lies in 0x80 to 0xFF, so that its span is at most 0x7F.
  template <class Range>
  LeadMarker(const Range* ranges, unsigned rangeCount) : count(kLeads == LeadScan::kTwoRanges ? 2 : rangeCount) {
    for (unsigned r = 0; r < count; ++r) {
      // A range of two that the set lacks marks nothing: no byte is below -0x80.
      biases[r] = _mm_set1_epi8(r < rangeCount ? static_cast<char>(ranges[r].first + 0x80) : 0);
      limits[r] = _mm_set1_epi8(static_cast<char>(r < rangeCount ? ranges[r].span - 0x7F : -0x80));
    }
  }
  // One bit for each byte of `v`, set for a lead byte.
  unsigned Mark(__m128i v) const {
    __m128i in = _mm_setzero_si128();
    for (unsigned r = 0; r < (kLeads == LeadScan::kTwoRanges ? 2 : count); ++r) {
      // first <= v <= first + span as one signed compare (SSE2 has no
      // unsigned one): v - first - 0x80 runs from -0x80 on at first, so it
      // is below span - 0x7F for the range's values alone. For 0x81 to 0x9F:
      // 0x81 gives -0x80 and 0x9F -0x62, below -0x61; 0xA0 gives -0x61 and
      // 0x80 +0x7F, neither below.
      in = _mm_or_si128(in, _mm_cmpgt_epi8(limits[r], _mm_sub_epi8(v, biases[r])));
    }
    return static_cast<unsigned>(_mm_movemask_epi8(in));
  }

  unsigned count;
  __m128i biases[kCapacity], limits[kCapacity];
};

// Calls `scan` with the LeadScan that the `rangeCount` ranges of a set need.
template <class Scan>
decltype(auto) WithLeads(unsigned rangeCount, Scan&& scan) {
  if (rangeCount == 0) return scan(std::integral_constant<LeadScan, LeadScan::kNone>());
  if (rangeCount <= 2) return scan(std::integral_constant<LeadScan, LeadScan::kTwoRanges>());
  return scan(std::integral_constant<LeadScan, LeadScan::kAnyRanges>());
}

template <class Mask, LeadScan kLeads, bool kEscape>
WholeCount CountRows(const std::uint8_t* p, std::size_t n, const LeadMarker<kLeads>& marker, const LeadBytes& lead);

}  // namespace

template <class Mask>
BasicRowEmitter<Mask>::BasicRowEmitter(const LeadBytes& lead, CellOptions options)
    : lead_(lead), options_(options), header_(options.header) {
  // Runs of values of 0x80 and more: at most 64 of them.
  for (LeadBytes::Range range : lead.Ranges()) {
    if (range.first < 0x80) throw std::invalid_argument("a lead byte below 0x80");
    ranges_[rangeCount_++] = {range.first, static_cast<std::uint8_t>(range.last - range.first)};
  }
}

template <class Mask>
char* BasicRowEmitter<Mask>::Convert(std::string_view piece, char* out) {
  Writer writer{out};
  const auto* begin = reinterpret_cast<const std::uint8_t*>(piece.data());
  Run(begin, begin + piece.size(), writer);
  return writer.at;
}

template <class Mask>
char* BasicRowEmitter<Mask>::Finish(char* out) {
  Writer writer{out};
  Close(writer);
  return writer.at;
}

// One piece: the CR the last piece left, the scan, and the content after the
// scan's last stop (all of it but a final CR, which the next piece decides).
template <class Mask>
template <class Out>
void BasicRowEmitter<Mask>::Run(const std::uint8_t* begin, const std::uint8_t* end, Out& out) {
  if (begin == end) return;
  if (crPending_) {
    crPending_ = false;
    if (*begin == '\n') {
      EndRow(out);
      ++begin;
    } else {
      OpenRow(out);
      out.Put(kCr);
    }
  }
  const Scanned scanned = ScanPiece(begin, end, out);
  const std::uint8_t* contentEnd = scanned.crAtEnd ? end - 1 : end;
  if (scanned.from < contentEnd) {
    OpenRow(out);
    out.Copy(scanned.from, contentEnd - scanned.from, end);
  }
  crPending_ = scanned.crAtEnd;
}

// The scan of a piece: while the header row lasts, with its markup, up to
// its end; then with the data cells'.
template <class Mask>
template <class Out>
auto BasicRowEmitter<Mask>::ScanPiece(const std::uint8_t* begin, const std::uint8_t* end, Out& out) -> Scanned {
  if (header_) {
    const Scanned head = ScanRows<true>(begin, end, out);
    if (header_) return head;  // the header row goes on in the next piece
    begin = head.from;
  }
  return ScanRows<false>(begin, end, out);
}

// The scan that the lead bytes and the options ask for, each its own
// instance, so that a table without them runs the loop it always ran.
template <class Mask>
template <bool kHeader, class Out>
auto BasicRowEmitter<Mask>::ScanRows(const std::uint8_t* begin, const std::uint8_t* end, Out& out) -> Scanned {
  return WithLeads(rangeCount_, [&](auto leads) {
    return options_.escape ? Scan<leads(), true, kHeader>(begin, end, out) : Scan<leads(), false, kHeader>(begin, end, out);
  });
}

// Scans [p, end) a block at a time: marks its TABs and CRs (and lead bytes,
// and with escaping the characters to escape) in bit masks, walks the marked
// stops, and writes the content before each TAB, character to escape or
// CR LF that ends a cell or row, and the markup in its place. The header
// row's scan ends after that row.
//
// Kept in registers: the walk's state (the output cursor, where the content
// begins, whether a row is open, the lead-byte run's parity) is copied into
// locals and the walk is inlined into the block loop, since members would be
// reloaded after each store of the output, which may alias them. The i686
// build has six registers for the walk, so one mask marks the stops, TABs
// and CRs alike, and the byte at a stop tells which: a mask of TABs kept
// beside it left the stops or the output cursor on the stack, a tenth and
// more of the time of its rows.
template <class Mask>
template <LeadScan kLeads, bool kEscape, bool kHeader, class Out>
auto BasicRowEmitter<Mask>::Scan(const std::uint8_t* p, const std::uint8_t* end, Out& sink) -> Scanned {
  constexpr unsigned kBlock = 8 * sizeof(Mask);  // bytes a block, one bit each
  constexpr const CellMarkup& cells = Cells(kHeader);
  constexpr bool kMarksLeads = kLeads != LeadScan::kNone;
  Out out = sink;
  const std::uint8_t* from = p;
  bool rowOpen = rowOpen_;
  Mask carried = oddLeads_;  // the next block's first byte is a second byte
  bool crAtEnd = false;
  bool headerEnded = false;

  auto walk = [&](const std::uint8_t* block, Mask stops) __attribute__((always_inline)) {
    // stops & (stops - 1) clears the lowest stop; countr_zero finds the next.
    for (; stops != 0; stops &= stops - 1) {
      const unsigned k = static_cast<unsigned>(std::countr_zero(stops));
      const std::uint8_t* at = block + k;
      const std::uint8_t c = *at;  // which stop: a load from the block just marked
      if (c != '\r') {  // a TAB, or a character to escape
        if (!rowOpen) out.Put(cells.rowStart);
        rowOpen = true;
        out.Copy(from, at - from, end);
        out.Put(!kEscape || c == '\t' ? cells.separator : kEntities[EntityIndex(c)]);
        from = at + 1;
        continue;
      }
      if (at + 1 == end) {  // the next piece decides
        crAtEnd = true;
        break;
      }
      if (at[1] != '\n') continue;  // a lone CR is content
      if (rowOpen || at != from) {
        if (!rowOpen) out.Put(cells.rowStart);
        out.Copy(from, at - from, end);
        out.Put(cells.rowEnd);
        rowOpen = false;
        if (kHeader) {  // the rest of the piece has data cells
          from = at + 2;
          headerEnded = true;
          return;
        }
      }
      from = at + 2;
    }
  };

  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i cr = _mm_set1_epi8('\r');
  const LeadMarker<kLeads> leadMarker(ranges_.data(), rangeCount_);
  const __m128i amp = _mm_set1_epi8('&'), lt = _mm_set1_epi8('<'), gt = _mm_set1_epi8('>'),
                quot = _mm_set1_epi8('"');
  auto stopMarks = [&](__m128i v) {
    __m128i stop = _mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, cr));
    if (kEscape)
      stop = _mm_or_si128(stop, _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, amp), _mm_cmpeq_epi8(v, lt)),
                                             _mm_or_si128(_mm_cmpeq_epi8(v, gt), _mm_cmpeq_epi8(v, quot))));
    return static_cast<Mask>(static_cast<unsigned>(_mm_movemask_epi8(stop)));
  };
  for (; static_cast<std::size_t>(end - p) >= kBlock; p += kBlock) {
    Mask stops = 0, leads = 0;
    for (unsigned part = 0; part < kBlock; part += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + part));
      stops |= stopMarks(v) << part;
      if (kMarksLeads) leads |= static_cast<Mask>(leadMarker.Mark(v)) << part;
    }
    if (kMarksLeads) stops &= ~SecondBytes(leads, carried);  // a stop on a second byte is content
    if (stops != 0) {
      walk(p, stops);
      if (kHeader && headerEnded) break;
    }
  }
  if (p < end && !(kHeader && headerEnded)) {  // the last, shorter block, marked a byte at a time
    Mask stops = 0, leads = 0;
    const auto length = static_cast<unsigned>(end - p);
    for (unsigned i = 0; i < length; ++i) {
      stops |= Mask{p[i] == '\t' || p[i] == '\r' || (kEscape && Escaped(p[i]))} << i;
      leads |= Mask{lead_.Contains(p[i])} << i;
    }
    if (kMarksLeads) {
      // No carry leaves a block this short (its top bits are not lead
      // bytes): the byte after it is a second byte when its bit is set.
      const Mask second = SecondBytes(leads, carried);
      stops &= ~second;
      carried = (second >> length) & 1;
    }
    walk(p, stops);
  }
  sink = out;
  rowOpen_ = rowOpen;
  // Right after the header row's CR LF no run of lead bytes is open.
  oddLeads_ = kHeader && headerEnded ? false : carried != 0;
  if (kHeader && headerEnded) header_ = false;
  return {from, crAtEnd};
}


template <class Mask>
template <class Out>
void BasicRowEmitter<Mask>::OpenRow(Out& out) {
  if (!rowOpen_) out.Put(Cells(header_).rowStart);
  rowOpen_ = true;
}

template <class Mask>
template <class Out>
void BasicRowEmitter<Mask>::EndRow(Out& out) {
  if (!rowOpen_) return;
  out.Put(Cells(header_).rowEnd);
  rowOpen_ = false;
  header_ = false;
}

template <class Mask>
template <class Out>
void BasicRowEmitter<Mask>::Close(Out& out) {
  if (crPending_) {
    OpenRow(out);
    out.Put(kCr);
    crPending_ = false;
  }
  EndRow(out);
}

template <class Mask>
TableSize BasicRowEmitter<Mask>::CountRest(std::string_view rest) {
  Counter counter;
  const auto* begin = reinterpret_cast<const std::uint8_t*>(rest.data());
  Run(begin, begin + rest.size(), counter);
  Close(counter);
  return counter.size;
}

template <class Mask>
WholeCount BasicRowEmitter<Mask>::CountWhole(std::string_view cells) const {
  const auto* p = reinterpret_cast<const std::uint8_t*>(cells.data());
  return WithLeads(rangeCount_, [&](auto leads) {
    const LeadMarker<leads()> marker(ranges_.data(), rangeCount_);
    return options_.escape ? CountRows<Mask, leads(), true>(p, cells.size(), marker, lead_)
                           : CountRows<Mask, leads(), false>(p, cells.size(), marker, lead_);
  });
}

// The program's width, and on 64-bit builds the 32-bit one as well, so that
// the tests and the fuzzer run the walk brisvol.exe ships.
template class BasicRowEmitter<std::uintptr_t>;
#if UINTPTR_MAX > UINT32_MAX
template class BasicRowEmitter<std::uint32_t>;
#endif

namespace {

// The sum of the 16 byte counts in `counts` (each at most 255): the sum of
// absolute differences against zero adds each half's 8 bytes into its
// 64-bit lane, one instruction where popcount would need POPCNT, which the
// i686 build's SSE2 does not have.
std::uint64_t Total(__m128i counts) {
  const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
  return static_cast<std::uint64_t>(_mm_cvtsi128_si32(sums)) +
         static_cast<std::uint64_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
}

// What each escaped character adds: "&amp;" for "&" adds 4, say.
constexpr std::uint64_t Adds(char c) { return kEntities[EntityIndex(c)].size - 1; }

// The size of the rows of a whole text, counted without a branch per cell:
// every CR LF not on a second byte ends a row and every such TAB a cell, so
// the size follows from the numbers of TABs, CR LFs and empty rows, and the
// cells are the rows and the TABs (a TAB makes its row non-empty). Escaping
// adds each entity's bytes beyond its character's; the header row's markup
// is as long as the data cells'. The numbers are counted 16 bytes at a time
// in byte counters. With lead bytes, the second bytes of each block that
// holds a byte of 0x80 or more (or begins with a second byte) are found as
// well, and the few stops that stand on one (none in well-formed text) are
// taken back one by one. The tests and the fuzzer hold it against what the
// emitter writes.
template <class Mask, LeadScan kLeads, bool kEscape>
WholeCount CountRows(const std::uint8_t* p, std::size_t n, const LeadMarker<kLeads>& marker, const LeadBytes& lead) {
  constexpr std::size_t kBlock = 8 * sizeof(Mask);
  constexpr bool kMarksLeads = kLeads != LeadScan::kNone;
  auto crLfAt = [&](std::size_t i) { return i + 1 < n && p[i] == '\r' && p[i + 1] == '\n'; };
  std::uint64_t tabs = 0, crLfs = 0, adjacent = 0;  // adjacent: a CR LF right after another
  std::uint64_t escaped = 0;  // the bytes that entities add
  bool leadsMatter = false;   // a stop stands on a second byte
  std::size_t i = 0;
  Mask carried = 0;  // the byte at i is a second byte
  const __m128i tab = _mm_set1_epi8('\t'), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  const __m128i amp = _mm_set1_epi8('&'), lt = _mm_set1_epi8('<'), gt = _mm_set1_epi8('>'),
                quot = _mm_set1_epi8('"');
  static_assert(Adds('<') == Adds('>'));  // one count for both
  auto load = [&](std::size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)); };
  // A stop on a second byte, counted below as a TAB, a CR LF or a character
  // to escape, is content: its count is taken back.
  auto takeBack = [&](std::size_t at) {
    leadsMatter = true;
    if (p[at] == '\t') {
      --tabs;
    } else if (p[at] == '\r') {  // marked only as the CR of a CR LF
      --crLfs;
      adjacent -= crLfAt(at + 2);
    } else {
      escaped -= Adds(static_cast<char>(p[at]));
    }
  };
  constexpr std::size_t kReach = kBlock + 3;  // a block loads 16 bytes at each part, + 1, + 2 and + 3
  constexpr int kRounds = 255 / (kBlock / 16);  // a byte counter holds 255 parts
  while (i + kReach <= n) {
    __m128i tabCounts = _mm_setzero_si128(), crLfCounts = tabCounts, adjacentCounts = tabCounts;
    __m128i ampCounts = tabCounts, angleCounts = tabCounts, quotCounts = tabCounts;
    for (int round = 0; round < kRounds && i + kReach <= n; ++round, i += kBlock) {
      Mask stops = 0;
      __m128i high = _mm_setzero_si128();  // the top bits of the block's bytes, or-ed
      for (unsigned part = 0; part < kBlock; part += 16) {
        const __m128i v = load(i + part);
        const __m128i tabs16 = _mm_cmpeq_epi8(v, tab);
        const __m128i here = _mm_and_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(load(i + part + 1), lf));
        const __m128i twoOn =
            _mm_and_si128(_mm_cmpeq_epi8(load(i + part + 2), cr), _mm_cmpeq_epi8(load(i + part + 3), lf));
        // A compare's match is 0xFF, -1: subtracting it adds one to the count.
        tabCounts = _mm_sub_epi8(tabCounts, tabs16);
        crLfCounts = _mm_sub_epi8(crLfCounts, here);
        adjacentCounts = _mm_sub_epi8(adjacentCounts, _mm_and_si128(here, twoOn));
        __m128i stops16 = _mm_or_si128(tabs16, here);
        if (kEscape) {
          const __m128i amps = _mm_cmpeq_epi8(v, amp);
          const __m128i angles = _mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmpeq_epi8(v, gt));
          const __m128i quots = _mm_cmpeq_epi8(v, quot);
          ampCounts = _mm_sub_epi8(ampCounts, amps);
          angleCounts = _mm_sub_epi8(angleCounts, angles);
          quotCounts = _mm_sub_epi8(quotCounts, quots);
          stops16 = _mm_or_si128(stops16, _mm_or_si128(amps, _mm_or_si128(angles, quots)));
        }
        if (kMarksLeads) {
          stops |= static_cast<Mask>(static_cast<unsigned>(_mm_movemask_epi8(stops16))) << part;
          high = _mm_or_si128(high, v);
        }
      }
      // Every lead byte is 0x80 or more: a block of ASCII has a second byte
      // only where one is carried in.
      if (kMarksLeads && (_mm_movemask_epi8(high) != 0 || carried != 0)) {
        Mask leads = 0;
        for (unsigned part = 0; part < kBlock; part += 16) leads |= static_cast<Mask>(marker.Mark(load(i + part))) << part;
        for (Mask content = stops & SecondBytes(leads, carried); content != 0; content &= content - 1)
          takeBack(i + static_cast<unsigned>(std::countr_zero(content)));
      }
    }
    tabs += Total(tabCounts);
    crLfs += Total(crLfCounts);
    adjacent += Total(adjacentCounts);
    if (kEscape) escaped += Adds('&') * Total(ampCounts) + Adds('<') * Total(angleCounts) + Adds('"') * Total(quotCounts);
  }
  // The rest a byte at a time; it holds the last two bytes of the text.
  bool second = carried != 0;
  bool endsInCrLf = false;  // the text ends in a CR LF that ends a row
  for (; i < n; ++i) {
    if (second) {
      leadsMatter = leadsMatter || p[i] == '\t' || crLfAt(i) || (kEscape && Escaped(p[i]));
    } else {
      if (kEscape && Escaped(p[i])) escaped += Adds(static_cast<char>(p[i]));
      tabs += p[i] == '\t';
      if (crLfAt(i)) {
        ++crLfs;
        adjacent += crLfAt(i + 2);
        endsInCrLf = i + 2 == n;
      }
    }
    second = kMarksLeads && !second && lead.Contains(p[i]);
  }
  const std::uint64_t emptyRows = (n == 0) + crLfAt(0) + endsInCrLf + adjacent;
  const std::uint64_t rows = crLfs + 1 - emptyRows;
  // Each TAB gives way to a separator, each CR LF to a row's end, and each
  // row shown has a start and an end.
  constexpr std::uint64_t kPerTab = kDataCells.separator.size - 1;
  constexpr std::uint64_t kPerRow = kDataCells.rowStart.size + kDataCells.rowEnd.size;
  return {{(n - kCrLf * crLfs) + kPerTab * tabs + kPerRow * rows + escaped, rows, rows + tabs}, leadsMatter};
}

}  // namespace

char* ExpandLoneLf(std::string_view piece, bool& afterCr, char* out) {
  const char* p = piece.data();
  const char* const end = p + piece.size();
  while (p < end) {
    const auto* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
    const char* stop = lf != nullptr ? lf : end;
    std::memcpy(out, p, stop - p);
    out += stop - p;
    if (lf == nullptr) break;
    if (!(lf > piece.data() ? lf[-1] == '\r' : afterCr)) *out++ = '\r';
    *out++ = '\n';
    p = lf + 1;
  }
  if (!piece.empty()) afterCr = piece.back() == '\r';
  return out;
}

}  // namespace brisvol
