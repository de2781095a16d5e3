// Steady-state sampling must not touch the heap: every operator new in this
// program is counted while a sample runs.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "cpuload/cpuload.h"
#include "platform/posix/procstat.h"

namespace {

std::atomic<bool> Counting{false};
std::atomic<long> Allocations{0};

void* Allocate(std::size_t size) {
  if (Counting.load(std::memory_order_relaxed)) Allocations.fetch_add(1);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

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

namespace vantorel {
namespace {

long AllocationsOver(int samples) {
  Allocations = 0;
  Counting = true;
  double sink = 0;
  for (int n = 0; n < samples; ++n) {
    SampleProcessors();
    const int32_t count = ProcessorCount();
    for (int32_t i = 0; i < count; ++i) sink += ProcessorLoad(i);
  }
  Counting = false;
  EXPECT_GE(sink, -1e9);  // keeps the loads from being optimised away
  return Allocations.load();
}

TEST(SteadyStateSampling, AllocatesNothingOnTheRealProc) {
  auto source = CreateProcessorTimesSource();
  StartLoadSampling(*source);
  SampleProcessors();  // the first samples size the buffers
  SampleProcessors();
  EXPECT_EQ(AllocationsOver(2000), 0);
  StopLoadSampling();
}

TEST(SteadyStateSampling, AllocatesNothingWithManyProcessors) {
  char name[] = "/tmp/vantorel-alloc-XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  const std::filesystem::path dir = name;
  {
    std::ofstream out(dir / "stat");
    out << "cpu  1 2 3 4 5 6 7 8 0 0\n";
    for (int i = 0; i < 256; ++i) out << "cpu" << i << " 1 2 3 4 5 6 7 8 0 0\n";
    out << "intr 1\n";
  }
  auto source = CreateProcStatSource(dir.string());
  StartLoadSampling(*source);
  SampleProcessors();
  SampleProcessors();
  EXPECT_EQ(ProcessorCount(), 257);
  EXPECT_EQ(AllocationsOver(500), 0);
  StopLoadSampling();
  std::filesystem::remove_all(dir);
}

TEST(SteadyStateSampling, TheCounterSeesAllocations) {
  // Shows the counter works: a sample that has to size its buffers allocates.
  auto source = CreateProcessorTimesSource();
  Allocations = 0;
  Counting = true;
  StartLoadSampling(*source);
  SampleProcessors();
  Counting = false;
  EXPECT_GT(Allocations.load(), 0);
  StopLoadSampling();
}

}  // namespace
}  // namespace vantorel
