// The event log's dates as the user's regional settings write them, held
// against what the system's own date and time formatting gives for the
// user's locale. ctest runs this under two locales too (Wine takes the
// user's locale from LANG and LC_ALL, which need not be generated on the
// machine), telling each run the locale name it must meet in
// VANTOREL_EXPECT_LOCALE.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

#include "app/eventlog.h"
#include "platform/base/systemtext.h"
#include "tempdir.h"

namespace vantorel {
namespace {

constexpr char ChildFlag[] = "--log-locale-child";

// A time of day with seconds, and a date whose day and month differ, so
// that every locale's order shows.
std::chrono::system_clock::time_point Sample(int hour, int minute, int second) {
  std::tm local{};
  local.tm_year = 2026 - 1900;
  local.tm_mon = 11;
  local.tm_mday = 16;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

std::string Ansi(const std::wstring& text) {
  return WideToAnsi(std::u16string(text.begin(), text.end()));
}

// What the system writes for the user's locale, asked directly.
std::string SystemText(int hour, int minute, int second, bool withTime) {
  SYSTEMTIME time{};
  time.wYear = 2026;
  time.wMonth = 12;
  time.wDay = 16;
  time.wHour = static_cast<WORD>(hour);
  time.wMinute = static_cast<WORD>(minute);
  time.wSecond = static_cast<WORD>(second);
  wchar_t date[128]{}, clock[128]{};
  GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr, date, 128, nullptr);
  GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &time, nullptr, clock, 128);
  return withTime ? Ansi(date) + " " + Ansi(clock) : Ansi(date);
}

// The C runtime's own %x %X, which knows nothing of the user's locale.
std::string RuntimeText(int hour, int minute, int second) {
  const std::time_t t = std::chrono::system_clock::to_time_t(Sample(hour, minute, second));
  char text[128]{};
  std::strftime(text, sizeof text, "%x %X", std::localtime(&t));
  return text;
}

TEST(EventLogWin32, DatesAndTimesAreTheUserLocales) {
  if (const char* expected = std::getenv("VANTOREL_EXPECT_LOCALE")) {
    wchar_t locale[LOCALE_NAME_MAX_LENGTH]{};
    GetUserDefaultLocaleName(locale, LOCALE_NAME_MAX_LENGTH);
    ASSERT_EQ(Ansi(locale), expected) << "the run is not under the locale it tests";
  }
  testfixture::TTempDir dir;
  const std::string path = dir.String() + "\\Vantorel.log";
  const auto files = CreateLogFileService();
  struct TCase {
    int Hour, Minute, Second;
    bool WithTime;  // exactly midnight: the date alone
  };
  const TCase cases[] = {{15, 21, 36, true}, {9, 5, 7, true}, {0, 0, 0, false}, {0, 0, 1, true}};
  std::string expected;
  for (const TCase& c : cases) {
    WriteLog(*files, path, "Open", Sample(c.Hour, c.Minute, c.Second));
    expected += SystemText(c.Hour, c.Minute, c.Second, c.WithTime) + "  Open\r\n";
  }
  std::ifstream in(dir.Path() / "Vantorel.log", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t body = text.find("\r\n\r\n");
  ASSERT_NE(body, std::string::npos) << text;
  EXPECT_EQ(text.substr(body + 4), expected);
  // Neither the American nor the German form is the runtime's.
  EXPECT_NE(FormatLogTime(Sample(15, 21, 36)), RuntimeText(15, 21, 36));
}

}  // namespace
}  // namespace vantorel
