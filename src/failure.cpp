#include "failure.h"

#include <new>

namespace brisvol {
namespace {

// What RaiseOutOfMemory raises, and through which system; fixed by start-up.
struct Prepared {
  System* system;
  const Failure* failure;
};
Prepared prepared{};

// The failure of the text `message`, its "%s" filled in by `detail`.
Failure FailureOf(System& system, Text message, std::u16string_view detail) {
  std::u16string text = LoadTextString(system, message);
  std::size_t at = text.find(u"%s");
  if (at != std::u16string::npos) text.replace(at, 2, detail);
  return Failure(FailureClassOf(message), std::move(text));
}

[[noreturn]] void Throw(System& system, Failure failure, const void* address) {
  failure.SetAddress(address);
  MeetFilter(system, address);
  throw failure;
}

}  // namespace

void MeetFilter(System& system, const void* address) {
  if (!system.OfferToFilter(address)) system.LeaveToSystem(address);
}

__attribute__((noinline)) void Raise(System& system, Text message, std::u16string_view detail) {
  Throw(system, FailureOf(system, message, detail), __builtin_return_address(0));
}

PreparedOutOfMemory::PreparedOutOfMemory(System& system)
    : failure_(FailureOf(system, Text::kOutOfMemory, {})) {
  prepared = {&system, &failure_};
}

PreparedOutOfMemory::~PreparedOutOfMemory() { prepared = {}; }

__attribute__((noinline)) void RaiseOutOfMemory() {
  if (prepared.failure == nullptr) throw std::bad_alloc();
  Throw(*prepared.system, *prepared.failure, __builtin_return_address(0));
}

}  // namespace brisvol
