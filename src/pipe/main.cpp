// brisvol-pipe: the table conversion as a filter, cell text from FILE or
// standard input, table text on standard output, raw bytes. It streams: the
// input is read and the table written in fixed pieces, so its memory stays
// the same whatever the size of the text.
#include <fcntl.h>
#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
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
#include "table/row_emitter.h"

namespace {

using brisvol::LeadBytes;
using brisvol::RowEmitter;

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr char kUsage[] =
    "Usage: brisvol-pipe [OPTION]... [FILE]\n"
    "Reads tab-separated cells (rows ending in CR LF) from FILE, or from standard\n"
    "input when FILE is - or absent, and writes the HTML table built from them to\n"
    "standard output.\n"
    "\n"
    "  --attributes FILE  take the table's start-tag attributes from FILE, with\n"
    "                     its line breaks removed, as brisvol.ini gives them\n"
    "  --codepage N       treat the text as double-byte code page N (932, 936,\n"
    "                     949, 950 or 1361); 0 or absent: a single-byte code page\n"
    "  --lf               read each LF not preceded by CR as CR LF, for text from\n"
    "                     Linux programs and clipboards, whose rows end in LF\n"
    "  -h, --help         show this help and exit\n"
    "  -V, --version      show the version and exit\n";

// The input is read in pieces of this size, converted in sub-pieces of
// kPiece, and the table written out in pieces of about kFlushAt.
constexpr std::size_t kReadSize = 64 * 1024;  // measured: the read and its scan then stay in cache
constexpr std::size_t kPiece = 16 * 1024;
constexpr std::size_t kFlushAt = 256 * 1024;

struct Options {
  const char* attributeFile = nullptr;
  const char* input = "-";
  LeadBytes lead;
  bool lf = false;
};

int Usage(const std::string& problem) {
  std::fprintf(stderr, "brisvol-pipe: %s\n%s", problem.c_str(), kUsage);
  return kExitUsage;
}

int Failure(const char* name, int error) {
  std::fprintf(stderr, "brisvol-pipe: %s: %s\n", name, std::strerror(error));
  return kExitFailure;
}

std::optional<LeadBytes> ParseCodePage(std::string_view text) {
  unsigned number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return LeadBytes::OfKnownCodePage(number);
}

enum LongOnly { kAttributes = 256, kCodePage, kLf };

// Fills `options` from the command line; returns an exit code when the run
// ends here (help, version, bad usage).
std::optional<int> ParseCommandLine(int argc, char** argv, Options& options) {
  static const option kOptions[] = {
      {"attributes", required_argument, nullptr, kAttributes},
      {"codepage", required_argument, nullptr, kCodePage},
      {"lf", no_argument, nullptr, kLf},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {nullptr, 0, nullptr, 0}};
  opterr = 0;
  for (int c; (c = getopt_long(argc, argv, ":hV", kOptions, nullptr)) != -1;) {
    switch (c) {
      case 'h':
        std::fputs(kUsage, stdout);
        return 0;
      case 'V':
        std::puts("brisvol-pipe " BRISVOL_VERSION);
        return 0;
      case kAttributes:
        options.attributeFile = optarg;
        break;
      case kCodePage: {
        std::optional<LeadBytes> lead = ParseCodePage(optarg);
        if (!lead) return Usage(std::string("unknown code page: ") + optarg);
        options.lead = *lead;
        break;
      }
      case kLf:
        options.lf = true;
        break;
      case ':':
        return Usage(std::string("option needs an argument: ") + argv[optind - 1]);
      default:  // '?'
        if (optopt == 0) return Usage(std::string("unknown option: ") + argv[optind - 1]);
        if (optopt >= kAttributes || optopt == 'h' || optopt == 'V')
          return Usage(std::string("option takes no argument: ") + argv[optind - 1]);
        return Usage(std::string("unknown option: -") + static_cast<char>(optopt));
    }
  }
  if (argc - optind > 1) return Usage(std::string("one FILE at most: ") + argv[optind + 1]);
  if (argc - optind == 1) options.input = argv[optind];
  return std::nullopt;
}

// A file descriptor, closed when it goes.
struct File {
  int fd;
  explicit File(int fd) : fd(fd) {}
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() {
    if (fd > STDERR_FILENO) close(fd);
  }
};

ssize_t ReadSome(int fd, char* buffer, std::size_t size) {
  ssize_t got;
  do got = read(fd, buffer, size);
  while (got < 0 && errno == EINTR);
  return got;
}

// The whole content of a small file; nothing, with errno, when it cannot be read.
std::optional<std::string> ReadSmallFile(const char* name) {
  File file(open(name, O_RDONLY | O_CLOEXEC));
  if (file.fd < 0) return std::nullopt;
  std::string content;
  char buffer[65536];
  for (ssize_t got; (got = ReadSome(file.fd, buffer, sizeof buffer)) != 0;) {
    if (got < 0) return std::nullopt;
    content.append(buffer, static_cast<std::size_t>(got));
  }
  return content;
}

// The table text on its way to standard output, gathered in one buffer.
class Output {
 public:
  Output() : buffer_(new char[kCapacity]) {}

  // Room for `size` bytes from End() on; false when a write failed.
  bool Reserve(std::size_t size) { return kCapacity - used_ >= size || Flush(); }
  char* End() { return buffer_.get() + used_; }
  void SetEnd(char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }
  bool Append(std::string_view text) {
    while (!text.empty()) {
      if (used_ == kCapacity && !Flush()) return false;
      std::size_t part = std::min(text.size(), kCapacity - used_);
      std::memcpy(End(), text.data(), part);
      used_ += part;
      text.remove_prefix(part);
    }
    return true;
  }
  bool Flush() {
    for (std::size_t done = 0; done < used_;) {
      ssize_t put = write(STDOUT_FILENO, buffer_.get() + done, used_ - done);
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return false;
      done += static_cast<std::size_t>(put);
    }
    used_ = 0;
    return true;
  }

 private:
  static constexpr std::size_t kCapacity = kFlushAt + RowEmitter::Room(kPiece);
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

// How much is read at a time: kReadSize, or for the tests the number in
// BRISVOL_PIPE_READ_SIZE.
std::size_t ReadSize() {
  const char* text = std::getenv("BRISVOL_PIPE_READ_SIZE");
  std::size_t size = 0;
  if (text == nullptr || std::from_chars(text, text + std::strlen(text), size).ec != std::errc() ||
      size == 0 || size > kReadSize)
    return kReadSize;
  return size;
}

int Convert(int in, const char* inputName, const Options& options, std::string_view attributes) {
  const std::size_t readSize = ReadSize();
  std::unique_ptr<char[]> input(new char[readSize]);
  std::unique_ptr<char[]> expanded(new char[options.lf ? 2 * readSize : 0]);
  Output out;
  RowEmitter rows(options.lead);
  bool afterCr = false;
  if (!out.Append(brisvol::kTableStart) || !out.Append(attributes) || !out.Append(brisvol::kTagEnd))
    return Failure("standard output", errno);
  for (;;) {
    ssize_t got = ReadSome(in, input.get(), readSize);
    if (got < 0) return Failure(inputName, errno);
    if (got == 0) break;
    std::string_view text(input.get(), static_cast<std::size_t>(got));
    if (options.lf)
      text = {expanded.get(), static_cast<std::size_t>(
                                  brisvol::ExpandLoneLf(text, afterCr, expanded.get()) - expanded.get())};
    for (std::size_t at = 0; at < text.size(); at += kPiece) {
      std::string_view piece = text.substr(at, kPiece);
      if (!out.Reserve(RowEmitter::Room(piece.size()))) return Failure("standard output", errno);
      out.SetEnd(rows.Convert(piece, out.End()));
    }
  }
  if (!out.Reserve(RowEmitter::Room(0))) return Failure("standard output", errno);
  out.SetEnd(rows.Finish(out.End()));
  if (!out.Append(brisvol::kTableEnd) || !out.Flush()) return Failure("standard output", errno);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (std::optional<int> exit = ParseCommandLine(argc, argv, options)) return *exit;

  std::string attributes;
  if (options.attributeFile != nullptr) {
    std::optional<std::string> content = ReadSmallFile(options.attributeFile);
    if (!content) return Failure(options.attributeFile, errno);
    attributes = brisvol::FlattenAttributeText(*content, options.lead);
  }

  const bool fromStdin = std::string_view(options.input) == "-";
  File in(fromStdin ? STDIN_FILENO : open(options.input, O_RDONLY | O_CLOEXEC));
  if (in.fd < 0) return Failure(options.input, errno);
  return Convert(in.fd, fromStdin ? "standard input" : options.input, options, attributes);
}
