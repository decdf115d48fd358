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

// The class of a failure the run met as a library exception rather than
// raised with one of its texts (whose classes the list in texts.h gives).
inline constexpr char kLibraryFailureClass[] = "Exception";

class Failure {
 public:
  // `className` is a literal: the failure keeps the pointer.
  Failure(const char* className, std::u16string message)
      : className_(className), message_(std::make_shared<const std::u16string>(std::move(message))) {}

  // The class the report names, as the list in texts.h spells it.
  const char* ClassName() const { return className_; }
  std::u16string_view Message() const { return *message_; }
  const void* Address() const { return address_; }
  void SetAddress(const void* address) { address_ = address; }

 private:
  const char* className_;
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

// Raises the failure of the text `message` as coming from the caller: the
// text as the system loads it, its "%s" filled in by `detail`, and the class
// the list in texts.h gives it.
[[noreturn]] void Raise(System& system, Text message, std::u16string_view detail = {});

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
