// The median the benchmarks report their timings by.
#pragma once

#include <algorithm>
#include <vector>

namespace brisvol::bench {

// The middle value (of an odd count; the upper middle of an even one).
inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace brisvol::bench
