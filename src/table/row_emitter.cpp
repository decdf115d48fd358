#include "table/row_emitter.h"

#include <emmintrin.h>

#include <bit>
#include <cstring>
#include <stdexcept>

namespace brisvol {
namespace {

// A text of the table's markup, padded so that it is written with one
// 16-byte store.
struct Piece {
  alignas(16) char bytes[16];
  std::size_t size;
};

constexpr Piece MakePiece(std::string_view text) {
  Piece piece{{}, text.size()};
  for (std::size_t i = 0; i < text.size(); ++i) piece.bytes[i] = text[i];
  return piece;
}

constexpr Piece kRowStart = MakePiece("<tr>\r\n<td>");
constexpr Piece kCellSeparator = MakePiece("</td><td>");
constexpr Piece kRowEnd = MakePiece("</td>\r\n</tr>\r\n");
constexpr Piece kCr = MakePiece("\r");

// Writes the rows into memory with room to spare (RowEmitter::Room): every
// store is 16 bytes wide, and what follows overwrites what it put past the
// end of its text.
struct Writer {
  char* at;
  void Put(const Piece& piece) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_load_si128(reinterpret_cast<const __m128i*>(piece.bytes)));
    at += piece.size;
  }
  // Copies `length` bytes of content from `from`; `end` bounds what may be read.
  void Copy(const std::uint8_t* from, std::size_t length, const std::uint8_t* end) {
    char* to = at;
    at += length;
    for (; length >= 16; length -= 16, from += 16, to += 16)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
    if (length == 0) return;
    if (end - from >= 16)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
    else
      std::memcpy(to, from, length);
  }
};

// Counts what the writer would write.
struct Counter {
  std::uint64_t size = 0;  // wider than size_t on 32-bit Windows, where the table may not fit
  void Put(const Piece& piece) { size += piece.size; }
  void Copy(const std::uint8_t*, std::size_t length, const std::uint8_t*) { size += length; }
};

// Whether the run of lead bytes that ends right before bit `k` of a block is
// odd. `leads` marks the block's lead bytes; `carried` is the parity of the
// run that ends where the block begins.
bool OddRunBefore(unsigned k, std::uint32_t leads, bool carried) {
  const std::uint32_t nonLeads = ~leads & ((std::uint32_t{1} << k) - 1);
  if (nonLeads == 0) return carried != ((k & 1) != 0);
  return ((k - static_cast<unsigned>(std::bit_width(nonLeads))) & 1) != 0;
}

}  // namespace

RowEmitter::RowEmitter(const LeadBytes& lead) : lead_(lead) {
  for (unsigned value = 0; value < 256; ++value) {
    if (!lead.Contains(static_cast<std::uint8_t>(value))) continue;
    if (value < 0x80) throw std::invalid_argument("a lead byte below 0x80");
    Range* last = rangeCount_ > 0 ? &ranges_[rangeCount_ - 1] : nullptr;
    if (last != nullptr && last->first + last->span + 1u == value)
      ++last->span;
    else
      ranges_[rangeCount_++] = {static_cast<std::uint8_t>(value), 0};
  }
}

template <class Out>
void RowEmitter::OpenRow(Out& out) {
  if (!rowOpen_) out.Put(kRowStart);
  rowOpen_ = true;
}

// The stops of one block of at most 16 bytes: `stops` marks its TABs and
// CRs, `leads` its lead bytes. Writes the content before each TAB or CR LF
// that ends a cell or row, and the markup in its place.
template <bool kLeads, class Out>
void RowEmitter::Walk(const std::uint8_t* block, unsigned length, std::uint32_t stops,
                      std::uint32_t leads, const std::uint8_t* end, Out& out) {
  for (; stops != 0; stops &= stops - 1) {
    const unsigned k = static_cast<unsigned>(std::countr_zero(stops));
    if (kLeads && OddRunBefore(k, leads, oddLeads_)) continue;  // a second byte: content
    const std::uint8_t* at = block + k;
    if (*at == '\t') {
      OpenRow(out);
      out.Copy(from_, at - from_, end);
      out.Put(kCellSeparator);
      from_ = at + 1;
      continue;
    }
    if (at + 1 == end) {  // the next piece decides
      crAtEnd_ = true;
      break;
    }
    if (at[1] != '\n') continue;  // a lone CR is content
    if (rowOpen_ || at != from_) {
      OpenRow(out);
      out.Copy(from_, at - from_, end);
      out.Put(kRowEnd);
      rowOpen_ = false;
    }
    from_ = at + 2;
  }
  if (kLeads) oddLeads_ = OddRunBefore(length, leads, oddLeads_);
}

template <bool kLeads, class Out>
void RowEmitter::Scan(const std::uint8_t* p, const std::uint8_t* end, Out& out) {
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i cr = _mm_set1_epi8('\r');
  for (; end - p >= 16; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto stops = static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, cr))));
    std::uint32_t leads = 0;
    if (kLeads) {
      __m128i in = _mm_setzero_si128();
      for (unsigned r = 0; r < rangeCount_; ++r) {
        const __m128i t = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(ranges_[r].first)));
        in = _mm_or_si128(in, _mm_cmpeq_epi8(_mm_min_epu8(t, _mm_set1_epi8(static_cast<char>(ranges_[r].span))), t));
      }
      leads = static_cast<std::uint32_t>(_mm_movemask_epi8(in));
    }
    if (stops != 0 || leads != 0) Walk<kLeads>(p, 16, stops, leads, end, out);
    else if (kLeads) oddLeads_ = false;
  }
  if (p == end) return;
  std::uint32_t stops = 0, leads = 0;
  const auto length = static_cast<unsigned>(end - p);
  for (unsigned i = 0; i < length; ++i) {
    stops |= std::uint32_t{p[i] == '\t' || p[i] == '\r'} << i;
    leads |= std::uint32_t{lead_.Contains(p[i])} << i;
  }
  Walk<kLeads>(p, length, stops, leads, end, out);
}

template <class Out>
void RowEmitter::Run(const std::uint8_t* begin, const std::uint8_t* end, Out& out) {
  if (begin == end) return;
  if (crPending_) {
    crPending_ = false;
    if (*begin == '\n') {
      if (rowOpen_) out.Put(kRowEnd);
      rowOpen_ = false;
      ++begin;
    } else {
      OpenRow(out);
      out.Put(kCr);
    }
  }
  from_ = begin;
  if (rangeCount_ == 0)
    Scan<false>(begin, end, out);
  else
    Scan<true>(begin, end, out);
  const std::uint8_t* contentEnd = crAtEnd_ ? end - 1 : end;
  if (from_ < contentEnd) {
    OpenRow(out);
    out.Copy(from_, contentEnd - from_, end);
  }
  crPending_ = crAtEnd_;
  crAtEnd_ = false;
}

template <class Out>
void RowEmitter::Close(Out& out) {
  if (crPending_) {
    OpenRow(out);
    out.Put(kCr);
    crPending_ = false;
  }
  if (rowOpen_) out.Put(kRowEnd);
  rowOpen_ = false;
}

char* RowEmitter::Convert(std::string_view piece, char* out) {
  Writer writer{out};
  const auto* begin = reinterpret_cast<const std::uint8_t*>(piece.data());
  Run(begin, begin + piece.size(), writer);
  return writer.at;
}

char* RowEmitter::Finish(char* out) {
  Writer writer{out};
  Close(writer);
  return writer.at;
}

std::uint64_t RowEmitter::CountRest(std::string_view rest) {
  Counter counter;
  const auto* begin = reinterpret_cast<const std::uint8_t*>(rest.data());
  Run(begin, begin + rest.size(), counter);
  Close(counter);
  return counter.size;
}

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
