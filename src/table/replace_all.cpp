#include "table/replace_all.h"

namespace brisvol {
namespace {

// First occurrence of `pattern` at or after `pos` that does not begin on a
// second byte. `pos` is the start of the remainder, so no lead byte before it
// counts.
std::size_t FindOccurrence(std::string_view text, std::string_view pattern, std::size_t pos,
                           const LeadBytes& lead) {
  if (lead.Empty()) return text.find(pattern, pos);
  bool odd = false;  // parity of the lead bytes directly before `pos`
  for (; pos + pattern.size() <= text.size(); ++pos) {
    if (!odd && text.compare(pos, pattern.size(), pattern) == 0) return pos;
    odd = lead.Contains(static_cast<std::uint8_t>(text[pos])) && !odd;
  }
  return std::string_view::npos;
}

}  // namespace

std::string ReplaceAll(std::string_view text, std::string_view pattern,
                       std::string_view replacement, const LeadBytes& lead) {
  if (pattern.empty()) return std::string(text);
  std::string result;
  result.reserve(text.size());
  std::size_t rest = 0;  // start of the text still to be searched
  while (rest < text.size()) {
    std::size_t hit = FindOccurrence(text, pattern, rest, lead);
    if (hit == std::string_view::npos) break;
    result.append(text, rest, hit - rest).append(replacement);
    rest = hit + pattern.size();
  }
  if (rest < text.size()) result.append(text, rest);
  return result;
}

}  // namespace brisvol
