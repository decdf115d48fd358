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

[[noreturn]] void Throw(System& system, Failure failure, const void* address) {
  failure.SetAddress(address);
  MeetFilter(system, address);
  throw failure;
}

}  // namespace

const char* Failure::ClassName() const {
  switch (kind_) {
    case FailureClass::kException:
      return "Exception";
    case FailureClass::kFOpenError:
      return "EFOpenError";
    case FailureClass::kReadError:
      return "EReadError";
    case FailureClass::kOutOfMemory:
      return "EOutOfMemory";
    case FailureClass::kOutOfResources:
      return "EOutOfResources";
  }
  return "Exception";
}

void MeetFilter(System& system, const void* address) {
  if (!system.OfferToFilter(address)) system.LeaveToSystem(address);
}

__attribute__((noinline)) void Raise(System& system, FailureClass kind, std::u16string message) {
  Throw(system, Failure(kind, std::move(message)), __builtin_return_address(0));
}

PreparedOutOfMemory::PreparedOutOfMemory(System& system)
    : failure_(FailureClass::kOutOfMemory, LoadTextString(system, Text::kOutOfMemory)) {
  prepared = {&system, &failure_};
}

PreparedOutOfMemory::~PreparedOutOfMemory() { prepared = {}; }

__attribute__((noinline)) void RaiseOutOfMemory() {
  if (prepared.failure == nullptr) throw std::bad_alloc();
  Throw(*prepared.system, *prepared.failure, __builtin_return_address(0));
}

}  // namespace brisvol
