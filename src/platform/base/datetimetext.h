#pragma once
// A local date and time as the user's regional settings write them: on
// Windows the user's locale (GetDateFormatEx, GetTimeFormatEx), on Linux the
// C library locale (%x, %X).
#include <ctime>
#include <string>

namespace vantorel {

// The short date of `local`; empty when the system formats none.
std::u16string ShortDateText(const std::tm& local);

// The long time (with seconds) of `local`; empty when the system formats none.
std::u16string LongTimeText(const std::tm& local);

}  // namespace vantorel
