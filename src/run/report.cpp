#include "run/report.h"

#include <iterator>

namespace brisvol {
namespace {

constexpr std::size_t kTitleUnits = 64;
constexpr std::size_t kFormatUnits = 256;
constexpr std::size_t kReportUnits = 1024;
// The longest path Windows has, so that the module's name is never a piece
// of a cut path.
constexpr std::size_t kModulePathUnits = 32768;

// Text in a fixed buffer; whatever does not fit is cut.
class FixedText {
 public:
  FixedText(char16_t* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) {
    if (capacity_ > 0) buffer_[0] = u'\0';
  }
  void Put(char16_t unit) {
    if (length_ + 1 >= capacity_) return;
    buffer_[length_++] = unit;
    buffer_[length_] = u'\0';
  }
  void Put(std::u16string_view text) {
    for (char16_t unit : text) Put(unit);
  }
  void PutAscii(std::string_view text) {
    for (char byte : text) Put(static_cast<char16_t>(static_cast<unsigned char>(byte)));
  }
  void PutHex8(std::uint32_t value) {
    for (int shift = 28; shift >= 0; shift -= 4) Put(u"0123456789ABCDEF"[(value >> shift) & 0xF]);
  }
  std::size_t Length() const { return length_; }

 private:
  char16_t* buffer_;
  std::size_t capacity_;
  std::size_t length_ = 0;
};

std::u16string_view AfterLastBackslash(std::u16string_view path) {
  std::size_t at = path.rfind(u'\\');
  return at == std::u16string_view::npos ? path : path.substr(at + 1);
}

}  // namespace

std::size_t ComposeReport(std::u16string_view format, const ReportPieces& pieces, char16_t* out,
                          std::size_t capacity) {
  FixedText text(out, capacity);
  int stringsFilled = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u's' && stringsFilled < 2) {
      if (stringsFilled++ == 0)
        text.PutAscii(pieces.className);
      else
        text.Put(pieces.moduleName);
      ++i;
    } else if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u'p') {
      text.PutHex8(pieces.address);
      ++i;
    } else {
      text.Put(format[i]);
    }
  }
  text.Put(u"\r\n");
  text.Put(pieces.message);
  if (ReportAddsPeriod(pieces.message)) text.Put(u'.');
  text.Put(u"\r\n");
  return text.Length();
}

int ReportFailure(System& system, const Failure& failure) {
  char16_t title[kTitleUnits];
  system.LoadText(Text::kReportTitle, title, kTitleUnits);
  char16_t format[kFormatUnits];
  std::size_t formatLength = system.LoadText(Text::kReportFormat, format, kFormatUnits);

  char16_t modulePath[kModulePathUnits];
  modulePath[0] = u'\0';
  const auto address = reinterpret_cast<std::uintptr_t>(failure.Address());
  std::uintptr_t shown = address;
  if (auto module = system.ModuleOf(failure.Address(), modulePath, kModulePathUnits))
    shown = address - module->base;
  else
    system.ExecutablePath(modulePath, kModulePathUnits);

  char16_t report[kReportUnits];
  ComposeReport({format, formatLength},
                {failure.ClassName(), AfterLastBackslash(modulePath),
                 static_cast<std::uint32_t>(shown), failure.Message()},
                report, kReportUnits);
  system.ShowMessageBox(report, title, kMbOk | kMbIconError | kMbTaskModal);
  return kExitReported;
}

int ReportStartupError(System& system, const void* address) {
  char16_t text[30];
  FixedText line(text, std::size(text));
  line.Put(u"Runtime error 217 at ");
  line.PutHex8(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address)));
  system.ShowMessageBox(text, u"Error", kMbOk);
  return kExitStartupError;
}

}  // namespace brisvol
