// The kernel's per-processor times, and the loads the sampler makes of them,
// as the program runs them where the counters are missing.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

#include "cpuload/cpuload.h"
#include "platform/processortimes.h"

namespace vantorel {
namespace {

TEST(NtProcessorTimesTest, OneEntryPerProcessorAndTheMachineIsTheirSum) {
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  auto source = CreateProcessorTimesSource();
  TProcessorTimesReading r;
  ASSERT_TRUE(source->Read(r));
  ASSERT_EQ(r.Count, info.dwNumberOfProcessors);
  uint64_t idle = 0, total = 0;
  for (uint32_t i = 0; i < r.Count; ++i) {
    EXPECT_TRUE(r.Processors[i].Present) << i;
    idle += r.Processors[i].Idle;
    total += r.Processors[i].Total;
  }
  EXPECT_TRUE(r.All.Present);
  EXPECT_EQ(r.All.Idle, idle);
  EXPECT_EQ(r.All.Total, total);
}

TEST(NtProcessorTimesTest, SamplerReadsLoadsBetweenNoneAndFull) {
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  auto source = CreateProcessorTimesSource();
  StartLoadSampling(*source);
  SampleProcessors();
  ASSERT_EQ(ProcessorCount(), static_cast<int32_t>(info.dwNumberOfProcessors) + 1);
  // Some work between the samples, so that the interval is not empty.
  volatile uint64_t spin = 0;
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < 300) spin = spin + 1;
  SampleProcessors();
  for (int32_t i = 0; i < ProcessorCount(); ++i) {
    const double load = ProcessorLoad(i);
    std::printf("load of instance %d: %.3f\n", i, load);
    EXPECT_GE(load, 0.0) << i;
    EXPECT_LE(load, 1.0) << i;
  }
  StopLoadSampling();
}

}  // namespace
}  // namespace vantorel
