// The failures that end a run, and how they are raised.
//
// A failure carries its class name, its message text and the address of the
// code that raised it. Nothing in the run catches one; the failure report at
// the top shows it. Copying a failure never allocates, so the prepared
// out-of-memory failure can be raised when memory is gone.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace brisvol {

class Exception {
 public:
  explicit Exception(std::u16string message) : Exception("Exception", std::move(message)) {}
  virtual ~Exception() = default;

  const char* ClassName() const { return className_; }
  std::u16string_view Message() const { return message_ ? *message_ : std::u16string_view(); }
  const void* Address() const { return address_; }
  // Whether the failure has been offered to the system's filter.
  bool Offered() const { return offered_; }

  void SetAddress(const void* address) { address_ = address; }
  void MarkOffered() { offered_ = true; }

 protected:
  Exception(const char* className, std::u16string message)
      : className_(className),
        message_(std::make_shared<const std::u16string>(std::move(message))) {}

 private:
  const char* className_;
  std::shared_ptr<const std::u16string> message_;
  const void* address_ = nullptr;
  bool offered_ = false;
};

#define BRISVOL_FAILURE_CLASS(Name, Base)                                          \
  class Name : public Base {                                                       \
   public:                                                                         \
    explicit Name(std::u16string message) : Base(#Name, std::move(message)) {}    \
                                                                                   \
   protected:                                                                      \
    Name(const char* className, std::u16string message)                            \
        : Base(className, std::move(message)) {}                                   \
  }

BRISVOL_FAILURE_CLASS(EStreamError, Exception);
BRISVOL_FAILURE_CLASS(EFOpenError, EStreamError);
BRISVOL_FAILURE_CLASS(EReadError, EStreamError);
BRISVOL_FAILURE_CLASS(EHeapException, Exception);
BRISVOL_FAILURE_CLASS(EOutOfMemory, EHeapException);
BRISVOL_FAILURE_CLASS(EOutOfResources, EOutOfMemory);

#undef BRISVOL_FAILURE_CLASS

// What start-up installs so that a failure meets the system's filter where it
// is raised, before any step has unwound.
class FailureHandler {
 public:
  virtual void Offer(const Exception& failure) = 0;
  virtual const EOutOfMemory& PreparedOutOfMemory() const = 0;

 protected:
  ~FailureHandler() = default;
};

// Start-up installs the handler; nullptr withdraws it. Without one, failures
// are raised without an offer.
void InstallFailureHandler(FailureHandler* handler);

void OfferToHandler(Exception& failure);

// Raises `failure` as coming from the caller.
template <class Failure>
[[noreturn]] __attribute__((noinline)) void Raise(Failure failure) {
  failure.SetAddress(__builtin_return_address(0));
  OfferToHandler(failure);
  throw failure;
}

// Raises the prepared out-of-memory failure as coming from the caller, or
// std::bad_alloc when no handler is installed.
[[noreturn]] void RaiseOutOfMemory();

// "%s" in `format` replaced by `argument`, once.
std::u16string FillMessage(std::u16string_view format, std::u16string_view argument);

}  // namespace brisvol
