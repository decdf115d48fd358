// The run driven through the simulated system: the world every run test
// starts from, and how the tests read what the run showed.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "report_texts.h"
#include "run/run.h"
#include "sim/sim_system.h"

namespace brisvol::test {

inline const std::string kCells = "a\tb\r\nc\td\r\n";
inline const std::string kTable =
    "<table border=1>\r\n<tr>\r\n<td>a</td><td>b</td>\r\n</tr>\r\n<tr>\r\n<td>c</td><td>d</td>\r\n"
    "</tr>\r\n</table>";
inline const std::u16string kIni = u"C:\\Tools\\brisvol\\brisvol.ini";

// The attribute file beside the executable, and cells on the clipboard.
inline void SetUpWorld(sim::SimSystem& system) {
  system.files[kIni] = {.content = "border=1\r\n"};
  system.PutClipboardText(kCells + '\0');
}

inline std::string Utf8(std::u16string_view text) {
  std::string out;
  for (char16_t unit : text) {
    if (unit < 0x80) {
      out += static_cast<char>(unit);
    } else if (unit < 0x800) {
      out += static_cast<char>(0xC0 | (unit >> 6));
      out += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (unit >> 12));
      out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (unit & 0x3F));
    }
  }
  return out;
}

inline std::string Utf8Text(Text id) { return std::string(Utf8TextOf(id)); }

// The message of the failure to open or to read the attribute file.
inline std::string AttributeFileMessage(Text id) {
  return Filled<char>(Utf8TextOf(id), {Utf8(kIni)});
}

// `shown` (UTF-8) with its 8 address digits as kMaskedAddress where
// `expected` has that, when it has that shape; otherwise as it is.
inline std::string Masked(std::string shown, const std::string& expected) {
  const std::size_t at = expected.find(kMaskedAddress);
  if (at == std::string::npos || shown.size() != expected.size()) return shown;
  const bool hex = std::all_of(shown.begin() + at, shown.begin() + at + 8, [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
  });
  if (hex) shown.replace(at, 8, kMaskedAddress);
  return shown;
}

// "Runtime error 217 at " and 8 upper-case hex digits.
inline bool IsRuntimeError217(std::u16string_view text) {
  constexpr std::u16string_view kStart = u"Runtime error 217 at ";
  return text.size() == kStart.size() + 8 && text.starts_with(kStart) &&
         std::all_of(text.begin() + kStart.size(), text.end(), [](char16_t c) {
           return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
         });
}

class RunTest : public testing::Test {
 protected:
  sim::SimSystem system;

  RunTest() { SetUpWorld(system); }
  // Every failure a test arms must have happened.
  void TearDown() override {
    EXPECT_EQ(system.FailuresNotInjected(), std::vector<std::string>{});
  }

  // The calls named in `names`, in the order made.
  std::vector<std::string> CallsAmong(std::initializer_list<std::string> names) const {
    std::vector<std::string> chosen;
    for (const std::string& call : system.calls)
      if (std::find(names.begin(), names.end(), call) != names.end()) chosen.push_back(call);
    return chosen;
  }

  std::size_t Position(const std::string& call, int occurrence = 1) const {
    for (std::size_t i = 0; i < system.calls.size(); ++i)
      if (system.calls[i] == call && --occurrence == 0) return i;
    return std::string::npos;
  }

  // The one report box's text as UTF-8, its address masked as in `expected`.
  std::string ShownReport(const std::string& expected) const {
    if (system.boxes.size() != 1) return "boxes shown: " + std::to_string(system.boxes.size());
    return Masked(Utf8(system.boxes[0].text), expected);
  }

  void ExpectNothingHeld() const { EXPECT_EQ(system.Problems(), std::vector<std::string>{}); }
};

}  // namespace brisvol::test
