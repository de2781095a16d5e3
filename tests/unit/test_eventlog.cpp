/*
 * Tests WriteLog and FormatLogTime against real files and locales. Tests write entries into a
 * temporary folder of their own and compare the file's text exactly, CRLF endings included. The
 * failure cases form a table: each entry breaks a path, names the errno and message that must
 * follow, and may repair the cause so that a retry can be checked. The locale is process-wide
 * state, so the EventLog fixture sets it to C before and after a test.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/eventlog.h"
#include "support/codec.h"
#include "support/fixedtexts.h"

extern char** environ;

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

// Owns one fresh folder: mkdtemp fills in the X characters inside pattern and creates it, and the
// destructor deletes it with its contents. Errors there go to an error_code, because an exception
// leaving a destructor would end the test program.
class TTempDir {
 public:
  TTempDir() {
    std::string pattern = (fs::temp_directory_path() / "vantorel-eventlog-XXXXXX").string();
    Path = mkdtemp(pattern.data());
  }
  ~TTempDir() {
    std::error_code ignored;
    fs::permissions(Path, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(Path, ignored);
  }
  fs::path Path;
};

// A file that cannot be opened reads as an empty string, so callers that care check for existence
// first.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A lone newline does not end a line, and text after the last CRLF is marked rather than lost:
// "a\r\n\r\nb" gives "a", "" and "<unterminated>b".
std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start != text.size()) lines.push_back("<unterminated>" + text.substr(start));
  return lines;
}

// The count includes the descriptor that the iteration itself holds, so it is meaningful only when
// compared with another call.
int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// Local wall-clock time; mktime and localtime agree on the time zone.
Clock::time_point LocalTime(int year, int month, int day, int hour, int minute, int second,
                            int millis) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // A negative value lets mktime work out whether daylight saving time applies.
  tm.tm_isdst = -1;
  // std::tm has no field for fractions of a second, so the milliseconds are added afterwards.
  return Clock::from_time_t(std::mktime(&tm)) + std::chrono::milliseconds(millis);
}

class EventLog : public testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr); }
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
  TTempDir Dir;
  const Clock::time_point Afternoon = LocalTime(2026, 3, 15, 13, 4, 5, 250);
};

TEST_F(EventLog, EmptyPathWritesNothing) {
  // A file created by mistake under a relative name would land in this folder and be seen.
  fs::current_path(Dir.Path);
  EXPECT_NO_THROW(WriteLog("", "Open", Afternoon));
  EXPECT_TRUE(fs::is_empty(Dir.Path));
}

TEST_F(EventLog, NewFileGetsTheHeaderInTheSameWrite) {
  const fs::path log = Dir.Path / "vantorel.log";
  WriteLog(log.string(), "Open by user", Afternoon);
  const std::string title = DecodeText(ProductTitle);
  const std::string info = DecodeText(InfoText1);
  ASSERT_FALSE(title.empty());
  ASSERT_FALSE(info.empty());
  EXPECT_EQ(CrLfLines(ReadAll(log)),
            (std::vector<std::string>{title, info, "", "03/15/26 13:04:05  Open by user"}));

  // 61 seconds after 13:04:05 is 13:05:06. The file exists by now, so no second header is written.
  WriteLog(log.string(), "Busy alert!", Afternoon + std::chrono::seconds(61));
  EXPECT_EQ(ReadAll(log), title + "\r\n" + info + "\r\n\r\n" +
                              "03/15/26 13:04:05  Open by user\r\n" +
                              "03/15/26 13:05:06  Busy alert!\r\n");
}

// Existence, not size, decides about the header. Other tests rely on this: they create an empty
// file first to get a log that holds entries only.
TEST_F(EventLog, ExistingEmptyFileGetsNoHeader) {
  const fs::path log = Dir.Path / "empty.log";
  std::ofstream(log).close();
  ASSERT_TRUE(fs::exists(log));
  WriteLog(log.string(), "Closed", Afternoon);
  EXPECT_EQ(ReadAll(log), "03/15/26 13:04:05  Closed\r\n");
}

// The milliseconds are not printed, yet they count in the decision: one millisecond past midnight
// already gives 00:00:00. They are cut off, not rounded, so 23:59:59.999 stays 23:59:59.
TEST_F(EventLog, OnlyExactMidnightDropsTheTime) {
  struct TCase {
    int Hour, Minute, Second, Millis;
    std::string Expected;
  };
  const TCase cases[] = {
      {0, 0, 0, 0, "03/15/26"},           {0, 0, 0, 1, "03/15/26 00:00:00"},
      {0, 0, 1, 0, "03/15/26 00:00:01"},  {0, 1, 0, 0, "03/15/26 00:01:00"},
      {12, 0, 0, 0, "03/15/26 12:00:00"}, {23, 59, 59, 999, "03/15/26 23:59:59"},
  };
  const fs::path log = Dir.Path / "midnight.log";
  std::ofstream(log).close();
  std::string expected;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Expected);
    const Clock::time_point when = LocalTime(2026, 3, 15, c.Hour, c.Minute, c.Second, c.Millis);
    EXPECT_EQ(FormatLogTime(when), c.Expected);
    WriteLog(log.string(), "Open", when);
    expected += c.Expected + "  Open\r\n";
  }
  EXPECT_EQ(ReadAll(log), expected);
}

// Builds a Japanese locale, whose date and time formats hold CJK characters,
// in a private folder, so the test does not depend on what the machine has
// generated. Empty when localedef or the locale sources are missing.
std::string BuildJapaneseLocale(const fs::path& folder) {
  const std::string target = (folder / "ja_JP.UTF-8").string();
  std::vector<std::string> args = {"localedef", "-i", "ja_JP", "-f", "UTF-8", target};
  // argv points into args, so args must not change until the spawn, and the list needs a null
  // pointer at its end.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "localedef", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return std::string();
  int status = 0;
  // A program that fails to run may show up only here, as a non-zero exit status, so this gives
  // the same empty answer as a failed spawn.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return std::string();
  }
  // LOCPATH takes the folder that holds the locale, not the locale's own folder.
  return folder.string();
}

TEST_F(EventLog, CharactersTheCharsetLacksBecomeQuestionMarks) {
  const std::string locales = BuildJapaneseLocale(Dir.Path);
  if (locales.empty()) GTEST_SKIP() << "localedef or the ja_JP locale source is missing";
  ASSERT_EQ(setenv("LOCPATH", locales.c_str(), 1), 0);
  const char* time = std::setlocale(LC_TIME, "ja_JP.UTF-8");
  // The variable is needed only while setlocale loads the locale. It is removed before the
  // assertion, so a failure there cannot leave it set for later tests.
  unsetenv("LOCPATH");
  ASSERT_NE(time, nullptr);

  struct TCase {
    const char* Charset;  // LC_CTYPE
    Clock::time_point When;
    std::string Expected;
  };
  const Clock::time_point midnight = LocalTime(2026, 3, 15, 0, 0, 0, 0);
  const TCase cases[] = {
      {"C", Afternoon, "2026?03?15? 13?04?05?"},
      {"C", midnight, "2026?03?15?"},
      {"C.UTF-8", Afternoon, "2026\u5e7403\u670815\u65e5 13\u664204\u520605\u79d2"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Charset);
    // LC_TIME stays Japanese while LC_CTYPE changes: the first picks the format, the second the
    // characters that can be written. Under C, a character of three UTF-8 bytes turns into a
    // single question mark.
    ASSERT_NE(std::setlocale(LC_CTYPE, c.Charset), nullptr);
    EXPECT_EQ(FormatLogTime(c.When), c.Expected);
  }

  // The last case left LC_CTYPE at C.UTF-8, where the characters would be kept.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
  const fs::path log = Dir.Path / "ascii.log";
  std::ofstream(log).close();
  WriteLog(log.string(), "Open", Afternoon);
  EXPECT_EQ(ReadAll(log), "2026?03?15? 13?04?05?  Open\r\n");
}

// The limit is 259 characters, counted in LC_CTYPE's charset and not in bytes. A longer path is
// reported as ENOENT with no file or folder created.
TEST_F(EventLog, OverlongPathFailsBeforeTouchingTheDisk) {
  struct TCase {
    const char* Charset;
    std::string Filler;  // one character, repeated to reach the length
    size_t Length;       // characters in the whole path
    bool Accepted;
  };
  const TCase cases[] = {
      {"C", "a", 259, true},
      {"C", "b", 260, false},
      {"C", "c", 400, false},            // would be ENAMETOOLONG if it reached the disk
      {"C.UTF-8", "\u00e9", 259, true},  // 2 bytes each, yet 259 characters
      {"C.UTF-8", "\u00e8", 260, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Charset) + " " + std::to_string(c.Length));
    ASSERT_NE(std::setlocale(LC_CTYPE, c.Charset), nullptr);
    std::string path = Dir.Path.string() + "/";
    const size_t prefix = path.size();
    ASSERT_LT(prefix + 4, c.Length);
    // Folders every 60 characters keep each name within the file system's
    // 255-byte limit.
    std::string name;
    // i counts characters and stops four short of Length, the room for ".log". Each 60th is a
    // slash, so a two-byte filler gives names of at most 59 * 2 = 118 bytes before the suffix.
    for (size_t i = prefix; i + 4 < c.Length; ++i) name += (i - prefix) % 60 == 59 ? "/" : c.Filler;
    path += name + ".log";
    if (c.Filler.size() == 1) {
      ASSERT_EQ(path.size(), c.Length);
    } else {
      ASSERT_GT(path.size(), c.Length);  // more bytes than characters
    }
    if (c.Accepted) {
      // WriteLog does not create missing folders, so an accepted path needs them first.
      fs::create_directories(fs::path(path).parent_path());
      EXPECT_NO_THROW(WriteLog(path, "Open", Afternoon));
      EXPECT_TRUE(fs::exists(path));
      // The rejected cases check that Dir is empty, so nothing may be left from an accepted one.
      for (const auto& entry : fs::directory_iterator(Dir.Path)) fs::remove_all(entry.path());
      continue;
    }
    try {
      WriteLog(path, "Open", Afternoon);
      ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.ErrorCode(), ENOENT);
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    EXPECT_TRUE(fs::is_empty(Dir.Path));
  }
}

// One way for WriteLog to fail. The full message is ExpectedMessageStart, the path, a closing
// quote with a colon, and the strerror text of ExpectedCode.
struct TFailureCase {
  std::string Name;
  // Prepares the failure and returns the log path.
  std::function<std::string(const fs::path& dir)> Break;
  int ExpectedCode;
  std::string ExpectedMessageStart;
  // Removes the cause, so that the next entry can succeed.
  std::function<void(const fs::path& dir)> Repair;
};

class EventLogFailure : public testing::TestWithParam<TFailureCase> {
 protected:
  TTempDir Dir;
};

// Runs in a child that gives up root first, since root may write anything.
int CheckFailureAsUser(const TFailureCase& c, const fs::path& dir) {
  // The group has to go first: once the user id is given up, the process may no longer change its
  // group. Each check in this function returns its own number, so the exit code tells which one
  // failed.
  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 10;
  const std::string path = c.Break(dir);
  const std::string before = fs::exists(path) ? ReadAll(path) : "<none>";
  const int descriptors = OpenDescriptors();
  try {
    WriteLog(path, "Open", Clock::now());
    std::fprintf(stderr, "no error\n");
    return 11;
  } catch (const EInOutError& e) {
    const std::string message = e.what();
    if (e.ErrorCode() != c.ExpectedCode) {
      std::fprintf(stderr, "code %d: %s\n", e.ErrorCode(), e.what());
      return 12;
    }
    if (message.rfind(c.ExpectedMessageStart + path + "': ", 0) != 0 ||
        message.find(std::strerror(c.ExpectedCode)) == std::string::npos) {
      std::fprintf(stderr, "message: %s\n", e.what());
      return 13;
    }
  }
  if (OpenDescriptors() != descriptors) return 14;
  if ((fs::exists(path) ? ReadAll(path) : "<none>") != before) return 15;
  return 0;
}

TEST_P(EventLogFailure, ReportsTheErrorAndKeepsNoDescriptor) {
  const TFailureCase& c = GetParam();
  // World-searchable, so that an unprivileged child can reach the files.
  fs::permissions(Dir.Path, fs::perms::all);
  // The name picks the route, so a case that relies on denied permissions must begin with
  // ReadOnly. Its Break runs in the child, after root is given up, so the child owns the files it
  // makes; the parent deletes the folder.
  if (c.Name.rfind("ReadOnly", 0) == 0) {
    EXPECT_EXIT(std::exit(CheckFailureAsUser(c, Dir.Path)), testing::ExitedWithCode(0), "");
    return;
  }
  const std::string path = c.Break(Dir.Path);
  const int descriptors = OpenDescriptors();
  try {
    WriteLog(path, "Open", Clock::now());
    ADD_FAILURE() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode(), c.ExpectedCode) << e.what();
    EXPECT_EQ(std::string(e.what()),
              c.ExpectedMessageStart + path + "': " + std::strerror(c.ExpectedCode));
  }
  EXPECT_EQ(OpenDescriptors(), descriptors);
  // A case with nullptr for Repair has an empty function, which tests false here. After a repair,
  // the earlier failure must not hinder the next entry.
  if (c.Repair) {
    c.Repair(Dir.Path);
    EXPECT_NO_THROW(WriteLog(path, "Open", Clock::now()));
  }
}

// The message tells which step failed: create when nothing exists at the path, open when something
// does, write when the file opened but took no data, as with /dev/full.
INSTANTIATE_TEST_SUITE_P(
    Causes, EventLogFailure,
    testing::Values(
        TFailureCase{"VanishedFolder",
                     [](const fs::path& dir) {
                       fs::create_directory(dir / "gone");
                       fs::remove(dir / "gone");
                       return (dir / "gone" / "x.log").string();
                     },
                     ENOENT, "Cannot create the log file '",
                     [](const fs::path& dir) { fs::create_directory(dir / "gone"); }},
        TFailureCase{"FolderInThePlaceOfTheFile",
                     [](const fs::path& dir) {
                       fs::create_directory(dir / "x.log");
                       return (dir / "x.log").string();
                     },
                     EISDIR, "Cannot open the log file '",
                     [](const fs::path& dir) { fs::remove(dir / "x.log"); }},
        TFailureCase{"FileInThePlaceOfTheFolder",
                     [](const fs::path& dir) {
                       std::ofstream(dir / "plain").close();
                       return (dir / "plain" / "x.log").string();
                     },
                     ENOTDIR, "Cannot create the log file '", nullptr},
        TFailureCase{"DeviceWithoutSpace", [](const fs::path&) { return std::string("/dev/full"); },
                     ENOSPC, "Cannot write the log file '", nullptr},
        TFailureCase{"ReadOnlyFile",
                     [](const fs::path& dir) {
                       const fs::path log = dir / "ro.log";
                       // Gives the child some content to compare before and after the failed
                       // write.
                       if (!fs::exists(log)) std::ofstream(log) << "kept\r\n";
                       fs::permissions(log, fs::perms::owner_read | fs::perms::group_read |
                                                fs::perms::others_read);
                       return log.string();
                     },
                     EACCES, "Cannot open the log file '", nullptr},
        TFailureCase{"ReadOnlyFolder",
                     [](const fs::path& dir) {
                       const fs::path folder = dir / "locked";
                       fs::create_directory(folder);
                       // Reading and searching stay allowed, so the file can still be looked for
                       // and only its creation is denied.
                       fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec |
                                                   fs::perms::group_read | fs::perms::group_exec |
                                                   fs::perms::others_read | fs::perms::others_exec);
                       return (folder / "x.log").string();
                     },
                     EACCES, "Cannot create the log file '", nullptr}),
    [](const testing::TestParamInfo<TFailureCase>& info) { return info.param.Name; });

}  // namespace
}  // namespace vantorel
