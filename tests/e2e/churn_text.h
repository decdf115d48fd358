// The texts that the churning helper (helper.cpp, churn) puts on the
// clipboard, which the stress test rebuilds to check what brisvol.exe made
// of them.
#pragma once

#include <cstddef>
#include <string>

namespace e2e {

// What follows "churn N" in each text: `tabs` TABs, empty cells, each of
// which brisvol.exe makes nine bytes of table.
inline std::string ChurnPadding(std::size_t tabs) { return std::string(tabs, '\t'); }

inline std::string ChurnText(unsigned long n, const std::string& padding) {
  return "churn " + std::to_string(n) + padding;
}

}  // namespace e2e
