// The failures that end a run, and how they are raised.
//
// A failure carries its class name, its message text and the address of the
// code that raised it. It meets the system's filter where it is raised,
// before any step has unwound what it holds; nothing in the run catches it,
// and the failure report at the top shows it. Copying a failure never
// allocates, so the prepared out-of-memory failure can be raised when memory
// is gone.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "system.h"

namespace brisvol {

// The classes of failure, each shown in the report by its name.
enum class FailureClass { kException, kFOpenError, kReadError, kOutOfMemory, kOutOfResources };

class Failure {
 public:
  Failure(FailureClass kind, std::u16string message)
      : kind_(kind), message_(std::make_shared<const std::u16string>(std::move(message))) {}

  // "Exception", "EFOpenError", "EReadError", "EOutOfMemory" or "EOutOfResources".
  const char* ClassName() const;
  std::u16string_view Message() const { return *message_; }
  const void* Address() const { return address_; }
  void SetAddress(const void* address) { address_ = address; }

 private:
  FailureClass kind_;
  std::shared_ptr<const std::u16string> message_;
  const void* address_ = nullptr;
};

// Gives the failure at `address` to the system's filter
// (System::OfferToFilter). When the filter leaves it to the system (as with
// a debugger attached), the system has it for good (System::LeaveToSystem)
// and this does not return. Every failure meets the filter here once: a
// raised one in Raise or RaiseOutOfMemory, one the run met as a library
// exception where the run catches it.
void MeetFilter(System& system, const void* address);

// Raises a failure of `kind` with `message` as coming from the caller.
[[noreturn]] void Raise(System& system, FailureClass kind, std::u16string message);

// The out-of-memory failure, made at start-up while there is memory to make
// it. While one lives, RaiseOutOfMemory raises it; this is the program's one
// global, because the replaced operator new has no system at hand.
class PreparedOutOfMemory {
 public:
  explicit PreparedOutOfMemory(System& system);
  ~PreparedOutOfMemory();
  PreparedOutOfMemory(const PreparedOutOfMemory&) = delete;
  PreparedOutOfMemory& operator=(const PreparedOutOfMemory&) = delete;

  const Failure& Get() const { return failure_; }

 private:
  Failure failure_;
};

// Raises the prepared out-of-memory failure as coming from the caller, or
// std::bad_alloc while none is prepared.
[[noreturn]] void RaiseOutOfMemory();

}  // namespace brisvol
