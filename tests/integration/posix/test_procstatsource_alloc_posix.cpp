// Steady-state sampling must not touch the heap: every operator new in this
// program is counted while a sample runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "allocationcount.h"
#include "cpuload/cpuload.h"
#include "platform/posix/procstat.h"
#include "tempdir.h"

namespace vantorel {
namespace {

long AllocationsOver(int samples) {
  testfixture::TAllocationCount allocations;
  double sink = 0;
  for (int n = 0; n < samples; ++n) {
    SampleProcessors();
    const int32_t count = ProcessorCount();
    for (int32_t i = 0; i < count; ++i) sink += ProcessorLoad(i);
  }
  const long counted = allocations.Stop();
  EXPECT_GE(sink, -1e9);  // keeps the loads from being optimised away
  return counted;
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
  testfixture::TTempDir temp;
  const std::filesystem::path& dir = temp.Path();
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
}

TEST(SteadyStateSampling, TheCounterSeesAllocations) {
  // Shows the counter works: a sample that has to size its buffers allocates.
  auto source = CreateProcessorTimesSource();
  testfixture::TAllocationCount allocations;
  StartLoadSampling(*source);
  SampleProcessors();
  EXPECT_GT(allocations.Stop(), 0);
  StopLoadSampling();
}

}  // namespace
}  // namespace vantorel
