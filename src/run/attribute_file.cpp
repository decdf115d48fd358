#include "run/attribute_file.h"

#include <algorithm>
#include <iterator>

#include "failure.h"
#include "scoped.h"
#include "table/attribute_text.h"

namespace brisvol {
namespace {

constexpr std::uint64_t kLargestFile = 0x7FFFFFFF;

std::string ReadWhole(System& system, FileHandle file, const std::u16string& path) {
  std::optional<std::uint64_t> size = system.FileSize(file);
  if (!size)
    Raise(system, Text::kFileRead, path);
  if (*size > kLargestFile) RaiseOutOfMemory();
  std::string content(static_cast<std::size_t>(*size), '\0');
  std::uint32_t got = 0;
  if (!system.ReadFile(file, content.data(), static_cast<std::uint32_t>(content.size()), got))
    Raise(system, Text::kFileRead, path);
  content.resize(std::min<std::size_t>(got, content.size()));  // a file that shrank meanwhile
  return content;
}

}  // namespace

std::size_t WideDirectoryLength(std::u16string_view path) {
  std::size_t at = path.find_last_of(u"\\:");
  return at == std::u16string_view::npos ? 0 : at + 1;
}

std::string LoadTableAttributes(System& system, const LeadBytes& lead) {
  std::u16string path = system.ModuleFileName();
  path.resize(WideDirectoryLength(path));
  path += kAttributeFileName;
  if (system.FindEntry(path) != EntryKind::kFile) return {};
  ScopedFile file(system, system.OpenForReading(path));
  if (file.Get() == nullptr)
    Raise(system, Text::kFileOpen, path);
  return FlattenAttributeText(ReadWhole(system, file.Get(), path), lead);
}

}  // namespace brisvol
