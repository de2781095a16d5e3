#pragma once
// SYSTEMTIME <-> FILETIME (100 ns units since 1601-01-01 00:00 UTC) by plain
// calendar arithmetic.
#include <cstdint>

namespace vantorel {

struct TSystemTime {
  uint16_t wYear = 0;
  uint16_t wMonth = 0;
  uint16_t wDayOfWeek = 0;  // 0 = Sunday; ignored when converting to FILETIME
  uint16_t wDay = 0;
  uint16_t wHour = 0;
  uint16_t wMinute = 0;
  uint16_t wSecond = 0;
  uint16_t wMilliseconds = 0;
};

inline constexpr uint16_t MinSystemYear = 1601;
inline constexpr uint16_t MaxSystemYear = 30827;

// false, leaving fileTime alone, for a date or time that does not exist or
// lies outside years 1601-30827.
bool FileTimeFromSystemTime(const TSystemTime& time, int64_t& fileTime);

// Milliseconds are truncated. fileTime must be >= 0 and within year 30827.
TSystemTime SystemTimeFromFileTime(int64_t fileTime);

}  // namespace vantorel
