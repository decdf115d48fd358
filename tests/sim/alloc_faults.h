// Allocation failures on demand: while armed, the Nth allocation through
// operator new and every one after it throw std::bad_alloc, as when memory
// runs out for good.
#pragma once

#include <cstddef>

namespace brisvol::sim {

class AllocationFaults {
 public:
  // Arms: allocation number `first` (1-based) and all later ones fail.
  static void FailFrom(std::size_t first);
  static void Disarm();
  // Allocations counted since arming.
  static std::size_t Counted();
  static bool Failed();

  // Suspends counting and failing while it lives (the simulated system's own
  // bookkeeping is not the program's memory).
  class Suspended {
   public:
    Suspended();
    ~Suspended();
    Suspended(const Suspended&) = delete;
    Suspended& operator=(const Suspended&) = delete;

   private:
    bool wasArmed_;
  };
};

}  // namespace brisvol::sim
