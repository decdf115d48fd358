#include "sim/alloc_faults.h"

#include <cstdlib>
#include <new>

namespace brisvol::sim {
namespace {

bool armed = false;
bool failed = false;
std::size_t counted = 0;
std::size_t failFrom = 0;

void* Allocate(std::size_t size) {
  if (armed && ++counted >= failFrom) {
    failed = true;
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

void AllocationFaults::FailFrom(std::size_t first) {
  counted = 0;
  failed = false;
  failFrom = first;
  armed = true;
}
void AllocationFaults::Disarm() { armed = false; }
std::size_t AllocationFaults::Counted() { return counted; }
bool AllocationFaults::Failed() { return failed; }

AllocationFaults::Suspended::Suspended() : wasArmed_(armed) { armed = false; }
AllocationFaults::Suspended::~Suspended() { armed = wasArmed_; }

}  // namespace brisvol::sim

void* operator new(std::size_t size) { return brisvol::sim::Allocate(size); }
void* operator new[](std::size_t size) { return brisvol::sim::Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
