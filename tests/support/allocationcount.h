#pragma once
// Counts the heap allocations made while one is alive, for the paths that
// must not touch the heap once running. A test program that uses it links
// allocationcount.cpp, which replaces the global operator new.

namespace vantorel::testfixture {

class TAllocationCount {
 public:
  TAllocationCount();
  ~TAllocationCount();
  TAllocationCount(const TAllocationCount&) = delete;
  TAllocationCount& operator=(const TAllocationCount&) = delete;

  // The allocations since the count began or was last taken; counting goes on.
  long Take();
  // The allocations since then, and counting ends.
  long Stop();
};

}  // namespace vantorel::testfixture
