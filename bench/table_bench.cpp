// How fast the table builder is against the floor of writing its output once
// (a memcpy of the output's size) and against the literal step-by-step form,
// measured in the same run, with the builder's peak allocation.
#include <malloc.h>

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

// Counts the bytes the program holds through operator new.
std::size_t liveBytes = 0;
std::size_t peakBytes = 0;

void* Allocate(std::size_t size) {
  auto* block = static_cast<std::size_t*>(std::malloc(size + 16));
  if (block == nullptr) throw std::bad_alloc();
  *block = size;
  liveBytes += size;
  peakBytes = std::max(peakBytes, liveBytes);
  return reinterpret_cast<char*>(block) + 16;
}

void Release(void* p) {
  if (p == nullptr) return;
  auto* block = reinterpret_cast<std::size_t*>(static_cast<char*>(p) - 16);
  liveBytes -= *block;
  std::free(block);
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

void Measure(const char* name, const std::string& cells, const LeadBytes& lead) {
  const std::string attributes = "border=1";
  std::size_t outputSize = 0;
  std::size_t before = liveBytes;
  peakBytes = liveBytes;
  {
    std::string table = brisvol::BuildHtmlTable(attributes, cells, lead);
    outputSize = table.size();
  }
  const std::size_t peak = peakBytes - before;

  double builder = Median([&] {
    std::string table = brisvol::BuildHtmlTable(attributes, cells, lead);
    if (table.size() != outputSize) std::abort();
  });
  std::vector<char> source(outputSize, 'x'), target(outputSize, 'y');
  double copy = Median([&] { std::memcpy(target.data(), source.data(), outputSize); });
  // The same copy into memory the process has just been given, as the
  // builder's own output is: the first touch of each page costs a fault.
  double freshCopy = Median([&] {
    std::unique_ptr<char[]> fresh(new char[outputSize]);
    std::memcpy(fresh.get(), source.data(), outputSize);
    asm volatile("" : : "r"(fresh.get()) : "memory");  // keep the copy
  });

  const std::string prefix = Prefix(cells, kModelPrefix);
  double builderOnPrefix = Median([&] { brisvol::BuildHtmlTable(attributes, prefix, lead); }, 21);
  double model = Median([&] { brisvol::model::BuildHtmlTable(attributes, prefix, lead); }, 3);

  std::printf("%-6s %6.1f MB in %6.1f MB out | builder %7.1f ms | memcpy %6.1f ms, builder/memcpy %6.2f"
              " | memcpy to fresh memory %6.1f ms, builder/that %5.2f | %5.0f MB/s in"
              " | model/builder %6.0f (on %zu KB) | peak alloc output + %ld B\n",
              name, cells.size() / 1e6, outputSize / 1e6, builder * 1e3, copy * 1e3, builder / copy,
              freshCopy * 1e3, builder / freshCopy, cells.size() / builder / 1e6,
              model / builderOnPrefix, prefix.size() / 1024,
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
  namespace corpus = brisvol::bench;
  const LeadBytes none;
  std::printf("BuildHtmlTable against memcpy of its output and the literal model (medians of %d)\n",
              kRepeats);
  Measure("sheet", corpus::Sheet(1'000'000), none);
  Measure("wide", corpus::Wide(10'000'000), none);
  Measure("tall", corpus::Tall(10'000'000), none);
  Measure("blank", corpus::Blank(10'000'000), none);
  Measure("cp932", corpus::Cp932Sheet(1'000'000), *LeadBytes::OfKnownCodePage(932));
  MeasureLinearity("output in fresh memory at 64 MB (as in a run)");
  // The allocator keeps what was freed from here on, so that the output at
  // 64 MB lands in memory already touched, as the output at 1 MB does.
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  MeasureLinearity("output in reused memory at both sizes");
  return 0;
}
