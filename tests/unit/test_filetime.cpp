#include <gtest/gtest.h>

#include <random>

#include "cpuload/filetime.h"

namespace vantorel {
namespace {

TSystemTime Make(uint16_t y, uint16_t mo, uint16_t d, uint16_t h = 0, uint16_t mi = 0,
                 uint16_t s = 0, uint16_t ms = 0, uint16_t dow = 0) {
  return TSystemTime{y, mo, dow, d, h, mi, s, ms};
}

TEST(FileTime, KnownInstants) {
  const struct {
    const char* Name;
    TSystemTime Time;
    int64_t Expected;
  } cases[] = {
      {"epoch of the count", Make(1601, 1, 1), 0},
      {"one millisecond later", Make(1601, 1, 1, 0, 0, 0, 1), 10'000},
      {"Unix epoch", Make(1970, 1, 1), 116'444'736'000'000'000},
      {"2000-03-01 after a leap day", Make(2000, 3, 1), 125'963'424'000'000'000},
      {"2026-12-15 15:30:45.678", Make(2026, 12, 15, 15, 30, 45, 678),
       116'444'736'000'000'000 + int64_t{1'797'348'645} * 10'000'000 + 6'780'000},
      {"the last instant", Make(30827, 12, 31, 23, 59, 59, 999), 9'223'149'887'999'990'000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    int64_t ft = -1;
    ASSERT_TRUE(FileTimeFromSystemTime(c.Time, ft));
    EXPECT_EQ(ft, c.Expected);
  }
}

TEST(FileTime, DayOfWeekPlaysNoPart) {
  int64_t a = 0, b = 0;
  ASSERT_TRUE(FileTimeFromSystemTime(Make(2026, 12, 15, 1, 2, 3, 4, 2), a));
  ASSERT_TRUE(FileTimeFromSystemTime(Make(2026, 12, 15, 1, 2, 3, 4, 6), b));
  EXPECT_EQ(a, b);
}

TEST(FileTime, RejectsTimesThatDoNotExist) {
  const struct {
    const char* Name;
    TSystemTime Time;
  } cases[] = {
      {"year 1600", Make(1600, 12, 31)},
      {"year 30828", Make(30828, 1, 1)},
      {"month 0", Make(2026, 0, 1)},
      {"month 13", Make(2026, 13, 1)},
      {"day 0", Make(2026, 1, 0)},
      {"31 April", Make(2026, 4, 31)},
      {"29 February 2025", Make(2025, 2, 29)},
      {"29 February 1900", Make(1900, 2, 29)},
      {"hour 24", Make(2026, 1, 1, 24)},
      {"minute 60", Make(2026, 1, 1, 0, 60)},
      {"second 60", Make(2026, 1, 1, 0, 0, 60)},
      {"millisecond 1000", Make(2026, 1, 1, 0, 0, 0, 1000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    int64_t ft = 42;
    EXPECT_FALSE(FileTimeFromSystemTime(c.Time, ft));
    EXPECT_EQ(ft, 42);
  }
  int64_t ft = 0;
  EXPECT_TRUE(FileTimeFromSystemTime(Make(2000, 2, 29), ft));
  EXPECT_TRUE(FileTimeFromSystemTime(Make(2024, 2, 29), ft));
}

TEST(FileTime, ConvertsBackWithWeekday) {
  const TSystemTime t = SystemTimeFromFileTime(116'444'736'000'000'000);  // a Thursday
  EXPECT_EQ(t.wYear, 1970);
  EXPECT_EQ(t.wMonth, 1);
  EXPECT_EQ(t.wDay, 1);
  EXPECT_EQ(t.wDayOfWeek, 4);
  EXPECT_EQ(SystemTimeFromFileTime(0).wDayOfWeek, 1);  // 1601-01-01, a Monday
  EXPECT_EQ(SystemTimeFromFileTime(0).wYear, 1601);

  std::mt19937_64 rng(5);
  for (int i = 0; i < 20000; ++i) {
    const int64_t ms = static_cast<int64_t>(rng() % 922'337'203'685'477ull);  // up to year ~30828
    const int64_t ft = ms * 10'000;
    const TSystemTime back = SystemTimeFromFileTime(ft);
    int64_t again = -1;
    if (back.wYear > MaxSystemYear) continue;
    ASSERT_TRUE(FileTimeFromSystemTime(back, again)) << ft;
    ASSERT_EQ(again, ft);
    // Truncates below a millisecond.
    ASSERT_EQ(SystemTimeFromFileTime(ft + 9'999).wMilliseconds, back.wMilliseconds);
  }
}

}  // namespace
}  // namespace vantorel
