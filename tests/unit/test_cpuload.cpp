/*
 * Tests processor load sampling on hand-built performance data blocks that a fake source serves.
 * The sampler's state lies behind free functions, so a test starts sampling on a source, replaces
 * the source's block, samples, and then asks for the count and loads. A load needs two samples: it
 * is one minus the growth of the idle counter divided by the time between the stamps. Failures are
 * compared by message, and the list of offered buffer sizes also tells how many fetches took
 * place. Later tests damage good blocks, then check the move to processor times when blocks hold
 * no usable counter.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <functional>
#include <memory>
#include <string>

#include "cpuload/cpuload.h"
#include "cpuload/filetime.h"
#include "scripted_times.h"
#include "unit/perfblock_builder.h"

namespace vantorel {
namespace {

using namespace testing_blocks;

// The texts are compared in full, so they must match the sampler's wording to the letter. NoObject
// is also what a failed first fetch, a stopped sampler and a damaged block give, not just a block
// without the object.
const char* const NoObject = "Unable to locate the \"Processor\" performance object";
const char* const NoCounter = "Unable to locate the \"% of CPU usage\" performance counter";
const char* const OutOfBounds = "CPU index out of bounds";

// Runs f and gives the message it raised, or "" when it raised nothing.
std::string MessageOf(const std::function<void()>& f) {
  // Only ELoadSamplingError is turned into text. An exception of another type passes through and
  // fails the test, so it can't be mistaken for an expected message.
  try {
    f();
  } catch (const ELoadSamplingError& e) {
    return e.what();
  }
  return "";
}

// Sets just the second and the millisecond and leaves the date at the defaults of TStamp, so
// stamps from this helper differ by those two alone. From At(10, 0) to At(10, 100) is 100 ms, or
// 1,000,000 units of 100 ns.
TStamp At(uint16_t second, uint16_t ms) {
  TStamp t;
  t.Second = second;
  t.Milliseconds = ms;
  return t;
}

class Sampler : public ::testing::Test {
 protected:
  // The sampler works on the fixture's own Source, and its state outlives a single test. TearDown
  // runs before the members are destroyed, so sampling has stopped by the time Source goes away.
  void SetUp() override { StartLoadSampling(Source); }
  void TearDown() override { StopLoadSampling(); }

  // Gives one processor object, 238, with one instance for each value. The idle counter, 6, stands
  // between two others, so a reader that took simply the first or last counter would be caught.
  // Feeding only replaces the block: nothing is read until a sample is taken.
  void Feed(std::vector<int64_t> values, const TStamp& t) {
    Source.Block = BuildBlock({TObjectSpec{238, {4, 6, 9}, std::move(values)}}, t);
  }

  TFakeSource Source;
};

TEST(SamplerStart, FailsWhenTheVersionCannotBeRead) {
  TFakeSource source;
  source.VersionOk = false;
  EXPECT_EQ(MessageOf([&] { StartLoadSampling(source); }), "Can't get the Windows version");
  // The start raised an error, yet the stop is still made, so nothing of this local source can
  // carry over into the next test.
  StopLoadSampling();
}

TEST_F(Sampler, FirstCountTakesASampleByItself) {
  // The list of offered sizes grows with each fetch, so its length shows whether a question led to
  // a sample.
  Feed({1, 2, 3}, At(0, 0));
  EXPECT_EQ(ProcessorCount(), 3);
  EXPECT_EQ(Source.OfferedSizes.size(), 1u);
  EXPECT_EQ(ProcessorCount(), 3);  // known now: no further fetch
  EXPECT_EQ(Source.OfferedSizes.size(), 1u);
}

TEST_F(Sampler, FirstLoadTakesASampleByItselfAndReadsZero) {
  Feed({500'000, 0, 9'000'000}, At(0, 0));
  EXPECT_EQ(ProcessorLoad(0), 0.0);  // one sample: nothing to compare with
  EXPECT_EQ(Source.OfferedSizes.size(), 1u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ProcessorLoad(i), 0.0) << i;
}

// One processor's idle counter at two samples 100 ms apart. Expected is 1 - (After - Before) /
// 1,000,000, so a growth of 750,000 gives 0.25.
struct TLoadCase {
  const char* Name;
  int64_t Before, After;
  double Expected;
};

// In the wrapping case the counter takes 249,999 steps to the top, one more to LLONG_MIN and
// 250,000 after that. That is 500,000 units and a load of 0.5, so the difference has to be taken
// modulo 2^64; a plain signed subtraction would overflow.
TEST_F(Sampler, LoadIsOneMinusIdleShareOfTheInterval) {
  // 100 ms between the samples: one million 100 ns units.
  const TLoadCase cases[] = {
      {"fully busy", 5'000'000, 5'000'000, 1.0},
      {"half", 5'000'000, 5'500'000, 0.5},
      {"idle", 5'000'000, 6'000'000, 0.0},
      {"more idle than time: negative, unclamped", 5'000'000, 6'100'000, -0.1},
      {"quarter busy", 0, 750'000, 0.25},
      {"counter wraps past the top", LLONG_MAX - 249'999, LLONG_MIN + 250'000, 0.5},
  };
  // All cases share one pair of blocks: the case's place in the table becomes its processor index.
  // Both vectors must therefore be filled in table order, and a new case needs no other change.
  std::vector<int64_t> before, after;
  for (const auto& c : cases) {
    before.push_back(c.Before);
    after.push_back(c.After);
  }
  Feed(before, At(10, 0));
  SampleProcessors();
  Feed(after, At(10, 100));
  SampleProcessors();
  ASSERT_EQ(ProcessorCount(), static_cast<int32_t>(std::size(cases)));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].Name);
    EXPECT_DOUBLE_EQ(ProcessorLoad(static_cast<int32_t>(i)), cases[i].Expected);
  }
  // Repeated questions between samples give the same answer.
  EXPECT_EQ(ProcessorLoad(1), ProcessorLoad(1));
}

TEST_F(Sampler, ArithmeticKeepsSixtyFourBitsOfMantissa) {
  // Over some 3400 years the interval is near 2^57 units; an idle counter
  // one unit short of it must still show as a (tiny) load. In double both
  // numbers round to the same value and the load would read 0.
  TStamp early, late;
  early.Year = 1601, early.Month = 1, early.Day = 1, early.Hour = 0, early.Minute = 0;
  late.Year = 5000;
  // The fields go by position, as in the Windows SYSTEMTIME: the 0 after the month is the day of
  // the week, which comes before the day.
  TSystemTime a{early.Year, early.Month, 0, early.Day, early.Hour, early.Minute, early.Second, 0};
  TSystemTime b{late.Year, late.Month, 0, late.Day, late.Hour, late.Minute, late.Second, 0};
  int64_t from = -1, to = -1;
  ASSERT_TRUE(FileTimeFromSystemTime(a, from));
  ASSERT_TRUE(FileTimeFromSystemTime(b, to));
  const int64_t interval = to - from;
  // A double has 53 bits of mantissa, so above 2^56 neighbouring doubles lie at least 16 apart.
  // The next check proves that the chosen dates really hit this case; without it the test could
  // pass on plain double arithmetic.
  ASSERT_GT(interval, int64_t{1} << 56);
  ASSERT_EQ(static_cast<double>(interval - 1), static_cast<double>(interval));

  Source.Block = BuildBlock({TObjectSpec{238, {6}, {0}}}, early);
  SampleProcessors();
  Source.Block = BuildBlock({TObjectSpec{238, {6}, {interval - 1}}}, late);
  SampleProcessors();
  const double load = ProcessorLoad(0);
  EXPECT_GT(load, 0.0);
  // Within one step of extended precision just below 1 (2^-64).
  EXPECT_NEAR(load, 1.0 / static_cast<double>(interval), 6e-20);
}

// With equal stamps the interval is 0 and there is nothing to divide by. The load must read
// exactly 0 here, even though the second counter has grown by 123,456,789.
TEST_F(Sampler, EqualTimeStampsReadZeroWhateverTheValues) {
  Feed({0, 0}, At(5, 5));
  SampleProcessors();
  Feed({1, 123'456'789}, At(5, 5));
  SampleProcessors();
  EXPECT_EQ(ProcessorLoad(0), 0.0);
  EXPECT_EQ(ProcessorLoad(1), 0.0);
}

// Four instances allow the indexes 0 to 3. Both neighbours of that range are tried, and INT32_MIN
// as the farthest negative value.
TEST_F(Sampler, IndexBounds) {
  Feed({1, 2, 3, 4}, At(0, 0));
  SampleProcessors();
  EXPECT_EQ(MessageOf([] { ProcessorLoad(-1); }), OutOfBounds);
  EXPECT_EQ(MessageOf([] { ProcessorLoad(4); }), OutOfBounds);
  EXPECT_EQ(MessageOf([] { ProcessorLoad(INT32_MIN); }), OutOfBounds);
  EXPECT_EQ(MessageOf([] { ProcessorLoad(3); }), "");  // the total is allowed
}

// A count of 0 is a proper answer and raises nothing, unlike a missing object. The range of
// allowed indexes is then empty, so even 0 is refused.
TEST_F(Sampler, NoInstancesMeansEveryIndexIsOutOfBounds) {
  Feed({}, At(0, 0));
  EXPECT_EQ(ProcessorCount(), 0);
  EXPECT_EQ(MessageOf([] { ProcessorLoad(0); }), OutOfBounds);
}

TEST_F(Sampler, FindsTheProcessorObjectAfterOthers) {
  // This object also has a counter 6, and more instances than the processor object. A search by
  // counter id alone, without first matching object 238, would end up here.
  const TObjectSpec before1{230, {6, 2}, {77, 88, 99, 11, 12}};
  const TObjectSpec before2{6, {6}, {}};  // id 6 as an object is not our counter
  Source.Block = BuildBlock({before1, before2, TObjectSpec{238, {2, 6}, {0, 0, 0}}}, At(1, 0));
  SampleProcessors();
  Source.Block =
      BuildBlock({before1, before2, TObjectSpec{238, {2, 6}, {250'000, 0, 1'000'000}}}, At(1, 100));
  SampleProcessors();
  EXPECT_EQ(ProcessorCount(), 3);
  EXPECT_DOUBLE_EQ(ProcessorLoad(0), 0.75);
  EXPECT_DOUBLE_EQ(ProcessorLoad(1), 1.0);
  EXPECT_DOUBLE_EQ(ProcessorLoad(2), 0.0);
}

TEST_F(Sampler, MissingObjectLeavesTheCountUnsetAndSamplesAgain) {
  Source.Block = BuildBlock({}, At(0, 0));  // NumObjectTypes 0
  EXPECT_EQ(MessageOf([] { SampleProcessors(); }), NoObject);
  EXPECT_EQ(MessageOf([] { ProcessorCount(); }), NoObject);
  // Each question made one fetch: the count stayed unset after the first failure, so
  // ProcessorCount sampled again. The failing ProcessorLoad below makes it three and the good
  // block four.
  EXPECT_EQ(Source.OfferedSizes.size(), 2u);
  Source.Block = BuildBlock({TObjectSpec{230, {6}, {1, 2}}}, At(0, 0));  // other objects only
  EXPECT_EQ(MessageOf([] { ProcessorLoad(0); }), NoObject);
  Feed({1, 2}, At(0, 0));
  EXPECT_EQ(ProcessorCount(), 2);
  EXPECT_EQ(Source.OfferedSizes.size(), 4u);
}

TEST_F(Sampler, NegativeObjectCountFindsNothing) {
  Feed({1}, At(0, 0));
  // Offset 28 holds the number of objects, and these bits read as -1 when signed. The processor
  // object is still in the block, so it would be found if the number were taken as unsigned.
  Put32(Source.Block, 28, 0xFFFFFFFF);
  EXPECT_EQ(MessageOf([] { SampleProcessors(); }), NoObject);
}

TEST_F(Sampler, MissingCounterStillFixesTheCount) {
  Source.Block = BuildBlock({TObjectSpec{238, {2, 4}, {10, 20, 30}}}, At(0, 0));
  // The object is there with three instances but without counter 6. The call raises its message,
  // yet the count from this block is kept, and the loads stay 0 because no idle value has been
  // read.
  EXPECT_EQ(MessageOf([] { SampleProcessors(); }), NoCounter);
  EXPECT_EQ(ProcessorCount(), 3);
  EXPECT_EQ(Source.OfferedSizes.size(), 1u);  // the count was known: no new sample
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ProcessorLoad(i), 0.0);
  EXPECT_EQ(MessageOf([] { ProcessorLoad(3); }), OutOfBounds);
  // Samples with the counter then work from the fixed count.
  Feed({0, 0, 0, 0}, At(0, 0));
  SampleProcessors();
  // The fourth instance lies beyond the fixed count of 3 and is passed over. Processor 0 was idle
  // for 500,000 of 1,000,000 units, which gives 0.5.
  Feed({500'000, 0, 1'000'000, 0}, At(0, 100));
  SampleProcessors();
  EXPECT_EQ(ProcessorCount(), 3);
  EXPECT_DOUBLE_EQ(ProcessorLoad(0), 0.5);
  EXPECT_DOUBLE_EQ(ProcessorLoad(1), 1.0);
  EXPECT_DOUBLE_EQ(ProcessorLoad(2), 0.0);
}

TEST_F(Sampler, LaterBlockWithMoreInstancesIsReadUpToTheCount) {
  Feed({0, 0}, At(0, 0));
  SampleProcessors();
  // The count was fixed at 2 by the first block, so the three values of 9 are not read and no
  // index is added for them.
  Feed({250'000, 500'000, 9, 9, 9}, At(0, 100));
  SampleProcessors();
  EXPECT_EQ(ProcessorCount(), 2);
  EXPECT_DOUBLE_EQ(ProcessorLoad(0), 0.75);
  EXPECT_DOUBLE_EQ(ProcessorLoad(1), 0.5);
}

TEST_F(Sampler, LaterBlockWithFewerInstancesChangesNothing) {
  Feed({0, 0, 0}, At(0, 0));
  SampleProcessors();
  Feed({250'000, 500'000, 0}, At(0, 100));
  SampleProcessors();
  // Two instances can't fill three processors. The sample has to be refused before any value is
  // stored, or the loads checked below would mix the new interval with the old one.
  Feed({1, 1}, At(0, 200));
  EXPECT_EQ(MessageOf([] { SampleProcessors(); }), NoObject);
  EXPECT_EQ(ProcessorCount(), 3);
  EXPECT_DOUBLE_EQ(ProcessorLoad(0), 0.75);
  EXPECT_DOUBLE_EQ(ProcessorLoad(1), 0.5);
  EXPECT_DOUBLE_EQ(ProcessorLoad(2), 1.0);
}

// A ForcedResult other than 0 makes the fetch fail. With no earlier block there is nothing to
// parse, which counts as a missing object; otherwise the block already held is parsed again
// without an error.
TEST_F(Sampler, FailedFetchRepeatsTheLastBlock) {
  Source.ForcedResult = 5;
  EXPECT_EQ(MessageOf([] { SampleProcessors(); }), NoObject);  // nothing fetched yet
  Source.ForcedResult = 0;
  Feed({0}, At(0, 0));
  SampleProcessors();
  Feed({500'000}, At(0, 100));
  SampleProcessors();
  EXPECT_DOUBLE_EQ(ProcessorLoad(0), 0.5);
  Source.ForcedResult = 21;
  SampleProcessors();  // the same block again: same time stamp
  EXPECT_EQ(ProcessorLoad(0), 0.0);
  Source.ForcedResult = 0;
  // The repeat stored the values of the 100 ms block once more, so the interval now runs from 100
  // ms to 300 ms. That is 2,000,000 units with 100,000 idle, a load of 0.95.
  Feed({600'000}, At(0, 300));
  SampleProcessors();
  EXPECT_DOUBLE_EQ(ProcessorLoad(0), 1.0 - 100'000.0 / 2'000'000.0);
}

TEST_F(Sampler, StoppedSamplerFindsNothing) {
  Feed({0}, At(0, 0));
  SampleProcessors();
  StopLoadSampling();
  EXPECT_EQ(MessageOf([] { SampleProcessors(); }), NoObject);
  EXPECT_EQ(MessageOf([] { ProcessorCount(); }), NoObject);
  // Starting again begins from scratch.
  StartLoadSampling(Source);
  // Clears the earlier fetches so that only the new start shows. The count goes from 1 to 3, which
  // proves that the old one was forgotten, and the first offer is 8192 bytes again.
  Source.OfferedSizes.clear();
  Feed({0, 0, 0}, At(0, 0));
  EXPECT_EQ(ProcessorCount(), 3);
  EXPECT_EQ(Source.OfferedSizes, std::vector<uint32_t>{8192});
}

// FirstOffers lists the buffer sizes that the first sample offers, in order. They start at 8192
// and grow by 4096 until the block fits: 300 instances take 14,400 bytes besides the headers, so
// 8192 and 12288 fail and 16384 holds them.
struct TGrowthCase {
  const char* Name;
  size_t Instances;
  bool TellsNeededSize;
  std::vector<uint32_t> FirstOffers;
};

TEST_F(Sampler, BufferGrowsInStepsAndKeepsItsSize) {
  // Each instance of a one-counter object takes 24 + 8 + 16 = 48 bytes.
  const TGrowthCase cases[] = {
      {"fits", 10, false, {8192}},
      {"just over", 200, false, {8192, 12288}},
      {"two steps", 300, false, {8192, 12288, 16384}},
      {"five steps", 550, false, {8192, 12288, 16384, 20480, 24576, 28672}},
      {"told the size: one step to it", 550, true, {8192, 28672}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // SetUp has already started the sampler, and an earlier case may have left it a grown buffer
    // or a fixed count. Each case needs a fresh start to see 8192 first.
    StopLoadSampling();
    StartLoadSampling(Source);
    Source.OfferedSizes.clear();
    // When the source names the size it needs, the sampler goes there in one step, rounded up to a
    // multiple of 4096: 550 instances take 26,400 bytes and the headers, which gives 28672.
    Source.TellsNeededSize = c.TellsNeededSize;
    Source.Block =
        BuildBlock({TObjectSpec{238, {6}, std::vector<int64_t>(c.Instances, 0)}}, At(0, 0));
    SampleProcessors();
    EXPECT_EQ(Source.OfferedSizes, c.FirstOffers);
    EXPECT_EQ(ProcessorCount(), static_cast<int32_t>(c.Instances));
    // The next sample starts at the grown size; a smaller block doesn't shrink it.
    Source.OfferedSizes.clear();
    Source.Block =
        BuildBlock({TObjectSpec{238, {6}, std::vector<int64_t>(c.Instances, 0)}}, At(0, 100));
    SampleProcessors();
    Source.Block = BuildBlock({}, At(0, 200));
    EXPECT_EQ(MessageOf([] { SampleProcessors(); }), NoObject);
    // One offer for each of the two samples, both at the size reached before. A second try in
    // either of them would add an entry and fail the comparison.
    EXPECT_EQ(Source.OfferedSizes,
              std::vector<uint32_t>({c.FirstOffers.back(), c.FirstOffers.back()}));
  }
}

TEST_F(Sampler, SourceThatAlwaysWantsMoreIsCutOff) {
  Source.AlwaysMoreData = true;
  // The source never accepts a size, so growth must end by itself. The checks allow any limit up
  // to 64 MiB, as long as the offers stay multiples of 4096 and more than 1000 were made.
  EXPECT_EQ(MessageOf([] { SampleProcessors(); }), NoObject);
  const auto offers = Source.OfferedSizes.size();
  EXPECT_GT(offers, 1000u);
  EXPECT_EQ(Source.OfferedSizes.back() % 4096, 0u);
  EXPECT_LE(Source.OfferedSizes.back(), 64u << 20);
  // Once at the limit it stops asking for more.
  Source.OfferedSizes.clear();
  EXPECT_EQ(MessageOf([] { SampleProcessors(); }), NoObject);
  EXPECT_EQ(Source.OfferedSizes.size(), 1u);
}

// A block that does not bear out its own lengths must never be read beyond
// its end: it counts as a block without the processor object, and nothing
// of the state changes.
struct TDamage {
  const char* Name;
  // Changes a finished block in place. The layout gives the offsets of the processor object's
  // parts, which depend on the objects and counters before them; fields of the block header are
  // addressed by fixed offsets.
  std::function<void(std::vector<uint8_t>&, const TLayout&)> Apply;
};

// Here the block header is 88 bytes long, so offset 88 is the first object's length. The second
// counter definition, the idle counter's, starts 40 bytes after the first and holds its value's
// offset at 36. The time stamp ends at 52, so a cut to 51 bytes takes its last byte.
const TDamage Damages[] = {
    {"header length past the end", [](auto& b, auto&) { Put32(b, 24, 0xFFFFFFF0); }},
    {"header length just at the end",
     [](auto& b, auto&) { Put32(b, 24, static_cast<uint32_t>(b.size())); }},
    {"first object's length 0", [](auto& b, auto&) { Put32(b, 88, 0); }},
    {"first object's length past the end", [](auto& b, auto&) { Put32(b, 88, 0x7FFFFFFF); }},
    {"object definition length past the end",
     [](auto& b, auto& l) { Put32(b, l.ProcessorObject + 4, 0xFFFFFF00); }},
    {"object header length past the end",
     [](auto& b, auto& l) { Put32(b, l.ProcessorObject + 8, 0x10000000); }},
    {"huge counter count with zero-length definition",
     [](auto& b, auto& l) {
       // The two changes work together: a walk that steps by the definition's own length would
       // stay in place, and the count would let it do so about two billion times. A length of 0
       // must be refused, not just one that is too large.
       Put32(b, l.ProcessorObject + 32, 0x7FFFFFFF);
       Put32(b, l.FirstCounterDefinition, 0);
     }},
    {"counter definition length past the end",
     [](auto& b, auto& l) { Put32(b, l.FirstCounterDefinition, 0xFFFFFFF0); }},
    {"counter offset past the end",
     [](auto& b, auto& l) { Put32(b, l.FirstCounterDefinition + 40 + 36, 0xFFFFFFF8); }},
    {"counter offset runs off the last block",
     [](auto& b, auto& l) { Put32(b, l.FirstCounterDefinition + 40 + 36, 29); }},
    {"instance length 0", [](auto& b, auto& l) { Put32(b, l.FirstInstance, 0); }},
    {"instance length past the end",
     [](auto& b, auto& l) { Put32(b, l.FirstInstance, 0xFFFFFFFF); }},
    {"counter block length 0", [](auto& b, auto& l) { Put32(b, l.CounterBlocks[0], 0); }},
    {"counter block length past the end",
     [](auto& b, auto& l) { Put32(b, l.CounterBlocks[1], 0x80000000); }},
    {"month 13", [](auto& b, auto&) { Put16(b, 38, 13); }},
    {"month 0", [](auto& b, auto&) { Put16(b, 38, 0); }},
    {"30 February",
     [](auto& b, auto&) {
       Put16(b, 38, 2);
       Put16(b, 42, 30);
     }},
    {"29 February 2100",
     [](auto& b, auto&) {
       // A century is a leap year only when 400 divides it, so 2100 has no 29 February, though 4
       // divides it.
       Put16(b, 36, 2100);
       Put16(b, 38, 2);
       Put16(b, 42, 29);
     }},
    {"year 1600", [](auto& b, auto&) { Put16(b, 36, 1600); }},
    {"hour 24", [](auto& b, auto&) { Put16(b, 44, 24); }},
    {"second 60", [](auto& b, auto&) { Put16(b, 48, 60); }},
    {"millisecond 1000", [](auto& b, auto&) { Put16(b, 50, 1000); }},
    {"cut before the time stamp ends", [](auto& b, auto&) { b.resize(51); }},
    {"cut inside the object header", [](auto& b, auto& l) { b.resize(l.ProcessorObject + 20); }},
    {"cut inside the last value", [](auto& b, auto&) { b.resize(b.size() - 1); }},
};

// Later blocks don't read the instance count, so these damage only a first block.
const TDamage FirstBlockDamages[] = {
    {"instance count negative",
     [](auto& b, auto& l) { Put32(b, l.ProcessorObject + 40, 0xFFFFFFFF); }},
    {"instance count huge", [](auto& b, auto& l) { Put32(b, l.ProcessorObject + 40, 0x7FFFFFFF); }},
    {"instance count one too many", [](auto& b, auto& l) { Put32(b, l.ProcessorObject + 40, 4); }},
};

// Two tests run on this suite: one applies each damage to a third block, after a good pair, and
// the other to the very first block.
class DamagedBlock : public Sampler, public ::testing::WithParamInterface<TDamage> {};

TEST_P(DamagedBlock, CountsAsNoProcessorObjectAndChangesNothing) {
  TLayout layout;
  const std::vector<TObjectSpec> objects = {TObjectSpec{230, {6}, {7}},
                                            TObjectSpec{238, {4, 6}, {0, 0, 0}}};
  // A good pair of samples first, so a change of state would show.
  Source.Block = BuildBlock(objects, At(0, 0), &layout);
  SampleProcessors();
  Source.Block = BuildBlock({objects[0], TObjectSpec{238, {4, 6}, {250'000, 500'000, 750'000}}},
                            At(0, 100), &layout);
  SampleProcessors();

  // The stamp is later and the values differ from the last good ones, so an accepted block would
  // show. Processor 0 would go from 250,000 to 1 and read 1.249999 instead of 0.75.
  std::vector<uint8_t> damaged =
      BuildBlock({objects[0], TObjectSpec{238, {4, 6}, {1, 1, 1}}}, At(0, 200), &layout);
  GetParam().Apply(damaged, layout);
  Source.Block = damaged;
  EXPECT_EQ(MessageOf([] { SampleProcessors(); }), NoObject);
  EXPECT_EQ(ProcessorCount(), 3);
  EXPECT_DOUBLE_EQ(ProcessorLoad(0), 0.75);
  EXPECT_DOUBLE_EQ(ProcessorLoad(1), 0.5);
  EXPECT_DOUBLE_EQ(ProcessorLoad(2), 0.25);
}

// A suite of its own for damage to the instance count. It takes over the fixture and the parameter
// type, but not the tests of DamagedBlock, which would fail here because later blocks don't read
// that count.
class DamagedFirstBlock : public DamagedBlock {};

// Asks for the count instead of sampling directly, since the question takes a sample itself only
// while the count is unset. Two questions and two fetches thus prove that the damaged block left
// no count behind.
void CheckFirstBlock(TFakeSource& source, const TDamage& damage) {
  TLayout layout;
  std::vector<uint8_t> damaged = BuildBlock(
      {TObjectSpec{230, {6}, {7}}, TObjectSpec{238, {4, 6}, {1, 1, 1}}}, At(0, 0), &layout);
  damage.Apply(damaged, layout);
  source.Block = damaged;
  EXPECT_EQ(MessageOf([] { ProcessorCount(); }), NoObject);
  EXPECT_EQ(MessageOf([] { ProcessorCount(); }), NoObject);  // still unset: samples again
  EXPECT_EQ(source.OfferedSizes.size(), 2u);
}

TEST_P(DamagedFirstBlock, LeavesTheCountUnset) {
  CheckFirstBlock(Source, GetParam());
}

TEST_P(DamagedBlock, AsTheFirstBlockLeavesTheCountUnset) {
  CheckFirstBlock(Source, GetParam());
}

// GoogleTest allows only letters, digits and underscores in these names and needs them unique
// within a suite. "month 13" becomes "month_13"; two damages that differ only in punctuation would
// clash.
std::string DamageName(const ::testing::TestParamInfo<TDamage>& info) {
  std::string name;
  // The cast matters because isalnum is undefined for negative values, which a plain char can
  // hold.
  for (const char* p = info.param.Name; *p; ++p)
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(All, DamagedBlock, ::testing::ValuesIn(Damages), DamageName);
INSTANTIATE_TEST_SUITE_P(All, DamagedFirstBlock, ::testing::ValuesIn(FirstBlockDamages),
                         DamageName);

TEST_F(Sampler, EveryShorterCutOfAGoodBlockIsRejected) {
  const std::vector<uint8_t> good =
      BuildBlock({TObjectSpec{230, {6}, {7}}, TObjectSpec{238, {4, 6}, {1, 2, 3}}}, At(0, 0));
  for (size_t n = 0; n < good.size(); ++n) {
    // A fresh start for each length, so that no block or count from an earlier round can affect
    // the result.
    StopLoadSampling();
    StartLoadSampling(Source);
    Source.Block.assign(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    ASSERT_EQ(MessageOf([] { SampleProcessors(); }), NoObject) << "cut at " << n;
  }
  // The whole block must pass on the same sampler, which shows that the cuts alone caused the
  // failures above.
  Source.Block = good;
  EXPECT_EQ(MessageOf([] { SampleProcessors(); }), "");
}

TEST_F(Sampler, OnlyTheFieldsItNeedsMatter) {
  // Signature, total length and the other counters' bytes are not looked at.
  Feed({0, 0}, At(0, 0));
  // Overwrites offsets 0 to 19, short of the header length at 24 and the object count at 28. The
  // second block gets another filler, so a comparison of these bytes between samples would show
  // too.
  for (size_t i = 0; i < 20; ++i) Source.Block[i] = 0xEE;
  SampleProcessors();
  Feed({500'000, 1'000'000}, At(0, 100));
  for (size_t i = 0; i < 20; ++i) Source.Block[i] = 0x11;
  SampleProcessors();
  EXPECT_DOUBLE_EQ(ProcessorLoad(0), 0.5);
  EXPECT_DOUBLE_EQ(ProcessorLoad(1), 0.0);
}

// A machine whose counters are disabled or damaged: the block's failure is
// raised once, with the note, and the processors' times take over for good.
struct TBrokenBlock {
  const char* Name;
  std::vector<uint8_t> Block;
  const char* Message;
};

// Starts the sampler on two sources at once: the blocks come first, and the times are there for
// when the blocks fail.
class SamplerFallback : public ::testing::TestWithParam<TBrokenBlock> {
 protected:
  void SetUp() override {
    Blocks.Block = GetParam().Block;
    StartLoadSampling(Blocks, Kernel);
  }
  void TearDown() override { StopLoadSampling(); }

  TFakeSource Blocks;
  testfixture::TScriptedTimesSource Kernel;
};

TEST_P(SamplerFallback, ReportsOnceThenLoadsComeFromTheTimes) {
  using testfixture::Reading;
  using testfixture::Times;
  // This reading becomes the baseline for the later loads. The total comes first, then one entry
  // for each processor, and in each pair the idle time stands before the whole time.
  Kernel.Next = Reading(Times(0, 0), {Times(0, 0), Times(0, 0)});
  EXPECT_EQ(MessageOf([] { SampleProcessors(); }),
            std::string(GetParam().Message) + ".\n" + FallbackNote);
  // From now on the times alone: no block is fetched, nothing is raised.
  const size_t fetches = Blocks.OfferedSizes.size();
  EXPECT_EQ(MessageOf([] { SampleProcessors(); }), "");
  ASSERT_EQ(ProcessorCount(), 3);  // two processors and the total
  // Processor 0 was idle for 100 of 200 and gives 0.5, processor 1 for none of 200 and gives 1.
  // The total, 100 of 400, gives 0.75 and takes the last index.
  Kernel.Next = Reading(Times(100, 400), {Times(100, 200), Times(0, 200)});
  EXPECT_EQ(MessageOf([] { SampleProcessors(); }), "");
  EXPECT_DOUBLE_EQ(ProcessorLoad(0), 0.5);
  EXPECT_DOUBLE_EQ(ProcessorLoad(1), 1.0);
  EXPECT_DOUBLE_EQ(ProcessorLoad(2), 0.75);
  // A block with the object later changes nothing: the move is for good.
  Blocks.Block = BuildBlock({TObjectSpec{238, {6}, {0, 0}}}, At(0, 0));
  EXPECT_EQ(MessageOf([] { SampleProcessors(); }), "");
  EXPECT_EQ(ProcessorCount(), 3);
  EXPECT_EQ(Blocks.OfferedSizes.size(), fetches);
}

TEST_P(SamplerFallback, TimesThatCannotBeReadLeaveTheBlocksAndTheirMessage) {
  Kernel.Next.reset();
  // With no reading to move to, the sampler doesn't switch: each tick fetches the block, tries the
  // times and raises the block's message without the note.
  for (int tick = 0; tick < 3; ++tick)
    EXPECT_EQ(MessageOf([] { SampleProcessors(); }), GetParam().Message) << tick;
  EXPECT_EQ(Blocks.OfferedSizes.size(), 3u);
  // The counters come back: the blocks are read as ever.
  Blocks.Block = BuildBlock({TObjectSpec{238, {6}, {0, 0, 0}}}, At(0, 0));
  // Three instances are needed, because the block without the counter has already fixed the count
  // at 3 and a block with fewer would be refused. The times are not tried for this good block, so
  // Reads stays at 3.
  EXPECT_EQ(MessageOf([] { SampleProcessors(); }), "");
  EXPECT_EQ(ProcessorCount(), 3);
  EXPECT_EQ(Kernel.Reads, 3);
}

// Each block fails for a different reason, and Message is the text without the note. The third has
// the processor object but not counter 6; the last has no bytes at all.
const TBrokenBlock BrokenBlocks[] = {
    {"NoObjects", BuildBlock({}, At(0, 0)), NoObject},
    {"OtherObjectsOnly", BuildBlock({TObjectSpec{230, {6}, {1, 2}}}, At(0, 0)), NoObject},
    {"NoProcessorTimeCounter", BuildBlock({TObjectSpec{238, {2, 4}, {1, 2, 3}}}, At(0, 0)),
     NoCounter},
    {"Empty", {}, NoObject},
};
INSTANTIATE_TEST_SUITE_P(All, SamplerFallback, ::testing::ValuesIn(BrokenBlocks),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(SamplerFallbackStart, GoodBlocksNeverTouchTheTimes) {
  TPerfDataWithFallback source{std::make_unique<TFakeSource>(),
                               std::make_unique<testfixture::TScriptedTimesSource>()};
  // These references are taken before the source is moved. They stay valid, since moving a
  // unique_ptr passes on ownership and leaves the object where it is.
  auto& blocks = static_cast<TFakeSource&>(*source.PerfData);
  auto& times = static_cast<testfixture::TScriptedTimesSource&>(*source.Fallback);
  blocks.Block = BuildBlock({TObjectSpec{238, {6}, {0, 0, 0}}}, At(0, 0));
  const TProcessorSource program = std::move(source);
  StartLoadSampling(program);
  SampleProcessors();
  blocks.Block = BuildBlock({TObjectSpec{238, {6}, {250'000, 0, 0}}}, At(0, 100));
  SampleProcessors();
  EXPECT_EQ(ProcessorCount(), 3);
  EXPECT_DOUBLE_EQ(ProcessorLoad(0), 0.75);
  EXPECT_EQ(times.Reads, 0);
  // Started again on blocks alone, a broken block is raised as it is.
  TFakeSource alone;
  // A start on another source replaces the pair entirely. The message comes without the note and
  // the times are still unread, so the earlier fallback has not been carried over.
  StartLoadSampling(alone);
  EXPECT_EQ(MessageOf([] { SampleProcessors(); }), NoObject);
  EXPECT_EQ(times.Reads, 0);
  StopLoadSampling();
}

// The module samples the kind of source it was started on last, and nothing
// once stopped.
TEST(SamplerModule, SamplesTheSourceItWasStartedOn) {
  auto blocks = std::make_unique<TFakeSource>();
  blocks->Block = BuildBlock({TObjectSpec{238, {6}, {0, 0, 0, 0}}}, At(0, 0));
  TFakeSource& blockSource = *blocks;
  auto times = std::make_unique<testfixture::TScriptedTimesSource>();
  times->Next = testfixture::Reading(testfixture::Times(0, 0), {testfixture::Times(0, 0)});
  testfixture::TScriptedTimesSource& timesSource = *times;
  const TProcessorSource blockKind = std::move(blocks);
  const TProcessorSource timesKind = std::move(times);

  // The counts tell the sources apart: one processor and the total make 2, while the block has 4
  // instances. Each start forgets the previous count, so the second start on the times has to read
  // them again.
  StartLoadSampling(timesKind);
  EXPECT_EQ(ProcessorCount(), 2);
  StartLoadSampling(blockKind);
  EXPECT_EQ(ProcessorCount(), 4);
  StartLoadSampling(timesKind);
  EXPECT_EQ(ProcessorCount(), 2);
  EXPECT_EQ(blockSource.OfferedSizes.size(), 1u);
  EXPECT_EQ(timesSource.Reads, 2);
  StopLoadSampling();
  // After the stop the message is the one for a missing object, even though the last source was
  // the times, and that source is not read again.
  EXPECT_EQ(MessageOf([] { ProcessorCount(); }), NoObject);
  EXPECT_EQ(timesSource.Reads, 2);
}

}  // namespace
}  // namespace vantorel
