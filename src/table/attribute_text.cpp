#include "table/attribute_text.h"

#include <vector>

#include "table/replace_all.h"

namespace brisvol {
namespace {

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end;
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n') ++at;
  }
  return lines;
}

}  // namespace

std::string FlattenAttributeText(std::string_view content, const LeadBytes& lead) {
  content = content.substr(0, content.find('\0'));
  std::vector<std::string_view> lines = SplitLines(content);
  std::string joined;
  joined.reserve(content.size() + 2 * lines.size());
  for (std::string_view line : lines) joined.append(line).append("\r\n");
  return ReplaceAll(ReplaceAll(joined, "\r", "", lead), "\n", "", lead);
}

}  // namespace brisvol
