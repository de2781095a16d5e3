#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "allocationcount.h"
#include "app/gauge.h"

namespace vantorel {
namespace {

TEST(RoundHalfEven, ExactHalvesGoToTheEvenNeighbour) {
  struct TCase {
    double Value;
    int Expected;
  };
  // Rounding every half upwards would turn 2.5 into 3 and 8.5 into 9; here they become 2 and 8,
  // while 1.5 and 15.5 go up to 2 and 16. Negative values mirror this: -2.5 gives -2.
  const TCase cases[] = {
      {0.5, 0},   {1.5, 2},   {2.5, 2},  {8.5, 8},  {15.5, 16}, {16.5, 16},   {-0.5, 0},
      {-1.5, -2}, {-2.5, -2}, {0.49, 0}, {0.51, 1}, {16.8, 17}, {-16.8, -17}, {3.0, 3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Value);
    EXPECT_EQ(RoundHalfEven(c.Value), c.Expected);
  }
}

// Converting a double beyond the range of int is undefined in C++, so the limits have to be
// applied before the conversion. NaN compares with nothing and gets 0.
TEST(RoundHalfEven, OutOfRangeValuesSaturateInsteadOfOverflowing) {
  EXPECT_EQ(RoundHalfEven(1e300), INT_MAX);
  EXPECT_EQ(RoundHalfEven(-1e300), INT_MIN);
  EXPECT_EQ(RoundHalfEven(std::numeric_limits<double>::infinity()), INT_MAX);
  EXPECT_EQ(RoundHalfEven(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(LoadLevel, BoundariesBelongToTheEvenLevel) {
  struct TCase {
    double Load;
    int Expected;
  };
  // A level is the load times 16. Ties lie at odd multiples of 1/32: 0.53125 gives 8.5 and goes to
  // 8, 0.09375 gives 1.5 and goes to 2. Nothing is clamped at this stage, so 2.0 gives 32 and
  // -0.25 gives -4.
  const TCase cases[] = {
      {0.0, 0},     {0.03125, 0}, {0.0313, 1},   {0.09375, 2},  {0.09374, 1}, {0.15625, 2},
      {0.53125, 8}, {0.5313, 9},  {0.96875, 16}, {0.96874, 15}, {1.0, 16},    {1.03125, 16},
      {1.0313, 17}, {1.05, 17},   {2.0, 32},     {-0.03125, 0}, {-0.25, -4},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Load);
    EXPECT_EQ(LoadLevel(c.Load), c.Expected);
  }
}

TEST(EnvelopeCap, MatchesTheCapTableForEveryHistoryLength) {
  // Row n - 1 holds the caps for a history of n entries, newest first. They match 17 * (n - i) / n
  // rounded half to even: for n = 4 that is 17, 12.75, 8.5 and 4.25, so 17, 13, 8 and 4.
  const std::vector<std::vector<int>> caps = {
      {17},
      {17, 8},
      {17, 11, 6},
      {17, 13, 8, 4},
      {17, 14, 10, 7, 3},
      {17, 14, 11, 8, 6, 3},
      {17, 15, 12, 10, 7, 5, 2},
      {17, 15, 13, 11, 8, 6, 4, 2},
      {17, 15, 13, 11, 9, 8, 6, 4, 2},
      {17, 15, 14, 12, 10, 8, 7, 5, 3, 2},
  };
  for (size_t n = 1; n <= caps.size(); ++n) {
    SCOPED_TRACE("n = " + std::to_string(n));
    ASSERT_EQ(caps[n - 1].size(), n);
    for (size_t i = 0; i < n; ++i) {
      SCOPED_TRACE("i = " + std::to_string(i));
      EXPECT_EQ(EnvelopeCap(static_cast<int>(n), static_cast<int>(i)), caps[n - 1][i]);
    }
  }
}

// A length of 0 or less gives a cap of 0 instead of a division by it.
TEST(EnvelopeCap, EmptyHistoryHasNoRoom) {
  EXPECT_EQ(EnvelopeCap(0, 0), 0);
  EXPECT_EQ(EnvelopeCap(-3, 0), 0);
}

// What the timer tick does with the loads of one sample: instances 0 … n−2
// (the last one is the total), levels below 0 count as 0.
int SampleLevel(const std::vector<double>& instanceLoads) {
  // Starting at 0 is what makes negative levels count as idle.
  int level = 0;
  // Written as i + 1 < size because size() - 1 would wrap around for an empty vector.
  for (size_t i = 0; i + 1 < instanceLoads.size(); ++i) {
    int v = LoadLevel(instanceLoads[i]);
    if (v > level) level = v;
  }
  return level;
}

struct TSegment {
  double Load;
  int Ticks;
};

// Spreads the segments into one load per tick: {1.0, 30} and {0.0, 12} give 42 loads.
std::vector<double> Expand(const std::vector<TSegment>& segments) {
  std::vector<double> loads;
  for (const TSegment& s : segments) loads.insert(loads.end(), s.Ticks, s.Load);
  return loads;
}

// One processor plus the total instance, which repeats the processor's load.
std::vector<int> Display(const std::vector<double>& loads, std::vector<int32_t>& history) {
  std::vector<int> shown;
  // The load is passed twice because SampleLevel leaves out the last instance.
  for (double load : loads) shown.push_back(PushLevel(history, SampleLevel({load, load})));
  return shown;
}

struct TDisplayCase {
  std::string Name;
  std::vector<TSegment> Loads;
  std::vector<int> ExpectedTail;  // the displayed levels of the last ticks
};

class GaugeDisplay : public testing::TestWithParam<TDisplayCase> {};

TEST_P(GaugeDisplay, FollowsTheFallingEnvelope) {
  const TDisplayCase& c = GetParam();
  std::vector<int32_t> history;
  std::vector<int> shown = Display(Expand(c.Loads), history);
  ASSERT_GE(shown.size(), c.ExpectedTail.size());
  // Only the last ticks are compared, so a case can have a long run-up without listing it. The
  // size check above keeps the start from lying before the first element.
  std::vector<int> tail(shown.end() - static_cast<long>(c.ExpectedTail.size()), shown.end());
  EXPECT_EQ(tail, c.ExpectedTail);
  EXPECT_LE(history.size(), 10u);
}

// In the early peak case the 16 is the oldest entry of a growing history. At two entries its cap
// is 8, then 6, 4 and 3 as the history lengthens, and after ten ticks it drops out and 0 is shown.
// With a full history the same peak falls more slowly, 15, 14, 12 and so on, one place further
// along the envelope per tick.
INSTANTIATE_TEST_SUITE_P(
    Sequences, GaugeDisplay,
    testing::Values(
        TDisplayCase{"BusyFromStartStaysAtSixteen", {{1.0, 25}}, std::vector<int>(25, 16)},
        TDisplayCase{"IdleAfterBusyDecaysAlongTheEnvelope",
                     {{1.0, 30}, {0.0, 12}},
                     {16, 15, 14, 12, 10, 8, 7, 5, 3, 2, 0, 0, 0}},
        TDisplayCase{"EarlyPeakFallsFasterWhileHistoryIsShort",
                     {{1.0, 1}, {0.0, 11}},
                     {16, 8, 6, 4, 3, 3, 2, 2, 2, 2, 0, 0}},
        TDisplayCase{"PeakOverSteadyLoadSettlesOnTheNewLevel",
                     {{0.5, 20}, {1.0, 3}, {0.25, 10}},
                     {8, 16, 16, 16, 15, 14, 12, 10, 8, 7, 5, 4, 4, 4}},
        TDisplayCase{"OverloadShowsThePausedImageIndex", {{0.5, 12}, {1.05, 3}}, {8, 17, 17, 17}},
        TDisplayCase{"NegativeLoadCountsAsIdle", {{-0.5, 12}}, std::vector<int>(12, 0)},
        TDisplayCase{"HalfLoadTieGoesToEight", {{0.53125, 12}}, std::vector<int>(12, 8)}),
    [](const testing::TestParamInfo<TDisplayCase>& info) { return info.param.Name; });

TEST(PushLevel, FullHistorySettlesOnTheEnvelope) {
  std::vector<int32_t> history;
  for (int tick = 0; tick < 40; ++tick) PushLevel(history, 16);
  // These are the caps for ten entries, except for the first: its cap is 17, so the pushed 16
  // stays.
  EXPECT_EQ(history, (std::vector<int32_t>{16, 15, 14, 12, 10, 8, 7, 5, 3, 2}));
}

TEST(PushLevel, EntriesOnlyGoDownAfterInsertion) {
  std::vector<int32_t> history;
  const int levels[] = {3, 16, 0, 9, 12, 1, 16, 16, 4, 7, 0, 2, 11, 5, 13, 0, 0, 8};
  for (int level : levels) {
    // A copy is needed because PushLevel changes the history in place.
    std::vector<int32_t> before = history;
    int shown = PushLevel(history, level);
    SCOPED_TRACE("level " + std::to_string(level));
    ASSERT_LE(history.size(), 10u);
    EXPECT_LE(history[0], level);
    // Entry i was entry i - 1 before the push. The index is valid because a push makes the history
    // longer by at most one.
    for (size_t i = 1; i < history.size(); ++i) EXPECT_LE(history[i], before[i - 1]);
    int greatest = 0;
    for (int32_t entry : history) greatest = std::max(greatest, static_cast<int>(entry));
    EXPECT_EQ(shown, greatest);
  }
}

TEST(PushLevel, ReservedHistoryNeverAllocates) {
  std::vector<int32_t> history;
  history.reserve(11);
  const int32_t* storage = history.data();
  testfixture::TAllocationCount allocations;
  for (int tick = 0; tick < 1000; ++tick) PushLevel(history, tick % 18);
  EXPECT_EQ(allocations.Stop(), 0);
  EXPECT_EQ(history.data(), storage);
  EXPECT_EQ(history.size(), 10u);
}

TEST(StepBusyCount, OneTickStep) {
  struct TCase {
    int32_t Count;
    int Displayed;
    int32_t ExpectedCount;
    bool ExpectedAlert;
  };
  // Only a displayed 16 counts up; 15 and 17 both count down, and never below 0. From 600 the next
  // step reaches 601, which raises the alert and takes off 100, leaving 501.
  const TCase cases[] = {
      {0, 16, 1, false}, {599, 16, 600, false}, {600, 16, 501, true}, {0, 15, 0, false},
      {5, 17, 4, false}, {501, 0, 500, false},  {600, 0, 599, false}, {1, 15, 0, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Count) + " at " + std::to_string(c.Displayed));
    TBusyStep step = StepBusyCount(c.Count, c.Displayed);
    EXPECT_EQ(step.Count, c.ExpectedCount);
    EXPECT_EQ(step.Alert, c.ExpectedAlert);
  }
}

// Ticks are numbered from 1 over all the segments, and ExpectedCount is the count left after the
// last one.
struct TBusyCase {
  std::string Name;
  std::vector<TSegment> Loads;
  std::vector<int> ExpectedAlertTicks;  // 1-based
  int32_t ExpectedCount;
};

class BusyTiming : public testing::TestWithParam<TBusyCase> {};

TEST_P(BusyTiming, AlertsOnTheCountedTicks) {
  const TBusyCase& c = GetParam();
  std::vector<int32_t> history;
  int32_t count = 0;
  std::vector<int> alerts;
  int tick = 0;
  for (double load : Expand(c.Loads)) {
    ++tick;
    TBusyStep step = StepBusyCount(count, PushLevel(history, SampleLevel({load, load})));
    if (step.Alert) alerts.push_back(tick);
    // Without carrying the count over, each tick would start again from 0 and no alert could come.
    count = step.Count;
    ASSERT_GE(count, 0);
    ASSERT_LE(count, 600);
  }
  EXPECT_EQ(alerts, c.ExpectedAlertTicks);
  EXPECT_EQ(count, c.ExpectedCount);
}

// Under steady load the count is 600 after tick 600, so tick 601 alerts and leaves 501; 99 more
// ticks bring back 600 and tick 701 alerts. In the dip case 590 falls to 585, needs 15 ticks to
// reach 600 and alerts on tick 611, ten later than without the dip. The last 14 ticks then lift
// 501 to 515.
INSTANTIATE_TEST_SUITE_P(
    Ticks, BusyTiming,
    testing::Values(
        TBusyCase{"SteadyBusyAlertsEveryHundredTicks", {{1.0, 1000}}, {601, 701, 801, 901}, 600},
        TBusyCase{"DipOfFiveDelaysByTen", {{1.0, 590}, {0.5, 5}, {1.0, 30}}, {611}, 515},
        TBusyCase{"CounterRunsDownAfterAlert", {{1.0, 601}, {0.0, 501}}, {601}, 0},
        TBusyCase{"DecayingPeakNeverCounts", {{1.0, 600}, {0.9, 700}}, {}, 0},
        TBusyCase{"OverloadCountsDown", {{1.0, 300}, {1.05, 100}}, {}, 200}),
    [](const testing::TestParamInfo<TBusyCase>& info) { return info.param.Name; });

}  // namespace
}  // namespace vantorel
