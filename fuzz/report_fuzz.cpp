// The report composition for any format, class name, module name and
// message, into buffers of any size: it never writes past them and always
// ends the text with a NUL.
#include <cstdlib>
#include <memory>

#include "fuzz_input.h"
#include "run/report.h"

namespace {

std::u16string Wide(const std::string& bytes) {
  std::u16string text;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                  static_cast<unsigned char>(bytes[i + 1]) << 8);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  brisvol::fuzz::Input input(data, size);
  const std::size_t capacity = 1 + input.Byte() * 5;  // up to 1,276 units
  std::u16string format = Wide(input.Text(input.Byte()));
  std::string className = input.Text(input.Byte() + 1);
  std::u16string module = Wide(input.Text(input.Byte() * 2));
  std::u16string message = Wide(input.Rest());
  // An exactly sized heap buffer, so that a write past it is caught.
  auto out = std::make_unique<char16_t[]>(capacity);
  std::size_t length = brisvol::ComposeReport(
      format, {className, module, 0x12345678u, message}, out.get(), capacity);
  if (length >= capacity || out[length] != u'\0') std::abort();
  return 0;
}
