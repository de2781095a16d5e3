#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cpuload/loaderror.h"
#include "cpuload/timeload.h"
#include "scripted_times.h"

namespace vantorel {
namespace {

using testfixture::Offline;
using testfixture::Reading;
using testfixture::Times;

const char* const NoObject = "Unable to locate the \"Processor\" performance object";
const char* const OutOfBounds = "CPU index out of bounds";

std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const ELoadSamplingError& e) {
    return e.what();
  }
  return "";
}

class TimeLoad : public ::testing::Test {
 protected:
  testfixture::TScriptedTimesSource Source;
  TTimeLoadSampler Sampler{Source};

  void Sample(const TProcessorTimesReading& reading) {
    Source.Next = reading;
    Sampler.SampleProcessors();
  }
};

TEST_F(TimeLoad, FirstCountTakesAReadingByItself) {
  Source.Next = Reading(Times(0, 0), {Times(1, 2), Offline(), Times(3, 4)});
  EXPECT_EQ(Sampler.ProcessorCount(), 4);
  EXPECT_EQ(Source.Reads, 1);
  EXPECT_EQ(Sampler.ProcessorCount(), 4);  // known now: no further reading
  EXPECT_EQ(Source.Reads, 1);
}

TEST_F(TimeLoad, FirstLoadTakesAReadingByItselfAndReadsZero) {
  Source.Next = Reading(Times(0, 100), {Times(0, 50), Times(0, 50)});
  EXPECT_EQ(Sampler.ProcessorLoad(0), 0.0);  // one reading: nothing to compare with
  EXPECT_EQ(Source.Reads, 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Sampler.ProcessorLoad(i), 0.0) << i;
}

struct TShareCase {
  const char* Name;
  TProcessorTimes Before, After;
  double Expected;
};

TEST_F(TimeLoad, LoadIsTheBusyShareOfTheTimeThatPassed) {
  constexpr uint64_t Top = UINT64_MAX;
  const TShareCase cases[] = {
      {"three quarters busy", Times(0, 0), Times(25, 100), 0.75},
      {"all busy", Times(10, 10), Times(10, 110), 1.0},
      {"all idle", Times(10, 10), Times(110, 110), 0.0},
      {"no time passed", Times(10, 20), Times(10, 20), 0.0},
      {"times went back: counters reset", Times(500, 1000), Times(5, 10), 0.0},
      {"idle went back while the total went on", Times(50, 100), Times(40, 200), 1.0},
      {"more idle than time passed", Times(0, 0), Times(150, 100), 0.0},
      {"offline before", Offline(), Times(25, 100), 0.0},
      {"offline now", Times(0, 0), Offline(), 0.0},
      {"at the top of 64 bits", Times(Top - 2000, Top - 1000), Times(Top - 1750, Top), 0.75},
  };
  TProcessorTimesReading before = Reading(Times(0, 0), {});
  TProcessorTimesReading after = Reading(Times(30, 40), {});
  for (const auto& c : cases) {
    before.Processors.push_back(c.Before);
    after.Processors.push_back(c.After);
  }
  before.Count = after.Count = static_cast<uint32_t>(std::size(cases));
  Sample(before);
  Sample(after);
  ASSERT_EQ(Sampler.ProcessorCount(), static_cast<int32_t>(std::size(cases)) + 1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].Name);
    EXPECT_DOUBLE_EQ(Sampler.ProcessorLoad(static_cast<int32_t>(i)), cases[i].Expected);
  }
  // The total, last, is the whole machine's share, whatever the processors say.
  EXPECT_DOUBLE_EQ(Sampler.ProcessorLoad(static_cast<int32_t>(std::size(cases))), 0.25);
  // Repeated questions between samples give the same answer.
  EXPECT_EQ(Sampler.ProcessorLoad(0), Sampler.ProcessorLoad(0));
}

TEST_F(TimeLoad, TotalWithoutTheWholeMachineReadsIdle) {
  Sample(Reading(Times(0, 0), {Times(0, 0)}));
  Sample(Reading(Offline(), {Times(0, 100)}));
  EXPECT_DOUBLE_EQ(Sampler.ProcessorLoad(0), 1.0);
  EXPECT_EQ(Sampler.ProcessorLoad(1), 0.0);
}

TEST_F(TimeLoad, TheFirstReadingFixesTheInstances) {
  Sample(Reading(Times(0, 0), {Times(0, 0), Times(0, 0)}));
  ASSERT_EQ(Sampler.ProcessorCount(), 3);
  // Two more processors: left out, and the total stays the third instance.
  Sample(Reading(Times(10, 40), {Times(0, 10), Times(5, 10), Times(0, 10), Times(0, 10)}));
  EXPECT_EQ(Sampler.ProcessorCount(), 3);
  EXPECT_DOUBLE_EQ(Sampler.ProcessorLoad(0), 1.0);
  EXPECT_DOUBLE_EQ(Sampler.ProcessorLoad(1), 0.5);
  EXPECT_DOUBLE_EQ(Sampler.ProcessorLoad(2), 0.75);
  // Fewer processors: the missing one reads idle and keeps its place.
  Sample(Reading(Times(10, 60), {Times(0, 30)}));
  EXPECT_EQ(Sampler.ProcessorCount(), 3);
  EXPECT_DOUBLE_EQ(Sampler.ProcessorLoad(0), 1.0);
  EXPECT_EQ(Sampler.ProcessorLoad(1), 0.0);
  EXPECT_DOUBLE_EQ(Sampler.ProcessorLoad(2), 1.0);
}

TEST_F(TimeLoad, ReadingWithoutProcessorsHasOnlyTheTotal) {
  Sample(Reading(Times(0, 0), {}));
  Sample(Reading(Times(1, 4), {}));
  ASSERT_EQ(Sampler.ProcessorCount(), 1);
  EXPECT_DOUBLE_EQ(Sampler.ProcessorLoad(0), 0.75);
}

TEST_F(TimeLoad, FailedFirstReadingLeavesTheCountUnsetAndReadsAgain) {
  EXPECT_EQ(MessageOf([&] { Sampler.SampleProcessors(); }), NoObject);
  EXPECT_EQ(MessageOf([&] { Sampler.ProcessorCount(); }), NoObject);
  EXPECT_EQ(MessageOf([&] { Sampler.ProcessorLoad(0); }), NoObject);
  EXPECT_EQ(Source.Reads, 3);
  Source.Next = Reading(Times(0, 0), {Times(0, 0)});
  EXPECT_EQ(Sampler.ProcessorCount(), 2);
  EXPECT_EQ(Source.Reads, 4);
}

// A failed reading after a good one counts as the last reading again, as a
// block source's failed fetch repeats the last block: every load reads 0,
// and the next good reading is measured from the last good one. Whatever
// the failed reading left in its storage plays no part.
TEST(TimeLoadFailure, FailedLaterReadingRepeatsTheLastOne) {
  for (const bool spoils : {true, false}) {
    SCOPED_TRACE(spoils ? "reading left spoilt" : "reading left as it was");
    testfixture::TScriptedTimesSource source;
    source.SpoilsOnFailure = spoils;
    TTimeLoadSampler sampler(source);
    const auto sample = [&](const TProcessorTimesReading& reading) {
      source.Next = reading;
      sampler.SampleProcessors();
    };
    sample(Reading(Times(0, 0), {Times(0, 0)}));
    sample(Reading(Times(5, 10), {Times(5, 10)}));
    EXPECT_DOUBLE_EQ(sampler.ProcessorLoad(0), 0.5);
    source.Next.reset();
    EXPECT_EQ(MessageOf([&] { sampler.SampleProcessors(); }), "");
    EXPECT_EQ(sampler.ProcessorLoad(0), 0.0);
    EXPECT_EQ(sampler.ProcessorLoad(1), 0.0);
    sample(Reading(Times(6, 20), {Times(6, 20)}));
    EXPECT_DOUBLE_EQ(sampler.ProcessorLoad(0), 0.9);
    EXPECT_DOUBLE_EQ(sampler.ProcessorLoad(1), 0.9);
  }
}

TEST_F(TimeLoad, IndexBounds) {
  Sample(Reading(Times(0, 0), {Times(0, 0), Times(0, 0), Times(0, 0)}));
  EXPECT_EQ(MessageOf([&] { Sampler.ProcessorLoad(-1); }), OutOfBounds);
  EXPECT_EQ(MessageOf([&] { Sampler.ProcessorLoad(4); }), OutOfBounds);
  EXPECT_EQ(MessageOf([&] { Sampler.ProcessorLoad(INT32_MIN); }), OutOfBounds);
  EXPECT_EQ(MessageOf([&] { Sampler.ProcessorLoad(3); }), "");  // the total is allowed
}

}  // namespace
}  // namespace vantorel
