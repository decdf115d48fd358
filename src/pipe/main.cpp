// brisvol-pipe: the table conversion as a filter, cell text from FILE or
// standard input, table text on standard output, raw bytes. It streams: the
// input is read and the table written in fixed pieces, so its memory stays
// the same whatever the size of the text. The same source builds
// brisvol-pipe.exe, a Windows console program.
#include <fcntl.h>
#include <getopt.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pipe/quote.h"
#include "table/attribute_text.h"
#include "table/html_table.h"
#include "table/lead_bytes.h"
#include "table/parse.h"
#include "table/row_emitter.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include "pipe/wtf8.h"
#include "run/locale.h"
#include "win/win_locale.h"
#endif


namespace {

using brisvol::LeadBytes;
using brisvol::RowEmitter;

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr char kProgram[] = "brisvol-pipe";
constexpr char kStandardInput[] = "standard input";
constexpr char kStandardOutput[] = "standard output";
constexpr char kTryHelp[] = "Try 'brisvol-pipe --help' for more information.\n";
constexpr char kLfHint[] =
    "brisvol-pipe: the rows end in LF alone, which stays inside the cells; --lf reads them as rows\n";

#ifdef _WIN32
#define BRISVOL_CODEPAGE_DEFAULT \
  "0: a single-byte code page;\n                     absent: that of the Windows locale"
#define BRISVOL_MANUAL "The whole manual: README.txt, beside brisvol-pipe.exe.\n"
#define BRISVOL_HELP_OPTIONS "  -h, --help         show this help and exit; /? and -? too\n"
// /? and -? show the help too, as in Windows console programs; no Windows
// file is named "?".
constexpr bool kQuestionMarkHelp = true;
#else
#define BRISVOL_HELP_OPTIONS "  -h, --help         show this help and exit\n"
constexpr bool kQuestionMarkHelp = false;
#define BRISVOL_CODEPAGE_DEFAULT "0 or absent: a single-byte code page"
#define BRISVOL_MANUAL "The whole manual: man brisvol-pipe\n"
#endif

constexpr char kUsage[] =
    "Usage: brisvol-pipe [OPTION]... [FILE]\n"
    "Reads tab-separated cells (rows ending in CR LF) from FILE, or from standard\n"
    "input when FILE is - or absent, and writes the HTML table built from them to\n"
    "standard output. The cell text ends at its first NUL byte.\n"
    "\n"
    "  --attributes FILE  take the table's start-tag attributes from FILE, with\n"
    "                     its line breaks removed, as brisvol.ini gives them\n"
    "  --codepage N       treat the text as Windows code page N: double-byte 932,\n"
    "                     936, 949, 950 or 1361; single-byte the DOS ones, 874,\n"
    "                     1250 to 1258, and 65001 (UTF-8);\n"
    "                     " BRISVOL_CODEPAGE_DEFAULT "\n"
    "  --lf               read each LF not preceded by CR as CR LF, for text from\n"
    "                     Linux programs and clipboards, whose rows end in LF\n"
    BRISVOL_HELP_OPTIONS
    "  -V, --version      show the version and exit\n"
    "\n"
    "Exit status: 0 when the table was written, 1 when a file could not be read\n"
    "or standard output not written, 2 for a wrong command line.\n"
    "\n" BRISVOL_MANUAL;

constexpr char kVersion[] =
    "brisvol-pipe (brisvol) " BRISVOL_VERSION "\n"
    BRISVOL_COPYRIGHT "\n"
    "License MIT: free software, free to change and pass on.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// The input is read in pieces of this size, converted in sub-pieces of
// kPiece, and the table written out in pieces of about kFlushAt.
constexpr std::size_t kReadSize = 64 * 1024;  // measured: the read and its scan then stay in cache
constexpr std::size_t kPiece = 16 * 1024;
constexpr std::size_t kFlushAt = 256 * 1024;
// The flattened attribute text is kept in blocks of this size, so that it is
// held once, never copied to grow.
constexpr std::size_t kAttributeBlock = 1024 * 1024;

struct Options {
  const char* attributeFile = nullptr;
  const char* input = "-";
  std::optional<LeadBytes> lead;  // nothing: the system's own
  bool lf = false;
};

// The attribute text in blocks of about kAttributeBlock bytes.
using Blocks = std::vector<std::string>;

#ifdef _WIN32
// The command line and file names come as UTF-16 and are held as WTF-8
// (pipe/wtf8.h): every name reaches the file functions as it was given.
int OpenForReading(const char* name) {
  return _wopen(reinterpret_cast<const wchar_t*>(brisvol::Utf16OfWtf8(name).c_str()),
                _O_RDONLY | _O_BINARY);
}

// A message, WTF-8, on standard error: to a console as UTF-16, which shows
// every character; redirected in the ANSI code page, the one the table on
// standard output is in, so that a reader of both takes both the same way.
void Say(const std::string& message) {
  const std::u16string text = brisvol::Utf16OfWtf8(message);
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode, written;
  if (GetConsoleMode(error, &mode)) {
    WriteConsoleW(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return;
  }
  const auto wide = reinterpret_cast<const wchar_t*>(text.data());
  const int size = WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(text.size()), nullptr, 0,
                                       nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(std::max(size, 0)), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(text.size()), bytes.data(), size, nullptr,
                      nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
}
#else
int OpenForReading(const char* name) { return open(name, O_RDONLY | O_CLOEXEC); }

void Say(const std::string& message) { std::fwrite(message.data(), 1, message.size(), stderr); }
#endif

int UsageError(const std::string& problem) {
  Say(std::string(kProgram) + ": " + problem + "\n" + kTryHelp);
  return kExitUsage;
}

// "brisvol-pipe: WHAT: REASON" for a stream or a file (its name quoted) that
// failed; returns the exit code.
int IoError(const std::string& what, int error) {
  Say(std::string(kProgram) + ": " + what + ": " + std::strerror(error) + "\n");
  return kExitFailure;
}

// The name of a file as a message shows it.
std::string Quoted(std::string_view name) {
#ifdef _WIN32
  return brisvol::QuotedName(name, brisvol::NameText::kUtf8);
#else
  return brisvol::QuotedName(name, brisvol::NameText::kLocale);
#endif
}

int FileError(const char* name, int error) { return IoError(Quoted(name), error); }

ssize_t ReadSome(int fd, char* buffer, std::size_t size) {
  ssize_t got;
  do got = read(fd, buffer, static_cast<unsigned>(size));
  while (got < 0 && errno == EINTR);
  return got;
}

#ifdef _WIN32
// Up to `size` bytes to `fd` by WriteFile itself: the C runtime's write says
// EINVAL for a pipe whose reader has gone (ERROR_NO_DATA; under Wine
// ERROR_PIPE_NOT_CONNECTED), which is EPIPE here, "Broken pipe" as on Linux.
ssize_t WriteSome(int fd, const char* data, unsigned size) {
  DWORD put;
  if (WriteFile(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), data, size, &put, nullptr)) return put;
  switch (GetLastError()) {
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
    case ERROR_BROKEN_PIPE:
      errno = EPIPE;
      break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      errno = ENOSPC;
      break;
    default:
      errno = EIO;
  }
  return -1;
}
#else
ssize_t WriteSome(int fd, const char* data, unsigned size) { return write(fd, data, size); }
#endif

// All of `text` to `fd`; false, with errno, when a write failed.
bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t put = WriteSome(fd, text.data(), static_cast<unsigned>(std::min<std::size_t>(text.size(), 1 << 30)));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return false;
    text.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

// The help or the version on standard output; 1 when it cannot be written.
int Show(std::string_view text) {
  return WriteAll(STDOUT_FILENO, text) ? 0 : IoError(kStandardOutput, errno);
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
        return Show(kUsage);
      case 'V':
        return Show(kVersion);
      case kAttributes:
        options.attributeFile = optarg;
        break;
      case kCodePage: {
        std::optional<unsigned> number = brisvol::ParseUnsigned(optarg);
        std::optional<LeadBytes> lead = number ? LeadBytes::OfKnownCodePage(*number) : std::nullopt;
        if (!lead) return UsageError(std::string("unknown code page: ") + optarg);
        options.lead = *lead;
        break;
      }
      case kLf:
        options.lf = true;
        break;
      default:  // ':' or '?': which one a value given to a flag gives differs (glibc, MinGW)
        if (kQuestionMarkHelp && optopt == '?') return Show(kUsage);
        if (optopt == kAttributes || optopt == kCodePage)
          return UsageError(std::string("option needs an argument: ") + argv[optind - 1]);
        if (optopt == kLf || optopt == 'h' || optopt == 'V')
          return UsageError(std::string("option takes no argument: ") + argv[optind - 1]);
        if (optopt == 0) return UsageError(std::string("unknown option: ") + argv[optind - 1]);
        return UsageError(std::string("unknown option: -") + static_cast<char>(optopt));
    }
  }
  for (int operand = optind; kQuestionMarkHelp && operand < argc; ++operand)
    if (std::string_view(argv[operand]) == "/?") return Show(kUsage);
  if (argc - optind > 1) return UsageError("one FILE at most: " + Quoted(argv[optind + 1]));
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

// The attribute file flattened as it is read, up to its first NUL; nothing,
// with errno, when it cannot be opened, read or held.
std::optional<Blocks> ReadAttributes(const char* name, const LeadBytes& lead) {
  File file(OpenForReading(name));
  if (file.fd < 0) return std::nullopt;
  try {
    Blocks blocks;
    brisvol::AttributeFlattener flattener(lead);
    std::unique_ptr<char[]> buffer(new char[kReadSize]);
    while (!flattener.Ended()) {
      ssize_t got = ReadSome(file.fd, buffer.get(), kReadSize);
      if (got < 0) return std::nullopt;
      if (got == 0) break;
      // A piece adds at most twice its size and a line end (a CR LF for
      // each lone CR or LF): room for it is made first.
      const std::size_t room = 2 * static_cast<std::size_t>(got) + 2;
      if (blocks.empty() || blocks.back().capacity() - blocks.back().size() < room) {
        blocks.emplace_back();
        blocks.back().reserve(std::max(kAttributeBlock, room));
      }
      flattener.Add({buffer.get(), static_cast<std::size_t>(got)}, blocks.back());
    }
    if (blocks.empty()) blocks.emplace_back();
    flattener.Finish(blocks.back());
    return blocks;
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
  } catch (const std::length_error&) {
    errno = ENOMEM;
  }
  return std::nullopt;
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
    if (!WriteAll(STDOUT_FILENO, {buffer_.get(), used_})) return false;
    used_ = 0;
    return true;
  }

 private:
  static constexpr std::size_t kCapacity = kFlushAt + RowEmitter::Room(kPiece);
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

// Finds, across reads, whether the input's first line break is an LF with no
// CR before it: text from a Linux program, which --lf reads as rows.
class FirstLineBreak {
 public:
  // True once: for the piece that holds the first LF, when no CR precedes it.
  bool IsLoneLf(std::string_view piece) {
    if (found_) return false;
    const std::size_t lf = piece.find('\n');
    if (lf == std::string_view::npos) {
      if (!piece.empty()) afterCr_ = piece.back() == '\r';
      return false;
    }
    found_ = true;
    return !(lf > 0 ? piece[lf - 1] == '\r' : afterCr_);
  }

 private:
  bool found_ = false;
  bool afterCr_ = false;
};

// How much is read at a time: kReadSize, or for the tests the number in
// BRISVOL_PIPE_READ_SIZE.
std::size_t ReadSize() {
  const char* text = std::getenv("BRISVOL_PIPE_READ_SIZE");
  std::optional<std::size_t> size =
      text != nullptr ? brisvol::ParseUnsigned<std::size_t>(text) : std::nullopt;
  return size && *size > 0 && *size <= kReadSize ? *size : kReadSize;
}

int Convert(int in, const std::string& inputName, const Options& options, const LeadBytes& lead,
            const Blocks& attributes) {
  const std::size_t readSize = ReadSize();
  std::unique_ptr<char[]> input(new char[readSize]);
  std::unique_ptr<char[]> expanded(new char[options.lf ? 2 * readSize : 0]);
  Output out;
  RowEmitter rows(lead);
  bool afterCr = false;
  FirstLineBreak lineBreak;
  bool ended = false;  // a NUL has come: the rest is read and left out
  bool readAny = false;
  bool written = out.Append(brisvol::kTableStart);
  for (const std::string& block : attributes) written = written && out.Append(block);
  if (!written || !out.Append(brisvol::kTagEnd)) return IoError(kStandardOutput, errno);
  for (;;) {
    ssize_t got = ReadSome(in, input.get(), readSize);
    if (got < 0) {
      // What was converted stays written, as a filter leaves it; an input
      // that gave nothing (a directory) leaves nothing.
      const int error = errno;
      if (readAny) out.Flush();
      return IoError(inputName, error);
    }
    if (got == 0) break;
    readAny = true;
    if (ended) continue;
    std::string_view text(input.get(), static_cast<std::size_t>(got));
    if (std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
      text = text.substr(0, nul);
      ended = true;
    }
    // A hint only: the output stays exact and the exit code its own.
    if (!options.lf && lineBreak.IsLoneLf(text)) Say(kLfHint);
    if (options.lf)
      text = {expanded.get(), static_cast<std::size_t>(
                                  brisvol::ExpandLoneLf(text, afterCr, expanded.get()) - expanded.get())};
    for (std::size_t at = 0; at < text.size(); at += kPiece) {
      std::string_view piece = text.substr(at, kPiece);
      if (!out.Reserve(RowEmitter::Room(piece.size()))) return IoError(kStandardOutput, errno);
      out.SetEnd(rows.Convert(piece, out.End()));
    }
  }
  if (!out.Reserve(RowEmitter::Room(0))) return IoError(kStandardOutput, errno);
  out.SetEnd(rows.Finish(out.End()));
  if (!out.Append(brisvol::kTableEnd) || !out.Flush()) return IoError(kStandardOutput, errno);
  return 0;
}

// The lead bytes without --codepage: on Windows those of the thread locale,
// as brisvol.exe takes them; elsewhere none.
LeadBytes SystemLeadBytes() {
#ifdef _WIN32
  brisvol::WinLocale locale;
  return brisvol::LeadBytesOfThreadLocale(locale);
#else
  return {};
#endif
}

int Run(int argc, char** argv) {
#ifdef _WIN32
  // Raw bytes in and out, as on Linux.
  _setmode(STDIN_FILENO, _O_BINARY);
  _setmode(STDOUT_FILENO, _O_BINARY);
#endif
  Options options;
  if (std::optional<int> exit = ParseCommandLine(argc, argv, options)) return *exit;
  const LeadBytes lead = options.lead ? *options.lead : SystemLeadBytes();

  Blocks attributes;
  if (options.attributeFile != nullptr) {
    std::optional<Blocks> read = ReadAttributes(options.attributeFile, lead);
    if (!read) return FileError(options.attributeFile, errno);
    attributes = std::move(*read);
  }

  const bool fromStdin = std::string_view(options.input) == "-";
  File in(fromStdin ? STDIN_FILENO : OpenForReading(options.input));
  if (in.fd < 0) return FileError(options.input, errno);
  return Convert(in.fd, fromStdin ? kStandardInput : Quoted(options.input), options,
                 lead, attributes);
}

// Every failure ends in a message and exit code 1, never in an abort.
int RunToTheEnd(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    Say(std::string(kProgram) + ": " + std::strerror(ENOMEM) + "\n");
  } catch (const std::exception& failure) {
    Say(std::string(kProgram) + ": " + failure.what() + "\n");
  }
  return kExitFailure;
}

}  // namespace

#ifdef _WIN32
// The arguments as Windows gives them, in UTF-16, held as WTF-8.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  std::vector<char*> pointers;
  try {
    for (int i = 0; i < argc; ++i)
      arguments.push_back(brisvol::Wtf8(reinterpret_cast<const char16_t*>(argv[i])));
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
  } catch (const std::bad_alloc&) {
    Say(std::string(kProgram) + ": " + std::strerror(ENOMEM) + "\n");
    return kExitFailure;
  }
  return RunToTheEnd(argc, pointers.data());
}
#else
int main(int argc, char** argv) {
  // The character set of the names in messages is the user's (LC_CTYPE);
  // the messages themselves stay in English.
  std::setlocale(LC_CTYPE, "");
  return RunToTheEnd(argc, argv);
}
#endif
