// How fast the table builder is against the floor of writing its output once
// (a memcpy of the output's size) and against the literal step-by-step form,
// measured in the same run, with the builder's peak allocation. Built for
// Linux (64-bit) and for Windows (32-bit, run under Wine).

#ifdef __linux__
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "corpora.h"
#include "model/literal_model.h"
#include "table/html_table.h"

namespace {

// Counts the bytes the program holds through operator new. In reuse mode a
// large block that is freed is kept and handed out again, so that output
// lands in memory already touched, as a memcpy into reused memory does.
std::size_t liveBytes = 0;
std::size_t peakBytes = 0;
bool reuse = false;
constexpr std::size_t kLarge = 1 << 20;
void* kept = nullptr;

struct alignas(16) Header {
  std::size_t capacity;
  std::size_t size;
};
static_assert(sizeof(Header) == 16);

Header* HeaderOf(void* p) { return reinterpret_cast<Header*>(static_cast<char*>(p) - 16); }

void* Allocate(std::size_t size) {
  Header* block = nullptr;
  if (kept != nullptr && HeaderOf(kept)->capacity >= size) {
    block = HeaderOf(kept);
    kept = nullptr;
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
  std::free(block);
}

void SetReuse(bool on) {
  reuse = on;
#ifdef __linux__
  // glibc gives large blocks from the heap, not from fresh mappings, while
  // reuse is on: output in a kept mapping runs far slower on this kernel
  // than in heap memory, which would hide the builder's own speed.
  mallopt(M_MMAP_THRESHOLD, on ? 1 << 30 : 128 * 1024);
  mallopt(M_TRIM_THRESHOLD, on ? 1 << 30 : 128 * 1024);
#endif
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
double Median(const std::function<void()>& work, int repeats = kRepeats) {
  std::vector<double> seconds;
  for (int i = 0; i < repeats; ++i) {
    auto start = Clock::now();
    work();
    seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::sort(seconds.begin(), seconds.end());
  return seconds[seconds.size() / 2];
}

std::string Prefix(const std::string& text, std::size_t size) {
  std::size_t end = text.rfind("\r\n", size);
  return text.substr(0, end == std::string::npos ? size : end + 2);
}

void Measure(const char* name, const std::string& cells, const LeadBytes& lead, double goal) {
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

  SetReuse(true);
  double builder = Median(build);
  double copy = Median([&] {
    std::memcpy(target.data(), source.data(), outputSize);
    asm volatile("" : : "r"(target.data()) : "memory");
  });
  SetReuse(false);
  // Both again into memory the process has just been given, as in a run:
  // the first touch of each page costs a fault.
  double builderFresh = Median(build);
  double freshCopy = Median([&] {
    std::unique_ptr<char[]> fresh(new char[outputSize]);
    std::memcpy(fresh.get(), source.data(), outputSize);
    asm volatile("" : : "r"(fresh.get()) : "memory");  // keep the copy
  });

  const std::string prefix = Prefix(cells, kModelPrefix);
  SetReuse(true);  // the model's many copies of its remainder in heap memory, not in fresh mappings
  double builderOnPrefix = Median([&] { brisvol::BuildHtmlTable(attributes, prefix, lead); }, 21);
  double model = Median([&] { brisvol::model::BuildHtmlTable(attributes, prefix, lead); }, 3);
  SetReuse(false);

  char verdict[64] = "";
  if (goal > 0)
    std::snprintf(verdict, sizeof verdict, " (target <= %.1f: %s)", goal, builder / copy <= goal ? "met" : "MISSED");
  std::printf("%-6s %6.1f MB in %6.1f MB out | reused memory: builder %6.1f ms, memcpy %5.1f ms,"
              " builder/memcpy %5.2f%s | fresh memory: builder %6.1f ms, memcpy %6.1f ms,"
              " builder/memcpy %5.2f | %5.0f MB/s in | model/builder %5.0f (on %u KB)"
              " | peak alloc output + %ld B\n",
              name, cells.size() / 1e6, outputSize / 1e6, builder * 1e3, copy * 1e3, builder / copy,
              verdict,
              builderFresh * 1e3, freshCopy * 1e3, builderFresh / freshCopy, cells.size() / builder / 1e6,
              model / builderOnPrefix, static_cast<unsigned>(prefix.size() / 1024),
              static_cast<long>(peak) - static_cast<long>(outputSize));
}

void MeasureLinearity(const char* memory) {
  const std::string big = brisvol::bench::Sheet(1'000'000);
  const LeadBytes none;
  auto perByte = [&](std::size_t size) {
    const std::string cells = Prefix(big, size);
    double seconds = Median([&] { brisvol::BuildHtmlTable("", cells, none); }, size < 10'000'000 ? 51 : 5);
    return seconds / cells.size() * 1e9;
  };
  double small = perByte(1 << 20);
  double large = perByte(64 << 20);
  std::printf("sheet  time per input byte, %s: %.3f ns at 1 MB, %.3f ns at 64 MB, ratio 64MB/1MB %.2f\n",
              memory, small, large, large / small);
}

}  // namespace

int main() {
  std::setvbuf(stdout, nullptr, _IONBF, 0);  // each figure as soon as it is measured, also under Wine
  namespace corpus = brisvol::bench;
  const LeadBytes none;
  const bool wide64 = sizeof(void*) == 8;
  const double target = wide64 ? 2.5 : 3.0;
  std::printf("BuildHtmlTable, %s build, against memcpy of its output and the literal model (medians of %d)\n",
              wide64 ? "64-bit Linux" : "32-bit Windows", kRepeats);
  Measure("sheet", corpus::Sheet(1'000'000), none, target);
  Measure("wide", corpus::Wide(10'000'000), none, target);
  Measure("tall", corpus::Tall(10'000'000), none, target);
  Measure("blank", corpus::Blank(10'000'000), none, 0);
  Measure("cp932", corpus::Cp932Sheet(1'000'000), *LeadBytes::OfKnownCodePage(932), 5.0);
  MeasureLinearity("output in fresh memory at both sizes (as in a run)");
  SetReuse(true);  // the output at 64 MB in memory already touched, as the output at 1 MB is
  MeasureLinearity("output in reused memory at both sizes");
  return 0;
}
