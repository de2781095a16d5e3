/*
 * Converts between calendar fields and 100 ns ticks by way of a day count. Both directions pass
 * through days relative to 1970, which DaysTo1970 shifts to the 1601 origin, and then add or split
 * off the time of day. The two day-count helpers start their year in March and work in 400-year
 * eras of 146097 days. Only the conversion to ticks checks its input.
 */
#include "cpuload/filetime.h"

namespace vantorel {

namespace {

constexpr int64_t TicksPerMs = 10'000;
constexpr int64_t TicksPerSecond = 10'000'000;
constexpr int64_t SecondsPerDay = 86'400;
// Days from 1601-01-01 to 1970-01-01.
constexpr int64_t DaysTo1970 = 134'774;

bool IsLeap(int64_t y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int64_t y, int m) {
  static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's method).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // January and February count as the last months of the previous year, which puts the leap day at
  // the year's end, where it shifts no other month. For 1970-01-01, y becomes 1969, doy 306 and
  // doe 135080, and the result is 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Leap days are taken out before dividing; otherwise the era's last day, doe 146096, would give
  // year 400 instead of 399.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = yoe + era * 400 + (m <= 2);
}

}  // namespace

bool FileTimeFromSystemTime(const TSystemTime& t, int64_t& fileTime) {
  if (t.wYear < MinSystemYear || t.wYear > MaxSystemYear) return false;
  if (t.wMonth < 1 || t.wMonth > 12) return false;
  // Relies on the month check above, since DaysInMonth indexes its table with m - 1.
  if (t.wDay < 1 || t.wDay > DaysInMonth(t.wYear, t.wMonth)) return false;
  if (t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59 || t.wMilliseconds > 999) return false;
  const int64_t days = DaysFromCivil(t.wYear, t.wMonth, t.wDay) + DaysTo1970;
  const int64_t seconds = days * SecondsPerDay + t.wHour * 3600 + t.wMinute * 60 + t.wSecond;
  fileTime = seconds * TicksPerSecond + t.wMilliseconds * TicksPerMs;
  return true;
}

TSystemTime SystemTimeFromFileTime(int64_t fileTime) {
  const int64_t ms = fileTime / TicksPerMs;
  const int64_t seconds = ms / 1000;
  const int64_t days = seconds / SecondsPerDay;
  const int64_t secOfDay = seconds % SecondsPerDay;
  int64_t y = 0, m = 0, d = 0;
  CivilFromDays(days - DaysTo1970, y, m, d);
  TSystemTime t;
  t.wYear = static_cast<uint16_t>(y);
  t.wMonth = static_cast<uint16_t>(m);
  t.wDay = static_cast<uint16_t>(d);
  t.wDayOfWeek = static_cast<uint16_t>((days + 1) % 7);  // 1601-01-01 was a Monday
  t.wHour = static_cast<uint16_t>(secOfDay / 3600);
  t.wMinute = static_cast<uint16_t>(secOfDay / 60 % 60);
  t.wSecond = static_cast<uint16_t>(secOfDay % 60);
  t.wMilliseconds = static_cast<uint16_t>(ms % 1000);
  return t;
}

}  // namespace vantorel
