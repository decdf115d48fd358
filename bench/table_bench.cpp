// How fast the table builder is against the floor of writing its output once
// (a memcpy of the output's size) and against the literal step-by-step form,
// measured in the same run, with the builder's peak allocation. Built for
// Linux (64-bit) and for Windows (32-bit, run under Wine).

#ifdef __linux__
#include <malloc.h>
#endif

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "corpora.h"
#include "median.h"
#include "model/literal_model.h"
#include "table/html_table.h"
#include "table/row_emitter.h"

namespace {

// The memory the output lands in, as each figure names it:
//   reused: the block the last build's output was freed from, which
//     operator new below keeps while reuse is on and hands back to the next
//     large request, as a program that converts again and again would reuse
//     its memory. Its pages are touched already, like a memcpy's target.
//   fresh: memory the process is given anew, as in a run of brisvol.exe: the
//     first touch of each page costs a fault.
// Both C libraries (glibc, and Wine's heap under msvcrt) give large blocks
// back to the system when they are freed, so without the kept block every
// build's output would be fresh; glibc from a fixed 128 KB on (main sets
// it), where by itself it would raise that bound after the first free and
// hand out heap memory already touched.
// Also counts the bytes the program holds through operator new.
std::size_t liveBytes = 0;
std::size_t peakBytes = 0;
bool reuse = false;
constexpr std::size_t kLarge = 1 << 20;  // smaller requests never take the kept block
void* kept = nullptr;
unsigned handedBack = 0;  // large requests served from the kept block

// While a PooledMemory lives, freed blocks of kPoolFrom and more are pooled
// (up to pool.size() of them) and handed back to the requests they hold, so
// that the literal model's many copies of its remainder land in memory
// already touched rather than each in fresh pages: the model is measured,
// not the page faults.
constexpr std::size_t kPoolFrom = 64 * 1024;
std::array<void*, 16> pool{};
bool pooling = false;

struct alignas(16) Header {
  std::size_t capacity;
  std::size_t size;
};
static_assert(sizeof(Header) == 16);

Header* HeaderOf(void* p) { return reinterpret_cast<Header*>(static_cast<char*>(p) - 16); }

void* Allocate(std::size_t size) {
  Header* block = nullptr;
  void** pooled = nullptr;  // the smallest pooled block that holds `size`
  if (pooling && size >= kPoolFrom)
    for (void*& p : pool)
      if (p != nullptr && HeaderOf(p)->capacity >= size &&
          (pooled == nullptr || HeaderOf(p)->capacity < HeaderOf(*pooled)->capacity))
        pooled = &p;
  if (kept != nullptr && size >= kLarge && HeaderOf(kept)->capacity >= size) {
    block = HeaderOf(kept);
    kept = nullptr;
    ++handedBack;
  } else if (pooled != nullptr) {
    block = HeaderOf(*pooled);
    *pooled = nullptr;
  } else {
    block = static_cast<Header*>(std::malloc(size + 16));
    if (block == nullptr) throw std::bad_alloc();
    block->capacity = size;
  }
  block->size = size;
  liveBytes += size;
  peakBytes = std::max(peakBytes, liveBytes);
  return reinterpret_cast<char*>(block) + 16;
}

void Release(void* p) {
  if (p == nullptr) return;
  Header* block = HeaderOf(p);
  liveBytes -= block->size;
  if (reuse && block->size >= kLarge) {
    if (kept != nullptr) std::free(HeaderOf(kept));
    kept = p;
    return;
  }
  if (pooling && block->size >= kPoolFrom)
    for (void*& slot : pool)
      if (slot == nullptr) {
        slot = p;
        return;
      }
  std::free(block);
}

class PooledMemory {
 public:
  PooledMemory() { pooling = true; }
  ~PooledMemory() {
    pooling = false;
    for (void*& p : pool) {
      if (p != nullptr) std::free(HeaderOf(p));
      p = nullptr;
    }
  }
  PooledMemory(const PooledMemory&) = delete;
  PooledMemory& operator=(const PooledMemory&) = delete;
};

void SetReuse(bool on) {
  reuse = on;
  if (!on && kept != nullptr) {
    std::free(HeaderOf(kept));
    kept = nullptr;
  }
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }

namespace {

using brisvol::LeadBytes;
using Clock = std::chrono::steady_clock;

constexpr int kRepeats = 5;
constexpr std::size_t kModelPrefix = 256 * 1024;  // the literal form is quadratic

// The median of `repeats` timings of `work`, in seconds.
double MedianTime(const std::function<void()>& work, int repeats = kRepeats) {
  std::vector<double> seconds;
  for (int i = 0; i < repeats; ++i) {
    auto start = Clock::now();
    work();
    seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  return brisvol::bench::Median(std::move(seconds));
}

// The median time of `build`, whose output is `outputSize` bytes, in reused
// memory: the first build's output block is kept and handed back to the
// others, which the median stands on; aborts when it was not.
double MedianTimeInReusedMemory(const std::function<void()>& build, std::size_t outputSize,
                                int repeats = kRepeats) {
  SetReuse(true);
  const unsigned before = handedBack;
  const double seconds = MedianTime(build, repeats);
  // Smaller outputs come from the C library's heap, reused as well.
  if (outputSize >= kLarge && handedBack - before < static_cast<unsigned>(repeats - 1)) {
    std::fprintf(stderr, "table bench: the output block was not reused\n");
    std::abort();
  }
  SetReuse(false);
  return seconds;
}

std::string Prefix(const std::string& text, std::size_t size) {
  std::size_t end = text.rfind("\r\n", size);
  return text.substr(0, end == std::string::npos ? size : end + 2);
}

// Prints the figures of one corpus; returns builder/memcpy in reused memory.
double Measure(const char* name, const std::string& cells, const LeadBytes& lead, double goal) {
  const std::string attributes = "border=1";
  std::size_t outputSize = 0;
  std::size_t before = liveBytes;
  peakBytes = liveBytes;
  {
    std::string table = brisvol::BuildHtmlTable(attributes, cells, lead);
    outputSize = table.size();
  }
  const std::size_t peak = peakBytes - before;
  auto build = [&] {
    std::string table = brisvol::BuildHtmlTable(attributes, cells, lead);
    if (table.size() != outputSize) std::abort();
  };
  std::vector<char> source(outputSize, 'x'), target(outputSize, 'y');

  const double builder = MedianTimeInReusedMemory(build, outputSize);
  const double copy = MedianTime([&] {
    std::memcpy(target.data(), source.data(), outputSize);
    asm volatile("" : : "r"(target.data()) : "memory");
  });
  const double builderFresh = MedianTime(build);
  const double freshCopy = MedianTime([&] {
    std::unique_ptr<char[]> fresh(new char[outputSize]);
    std::memcpy(fresh.get(), source.data(), outputSize);
    asm volatile("" : : "r"(fresh.get()) : "memory");  // keep the copy
  });

  const std::string prefix = Prefix(cells, kModelPrefix);
  const PooledMemory pooled;  // the builder's and the model's blocks alike
  const double builderOnPrefix = MedianTime([&] { brisvol::BuildHtmlTable(attributes, prefix, lead); }, 21);
  const double model = MedianTime([&] { brisvol::model::BuildHtmlTable(attributes, prefix, lead); }, 3);

  char verdict[64] = "";
  if (goal > 0)
    std::snprintf(verdict, sizeof verdict, " (target <= %.1f: %s)", goal, builder / copy <= goal ? "met" : "MISSED");
  std::printf("%-6s %6.1f MB in %6.1f MB out | reused memory: builder %6.1f ms, memcpy %5.1f ms,"
              " builder/memcpy %5.2f%s | fresh memory: builder %6.1f ms, memcpy %6.1f ms,"
              " builder/memcpy %5.2f | %5.0f MB/s in (reused) | model/builder %5.0f (on %u KB, pooled memory)"
              " | peak alloc output + %ld B\n",
              name, cells.size() / 1e6, outputSize / 1e6, builder * 1e3, copy * 1e3, builder / copy,
              verdict,
              builderFresh * 1e3, freshCopy * 1e3, builderFresh / freshCopy, cells.size() / builder / 1e6,
              model / builderOnPrefix, static_cast<unsigned>(prefix.size() / 1024),
              static_cast<long>(peak) - static_cast<long>(outputSize));
  return builder / copy;
}

// The medians, in ms, of two builds timed in turn, each into the one block
// kept for both (reused memory), so that both stand on the same moments of
// a machine that other work shares; aborts when the block was not reused.
std::pair<double, double> InTurn(const std::function<void()>& first, const std::function<void()>& second,
                                 std::size_t largestOutput) {
  SetReuse(true);
  // The block, with the slack the builder asks for; a call, which no compiler
  // leaves out as it may a new-expression.
  ::operator delete(::operator new(largestOutput + 4096));
  const unsigned before = handedBack;
  std::vector<double> firstTimes, secondTimes;
  for (int i = 0; i < 2 * kRepeats + 1; ++i) {
    firstTimes.push_back(MedianTime(first, 1));
    secondTimes.push_back(MedianTime(second, 1));
  }
  if (handedBack - before != 2 * static_cast<unsigned>(firstTimes.size())) {
    std::fprintf(stderr, "table bench: the output block was not reused\n");
    std::abort();
  }
  SetReuse(false);
  return {1e3 * brisvol::bench::Median(std::move(firstTimes)), 1e3 * brisvol::bench::Median(std::move(secondTimes))};
}

// The sheet with a header row and escaping against the plain sheet. The
// sheet holds no character to escape: this is the cost of looking for them
// and of the header row, on the vector path.
void MeasureOptions(const std::string& cells) {
  const LeadBytes none;
  const brisvol::CellOptions both{.header = true, .escape = true};
  const std::size_t size = brisvol::BuildHtmlTable("border=1", cells, none, both).size();
  const auto [plainMs, bothMs] = InTurn([&] { brisvol::BuildHtmlTable("border=1", cells, none); },
                                        [&] { brisvol::BuildHtmlTable("border=1", cells, none, both); }, size);
  constexpr double kGoal = 1.5;
  std::printf("sheet  --escape --header (no character to escape in it) against the plain sheet, built in turn in"
              " reused memory (medians of %d): %.1f ms against %.1f ms, ratio %.2f (target <= %.1f: %s)\n",
              2 * kRepeats + 1, bothMs, plainMs, bothMs / plainMs, kGoal, bothMs / plainMs <= kGoal ? "met" : "MISSED");
}

// What the lead bytes cost: the cp932 sheet (the sheet's shape in double-byte
// characters) against the sheet, built in turn; per byte of output, which is
// what each one's memcpy stands on. `apart` is the same from the two figures
// above, measured seconds apart.
void MeasureLeadBytes(const std::string& sheet, const std::string& cp932Sheet, double apart) {
  const LeadBytes none, cp932 = *LeadBytes::OfKnownCodePage(932);
  const std::size_t sheetSize = brisvol::BuildHtmlTable("border=1", sheet, none).size();
  const std::size_t cp932Size = brisvol::BuildHtmlTable("border=1", cp932Sheet, cp932).size();
  const auto [sheetMs, cp932Ms] = InTurn([&] { brisvol::BuildHtmlTable("border=1", sheet, none); },
                                         [&] { brisvol::BuildHtmlTable("border=1", cp932Sheet, cp932); },
                                         std::max(sheetSize, cp932Size));
  const double ratio = (cp932Ms / cp932Size) / (sheetMs / sheetSize);
  constexpr double kGoal = 1.3;
  std::printf("cp932  against the sheet, built in turn in reused memory (medians of %d): %.1f ms against %.1f ms,"
              " per output byte %.2f (target <= %.1f: %s); from the builder/memcpy figures above %.2f\n",
              2 * kRepeats + 1, cp932Ms, sheetMs, ratio, kGoal, ratio <= kGoal ? "met" : "MISSED", apart);
}

// The cost per input byte at 1 MB and at 64 MB of the sheet, with the output
// in fresh memory (as in a run) and in reused memory.
void MeasureLinearity() {
  const std::string big = brisvol::bench::Sheet(1'000'000);
  const LeadBytes none;
  auto perByte = [&](std::size_t size, bool reused) {
    const std::string cells = Prefix(big, size);
    std::size_t outputSize = 0;
    auto build = [&] { outputSize = brisvol::BuildHtmlTable("", cells, none).size(); };
    const int repeats = size < 10'000'000 ? 51 : 5;
    build();
    const double seconds = reused ? MedianTimeInReusedMemory(build, outputSize, repeats) : MedianTime(build, repeats);
    return seconds / cells.size() * 1e9;
  };
  for (bool reused : {false, true}) {
    const double small = perByte(1 << 20, reused), large = perByte(64 << 20, reused);
    std::printf("sheet  time per input byte, output in %s memory: %.3f ns at 1 MB, %.3f ns at 64 MB,"
                " ratio 64MB/1MB %.2f\n",
                reused ? "reused" : "fresh", small, large, large / small);
  }
}

// The rows alone, written by the emitter of `Mask`'s block width into a
// buffer already touched (no allocation), in ms.
template <class Mask>
double RowsTime(const std::string& cells, std::vector<char>& out) {
  return 1e3 * MedianTime([&] {
    brisvol::BasicRowEmitter<Mask> rows{LeadBytes()};
    char* end = rows.Finish(rows.Convert(cells, out.data()));
    asm volatile("" : : "r"(end) : "memory");
  });
}

// What the block width costs: the rows of the sheet by either width where
// the build has both (64-bit), so that the 32-bit build's figures can be
// told apart into its blocks and the rest of its code.
void MeasureBlockWidths() {
  const std::string cells = brisvol::bench::Sheet(1'000'000);
  std::vector<char> out(brisvol::RowEmitter(LeadBytes()).CountWhole(cells).size.bytes + brisvol::RowEmitter::Room(0), 'z');
#if UINTPTR_MAX > UINT32_MAX
  std::printf("sheet  rows alone into a buffer already touched: 32-byte blocks %.1f ms, 64-byte blocks %.1f ms",
              RowsTime<std::uint32_t>(cells, out), RowsTime<std::uintptr_t>(cells, out));
#else
  std::printf("sheet  rows alone into a buffer already touched: 32-byte blocks %.1f ms", RowsTime<std::uintptr_t>(cells, out));
#endif
  std::printf("\n"
              "  the 32-bit build's builder/memcpy stands above the 64-bit build's: its builder takes longer,\n"
              "  for its 32-byte blocks (the 64-bit build's two figures here) and its i686 code, with 8\n"
              "  registers for the walk's state (its figure here against the 64-bit build's 32-byte one);\n"
              "  and its memcpy is another (Wine's msvcrt, not glibc): compare the memcpy times\n");
}

}  // namespace

int main() {
  std::setvbuf(stdout, nullptr, _IONBF, 0);  // each figure as soon as it is measured, also under Wine
#ifdef __linux__
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);  // fixed, and so fresh memory fresh (above)
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
#endif
  namespace corpus = brisvol::bench;
  const LeadBytes none;
  const bool wide64 = sizeof(void*) == 8;
  const double target = wide64 ? 2.5 : 3.0;
  std::printf("BuildHtmlTable, %s build, against memcpy of its output and the literal model (medians of %d)\n"
              "  reused memory: the last build's output block, kept and handed back (its pages touched);\n"
              "  fresh memory: new from the system, a page fault on each page's first touch, as in a run\n",
              wide64 ? "64-bit Linux" : "32-bit Windows", kRepeats);
  const std::string sheet = corpus::Sheet(1'000'000);
  const double sheetRatio = Measure("sheet", sheet, none, target);
  MeasureOptions(sheet);
  Measure("wide", corpus::Wide(10'000'000), none, target);
  Measure("tall", corpus::Tall(10'000'000), none, target);
  Measure("blank", corpus::Blank(10'000'000), none, 0);
  const double cp932Ratio = Measure("cp932", corpus::Cp932Sheet(1'000'000), *LeadBytes::OfKnownCodePage(932), 5.0);
  MeasureLeadBytes(sheet, corpus::Cp932Sheet(1'000'000), cp932Ratio / sheetRatio);
  MeasureLinearity();
  MeasureBlockWidths();
  return 0;
}
