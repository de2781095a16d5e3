// What every processor times source promises (platform/processortimes.h),
// held against the system's own: /proc/stat on Linux, the kernel's
// per-processor times on Windows (under Wine). The same cases run on both.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "allocationcount.h"
#include "platform/processortimes.h"

namespace vantorel {
namespace {

// One promise, checked against whatever source the system gives. An ASSERT in Check leaves only
// that function, so the test body that calls it must have nothing after the call.
struct TContractCase {
  const char* Name;
  std::function<void(IProcessorTimesSource&)> Check;
};

// Unsigned, so Idle must not exceed Total or the result wraps to a huge number; the first case
// checks that order.
uint64_t Busy(const TProcessorTimes& t) {
  return t.Total - t.Idle;
}

const TContractCase Cases[] = {
    {"ReadsTheMachineAndItsProcessors",
     [](IProcessorTimesSource& source) {
       TProcessorTimesReading r;
       ASSERT_TRUE(source.Read(r));
       ASSERT_GE(r.Count, 1u);
       // The storage may be longer than Count; entries from Count on mean nothing.
       ASSERT_GE(r.Processors.size(), r.Count);
       ASSERT_TRUE(r.All.Present);
       EXPECT_LE(r.All.Idle, r.All.Total);
       uint32_t present = 0;
       for (uint32_t i = 0; i < r.Count; ++i) {
         const TProcessorTimes& p = r.Processors[i];
         if (!p.Present) continue;
         ++present;
         EXPECT_LE(p.Idle, p.Total) << i;
       }
       EXPECT_GE(present, 1u);
     }},
    {"AReadingReusedKeepsNothingOfWhatItHeld",
     [](IProcessorTimesSource& source) {
       TProcessorTimesReading fresh;
       ASSERT_TRUE(source.Read(fresh));
       TProcessorTimesReading reused;
       // Stale on purpose: with 4 processors this holds 604 entries, all marked present, and a
       // total marked absent. A Read that skips a field or an offline processor leaves one of
       // these marks to be seen.
       reused.Processors.assign(fresh.Count + 600, TProcessorTimes{7, 7, true});
       reused.Count = fresh.Count + 600;
       reused.All = TProcessorTimes{1, 1, false};
       ASSERT_TRUE(source.Read(reused));
       ASSERT_EQ(reused.Count, fresh.Count);
       EXPECT_TRUE(reused.All.Present);
       for (uint32_t i = 0; i < fresh.Count; ++i)
         EXPECT_EQ(reused.Processors[i].Present, fresh.Processors[i].Present) << i;
     }},
    {"ReadingAgainAllocatesNothing",
     [](IProcessorTimesSource& source) {
       TProcessorTimesReading r;
       testfixture::TAllocationCount allocations;
       const bool first = source.Read(r);
       // Take has to start the count afresh, or the allocations of the first reading would show up
       // in steady.
       const long sizing = allocations.Take();
       bool again = true;
       // Read stands left of && so that it still runs after a failed round.
       for (int n = 0; n < 200; ++n) again = source.Read(r) && again;
       const long steady = allocations.Stop();
       // Checked only after Stop, so nothing the assertions allocate is counted.
       ASSERT_TRUE(first);
       EXPECT_GT(sizing, 0);  // the first reading sizes its storage: the count sees it
       EXPECT_TRUE(again);
       EXPECT_EQ(steady, 0);
     }},
    {"BusyTimeShowsBetweenReadings",
     [](IProcessorTimesSource& source) {
       TProcessorTimesReading before, after;
       ASSERT_TRUE(source.Read(before));
       // This thread busy for a while: the machine's busy time must grow.
       const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
       // volatile keeps the compiler from dropping the loop's work.
       volatile uint64_t spin = 0;
       while (std::chrono::steady_clock::now() < end) spin = spin + 1;
       ASSERT_TRUE(source.Read(after));
       EXPECT_GT(after.All.Total, before.All.Total);
       EXPECT_GT(Busy(after.All), Busy(before.All));
     }},
};

class ProcessorTimesContract : public ::testing::TestWithParam<TContractCase> {};

TEST_P(ProcessorTimesContract, OnTheSystemsOwnSource) {
  auto source = CreateProcessorTimesSource();
  ASSERT_NE(source, nullptr);
  GetParam().Check(*source);
}

INSTANTIATE_TEST_SUITE_P(All, ProcessorTimesContract, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<TContractCase>& info) {
                           // The name ends the test's full name, as in
                           // All/ProcessorTimesContract.OnTheSystemsOwnSource/ReadingAgainAllocatesNothing,
                           // so it must be unique and hold only letters, digits and underscores.
                           return std::string(info.param.Name);
                         });

}  // namespace
}  // namespace vantorel
