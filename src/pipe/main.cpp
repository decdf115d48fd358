// brisvol-pipe: the table conversion as a filter, cell text on standard
// input, table text on standard output, raw bytes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "table/attribute_text.h"
#include "table/html_table.h"
#include "table/lead_bytes.h"

namespace {

using brisvol::LeadBytes;

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr char kUsage[] =
    "Usage: brisvol-pipe [--attributes FILE] [--codepage N]\n"
    "Reads tab-separated cells (rows ending in CR LF) from standard input and\n"
    "writes the HTML table built from them to standard output.\n"
    "\n"
    "  --attributes FILE  take the table's start-tag attributes from FILE, with\n"
    "                     its line breaks removed, as brisvol.ini gives them\n"
    "  --codepage N       treat the text as double-byte code page N (932, 936,\n"
    "                     949, 950 or 1361); 0 or absent: a single-byte code page\n"
    "  --help             show this help and exit\n"
    "  --version          show the version and exit\n";

struct Options {
  const char* attributeFile = nullptr;
  LeadBytes lead;
};

// Bytes in a malloc'd buffer: growing a large one moves no data, so reading
// standard input costs no more memory than the input.
struct Bytes {
  std::unique_ptr<char, decltype(&std::free)> data{nullptr, &std::free};
  std::size_t size = 0;
  std::string_view View() const { return {data.get(), size}; }
};

bool ReadAll(int fd, Bytes& bytes) {
  std::size_t capacity = 0;
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
    capacity = static_cast<std::size_t>(info.st_size) + 1;
  for (;;) {
    if (bytes.data == nullptr || bytes.size == capacity) {
      if (bytes.size == capacity) capacity = capacity < 65536 ? 65536 : capacity * 2;
      char* grown = static_cast<char*>(std::realloc(bytes.data.get(), capacity));
      if (grown == nullptr) {
        errno = ENOMEM;
        return false;
      }
      bytes.data.release();
      bytes.data.reset(grown);
    }
    ssize_t got = read(fd, bytes.data.get() + bytes.size, capacity - bytes.size);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.size += static_cast<std::size_t>(got);
  }
}

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t put = write(fd, text.data(), text.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

int Usage(const char* problem) {
  std::fprintf(stderr, "brisvol-pipe: %s\n%s", problem, kUsage);
  return kExitUsage;
}

std::optional<LeadBytes> ParseCodePage(std::string_view text) {
  unsigned number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return LeadBytes::OfKnownCodePage(number);
}

// Splits "--name=value" and "--name value"; nullptr when the value is missing.
const char* OptionValue(std::string_view arg, std::string_view name, int& i, int argc,
                        char** argv) {
  if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=')
    return argv[i] + name.size() + 1;
  return i + 1 < argc ? argv[++i] : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    auto is = [&](std::string_view name) {
      return arg == name || (arg.substr(0, name.size() + 1) == std::string(name) + "=");
    };
    if (arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::puts("brisvol-pipe " BRISVOL_VERSION);
      return 0;
    }
    if (is("--attributes")) {
      options.attributeFile = OptionValue(arg, "--attributes", i, argc, argv);
      if (options.attributeFile == nullptr) return Usage("--attributes needs a file name");
    } else if (is("--codepage")) {
      const char* value = OptionValue(arg, "--codepage", i, argc, argv);
      if (value == nullptr) return Usage("--codepage needs a number");
      std::optional<LeadBytes> lead = ParseCodePage(value);
      if (!lead) return Usage((std::string("unknown code page: ") + value).c_str());
      options.lead = *lead;
    } else {
      return Usage((std::string("unknown option: ") + argv[i]).c_str());
    }
  }

  std::string attributes;
  if (options.attributeFile != nullptr) {
    int fd = open(options.attributeFile, O_RDONLY | O_CLOEXEC);
    Bytes content;
    bool read = fd >= 0 && ReadAll(fd, content);
    int error = errno;
    if (fd >= 0) close(fd);
    if (!read) {
      std::fprintf(stderr, "brisvol-pipe: cannot read %s: %s\n", options.attributeFile,
                   std::strerror(error));
      return kExitFailure;
    }
    attributes = brisvol::FlattenAttributeText(content.View(), options.lead);
  }

  Bytes cells;
  if (!ReadAll(STDIN_FILENO, cells)) {
    std::fprintf(stderr, "brisvol-pipe: cannot read standard input: %s\n", std::strerror(errno));
    return kExitFailure;
  }
  std::string table = brisvol::BuildHtmlTable(attributes, cells.View(), options.lead);
  cells = Bytes();
  if (!WriteAll(STDOUT_FILENO, table)) {
    std::fprintf(stderr, "brisvol-pipe: cannot write standard output: %s\n", std::strerror(errno));
    return kExitFailure;
  }
  return 0;
}
