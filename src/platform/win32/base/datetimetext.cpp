// The user's locale, not the C runtime's: the runtime's %x and %X keep to
// the "C" locale's American form whatever the regional settings say.
#include "platform/base/datetimetext.h"

#include <windows.h>

#include <string>

namespace vantorel {
namespace {

SYSTEMTIME SystemTimeOf(const std::tm& local) {
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(local.tm_year + 1900);
  time.wMonth = static_cast<WORD>(local.tm_mon + 1);
  time.wDayOfWeek = static_cast<WORD>(local.tm_wday);
  time.wDay = static_cast<WORD>(local.tm_mday);
  time.wHour = static_cast<WORD>(local.tm_hour);
  time.wMinute = static_cast<WORD>(local.tm_min);
  // A leap second has no place in SYSTEMTIME.
  time.wSecond = static_cast<WORD>(local.tm_sec > 59 ? 59 : local.tm_sec);
  return time;
}

template <typename TFormat>
std::u16string Format(TFormat format) {
  const int size = format(nullptr, 0);
  if (size <= 0) return std::u16string();
  std::wstring buffer(static_cast<size_t>(size), L'\0');
  const int written = format(buffer.data(), size);
  if (written <= 0) return std::u16string();
  // Without the terminating zero.
  return std::u16string(buffer.begin(), buffer.begin() + (written - 1));
}

}  // namespace

std::u16string ShortDateText(const std::tm& local) {
  const SYSTEMTIME time = SystemTimeOf(local);
  return Format([&](wchar_t* out, int size) {
    return GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr, out, size,
                           nullptr);
  });
}

std::u16string LongTimeText(const std::tm& local) {
  const SYSTEMTIME time = SystemTimeOf(local);
  return Format([&](wchar_t* out, int size) {
    return GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &time, nullptr, out, size);
  });
}

}  // namespace vantorel
