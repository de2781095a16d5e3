// The reader of /proc/stat's processor lines.
#include <gtest/gtest.h>

#include <string>

#include "platform/posix/procstat.h"

namespace vantorel {
namespace {

TEST(ProcStatParser, ReadsTheCpuLines) {
  const std::string text =
      "cpu  10 20 30 400 50 6 7 8 900 1000\n"
      "cpu0 1 2 3 100 10 1 1 1 500 0\n"
      "cpu2 5 0 0 7\n"
      "cpu3 1 2 3\n"                       // too few numbers: ignored
      "cpu4 1 2 x 4 5\n"                   // broken: ignored
      "cpu5 99999999999999999999 1 1 1\n"  // overflow: ignored
      "cpu9000 1 1 1 1\n"                  // beyond the kernel's limit: ignored
      "cpu1 0 0 0 3 1\n"
      "intr 1 2 3\n"
      "cpu7 1 1 1 1\n";  // after the cpu lines: not looked at
  TProcessorTimesReading s;
  const TProcStatParse parse = ParseProcStat(text, s);
  ASSERT_TRUE(parse.Usable);
  EXPECT_TRUE(parse.Complete);
  EXPECT_TRUE(s.All.Present);
  // Idle is the fourth number plus the fifth, 400 + 50. The total stops after the eighth, so 900
  // and 1000 add nothing.
  EXPECT_EQ(s.All.Idle, 450u);
  EXPECT_EQ(s.All.Total, 10u + 20 + 30 + 400 + 50 + 6 + 7 + 8);  // guest is inside user
  // Count is the highest accepted processor number plus one, here cpu2's; the ignored lines do not
  // raise it.
  ASSERT_EQ(s.Count, 3u);
  // cpu0 has 100 + 10 idle of 119. cpu2 gives four numbers, and the missing ones count as zero: 7
  // of 12. cpu1 comes last in the text yet lands at index 1.
  const struct {
    size_t Index;
    bool Present;
    uint64_t Idle, Total;
  } cases[] = {{0, true, 110, 119}, {1, true, 4, 4}, {2, true, 7, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Index);
    EXPECT_EQ(s.Processors[c.Index].Present, c.Present);
    EXPECT_EQ(s.Processors[c.Index].Idle, c.Idle);
    EXPECT_EQ(s.Processors[c.Index].Total, c.Total);
  }
}

TEST(ProcStatParser, NumbersUpToTheTopOfSixtyFourBits) {
  const struct {
    const char* Number;
    bool Counts;
    uint64_t Idle;
  } cases[] = {
      {"1234567890123456789", true, 1234567890123456789u},    // nineteen digits
      {"18446744073709551615", true, 18446744073709551615u},  // the largest
      {"18446744073709551616", false, 0},                     // one more
      {"000000000000000000000000042", true, 42},              // leading zeros
      {"99999999999999999999", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Number);
    TProcessorTimesReading s;
    // The number stands in the idle column beside zeros, so the sum cannot overflow on its own.
    // Refusing it drops the one cpu line, which leaves nothing usable.
    const std::string text = std::string("cpu0 0 0 0 ") + c.Number + "\nintr 1\n";
    EXPECT_EQ(ParseProcStat(text, s).Usable, c.Counts);
    if (c.Counts) {
      EXPECT_EQ(s.Processors[0].Idle, c.Idle);
    }
  }
}

TEST(ProcStatParser, ReusesItsStorageAndForgetsOldLines) {
  TProcessorTimesReading s;
  const TProcStatParse first = ParseProcStat("cpu 1 1 1 1\ncpu0 1 1 1 1\ncpu5 1 1 1 1\n", s);
  ASSERT_TRUE(first.Usable);
  EXPECT_EQ(s.Count, 6u);
  EXPECT_FALSE(first.Complete);  // the text ended inside the cpu lines
  // The same reading object is filled again, so the total line and cpu5 of the first text must not
  // show through.
  ASSERT_TRUE(ParseProcStat("cpu0 2 2 2 2\nctxt 1\n", s).Usable);
  EXPECT_EQ(s.Count, 1u);
  EXPECT_FALSE(s.All.Present);
  // Index 5 lies past the new Count; its old entry must still be marked absent.
  EXPECT_FALSE(s.Processors[5].Present);
  EXPECT_EQ(s.Processors[0].Total, 8u);
}

TEST(ProcStatParser, TextWithoutCpuLinesIsRefused) {
  // Besides missing lines this covers names without a number, fewer than four numbers, and cpu in
  // the middle of a word.
  for (const char* text : {"", "\n", "intr 1 2\nctxt 3\n", "cpu", "cpux 1 2 3 4\n", "cpu0\n",
                           "cpu 1 2 3\n", "xcpu0 1 2 3 4\n"}) {
    SCOPED_TRACE(text);
    TProcessorTimesReading s;
    EXPECT_FALSE(ParseProcStat(text, s).Usable);
  }
}

}  // namespace
}  // namespace vantorel
