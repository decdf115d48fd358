// A handle of the system that is released when it goes out of scope.
#pragma once

#include "system.h"

namespace brisvol {

// Owns `handle` (unless it is null) until the end of the scope, where
// `Release` gives it back to the system; HandOver ends the ownership early,
// when the handle now belongs to someone else.
template <void (System::*Release)(void*)>
class Scoped {
 public:
  Scoped(System& system, void* handle) : system_(system), handle_(handle) {}
  ~Scoped() {
    if (handle_ != nullptr) (system_.*Release)(handle_);
  }
  Scoped(const Scoped&) = delete;
  Scoped& operator=(const Scoped&) = delete;

  void* Get() const { return handle_; }
  void HandOver() { handle_ = nullptr; }

 private:
  System& system_;
  void* handle_;
};

using ScopedFile = Scoped<&System::CloseHandle>;      // an open file
using ScopedWindow = Scoped<&System::DestroyWindow>;  // a window the program made
using ScopedBlock = Scoped<&System::GlobalFree>;      // a block not yet handed over

}  // namespace brisvol
