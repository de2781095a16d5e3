/*
 * Routes the replaced operator new forms through one malloc wrapper that adds to a process-wide
 * counter while counting is on. TAllocationCount only switches and reads that shared state, so
 * allocations of all threads count, and a second object alive at once would reset the first one's
 * number.
 */
#include "allocationcount.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> Counting{false};
std::atomic<long> Allocations{0};

void* Allocate(std::size_t size) {
  if (Counting.load(std::memory_order_relaxed)) Allocations.fetch_add(1);
  // malloc(0) may return null, which would pass for exhausted memory, so zero asks for one byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

// GCC takes the free() in the replaced operator delete for a mismatch with
// operator new, although both are replaced together here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

namespace vantorel::testfixture {

TAllocationCount::TAllocationCount() {
  // Zeroed before counting starts, so no counted allocation is wiped.
  Allocations = 0;
  Counting = true;
}

TAllocationCount::~TAllocationCount() {
  Counting = false;
}

long TAllocationCount::Take() {
  // Reading and zeroing in one step loses no allocation another thread makes meanwhile.
  return Allocations.exchange(0);
}

long TAllocationCount::Stop() {
  Counting = false;
  return Allocations.exchange(0);
}

}  // namespace vantorel::testfixture
