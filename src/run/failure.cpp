#include "run/failure.h"

#include <new>

namespace brisvol {
namespace {

FailureHandler* installed = nullptr;  // fixed by start-up

}  // namespace

void InstallFailureHandler(FailureHandler* handler) { installed = handler; }

void OfferToHandler(Exception& failure) {
  if (installed == nullptr || failure.Offered()) return;
  failure.MarkOffered();
  installed->Offer(failure);
}

__attribute__((noinline)) void RaiseOutOfMemory() {
  if (installed == nullptr) throw std::bad_alloc();
  EOutOfMemory failure = installed->PreparedOutOfMemory();
  failure.SetAddress(__builtin_return_address(0));
  OfferToHandler(failure);
  throw failure;
}

std::u16string FillMessage(std::u16string_view format, std::u16string_view argument) {
  std::u16string text(format);
  std::size_t at = text.find(u"%s");
  if (at != std::u16string::npos) text.replace(at, 2, argument);
  return text;
}

}  // namespace brisvol
