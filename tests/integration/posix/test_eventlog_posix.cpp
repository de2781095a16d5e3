/*
 * Checks WriteLog and FormatLogTime on real files: the header of a new file, the printed time
 * under several locales, the limit on path length, and the error for targets that cannot be
 * written. Tests of successful writes compare file contents, while the failure tests look at the
 * code and text of EInOutError and at what was left behind. The locale is shared by the whole
 * process, so the EventLog fixture resets it around each test. Cases that change the process for
 * good, or that could block, run in a child through EXPECT_EXIT and report by exit status.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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
#include "childtext.h"
#include "support/codec.h"
#include "support/fixedtexts.h"
#include "tempdir.h"

extern char** environ;

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testfixture::TTempDir;
using Clock = std::chrono::system_clock;

// Built on the first call and kept until the program ends, so the tests in one process write
// through the same service.
ILogFileService& LogFiles() {
  static const auto service = CreateLogFileService();
  return *service;
}

// A missing file reads as an empty string; callers that must tell the two apart test for existence
// first.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Splits at CR LF only, so a lone "\n" stays visible inside a line. Text after the last terminator
// is marked: "a\r\nb" gives "a" and "<unterminated>b", which makes a missing line end show up in a
// comparison.
std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start != text.size()) lines.push_back("<unterminated>" + text.substr(start));
  return lines;
}

// The count includes the descriptor that the iteration itself holds open. That extra one is in
// every result, so only the difference between two calls means something.
int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// Local wall-clock time; mktime and localtime agree on the time zone.
Clock::time_point LocalTime(int year, int month, int day, int hour, int minute, int second,
                            int millis) {
  // The tm structure counts years from 1900 and months from 0, so March 2026 is stored as 126 and
  // 2. It has no field below a second, which is why the milliseconds are added to the finished
  // time point.
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // A negative value lets mktime work out whether daylight saving time applies on that date.
  tm.tm_isdst = -1;
  return Clock::from_time_t(std::mktime(&tm)) + std::chrono::milliseconds(millis);
}

class EventLog : public testing::Test {
 protected:
  // The expected dates below, such as "03/15/26", are those of the C locale. TearDown restores it
  // because some tests change LC_TIME or LC_CTYPE, and the next test in the process would inherit
  // that.
  void SetUp() override { ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr); }
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
  TTempDir Dir;
  const Clock::time_point Afternoon = LocalTime(2026, 3, 15, 13, 4, 5, 250);
};

TEST_F(EventLog, EmptyPathWritesNothing) {
  // A file created under some relative name would land in the working directory, so the test first
  // moves into an empty folder where it would be noticed.
  fs::current_path(Dir.Path());
  EXPECT_NO_THROW(WriteLog(LogFiles(), "", "Open", Afternoon));
  EXPECT_TRUE(fs::is_empty(Dir.Path()));
}

TEST_F(EventLog, NewFileGetsTheHeaderInTheSameWrite) {
  const fs::path log = Dir.Path() / "vantorel.log";
  WriteLog(LogFiles(), log.string(), "Open by user", Afternoon);
  const std::string title = DecodeText(ProductTitle);
  const std::string info = DecodeText(InfoText1);
  // If a decoded text were empty, the comparison below could hold without showing that a header
  // was written.
  ASSERT_FALSE(title.empty());
  ASSERT_FALSE(info.empty());
  EXPECT_EQ(CrLfLines(ReadAll(log)),
            (std::vector<std::string>{title, info, "", "03/15/26 13:04:05  Open by user"}));

  // 61 seconds after 13:04:05 is 13:05:06. The second entry is appended with no further header,
  // and the 250 ms of Afternoon appear in neither line.
  WriteLog(LogFiles(), log.string(), "Busy alert!", Afternoon + std::chrono::seconds(61));
  EXPECT_EQ(ReadAll(log), title + "\r\n" + info + "\r\n\r\n" +
                              "03/15/26 13:04:05  Open by user\r\n" +
                              "03/15/26 13:05:06  Busy alert!\r\n");
}

TEST_F(EventLog, ExistingEmptyFileGetsNoHeader) {
  const fs::path log = Dir.Path() / "empty.log";
  // Creates the file with zero bytes. The header depends on whether the file existed before the
  // write, not on whether it is empty.
  std::ofstream(log).close();
  ASSERT_TRUE(fs::exists(log));
  WriteLog(LogFiles(), log.string(), "Closed", Afternoon);
  EXPECT_EQ(ReadAll(log), "03/15/26 13:04:05  Closed\r\n");
}

TEST_F(EventLog, OnlyExactMidnightDropsTheTime) {
  struct TCase {
    int Hour, Minute, Second, Millis;
    std::string Expected;
  };
  // A single millisecond past midnight already brings the time back, although it prints as
  // 00:00:00. Fractions are cut and not rounded: 23:59:59.999 stays 23:59:59 on the same day.
  const TCase cases[] = {
      {0, 0, 0, 0, "03/15/26"},           {0, 0, 0, 1, "03/15/26 00:00:00"},
      {0, 0, 1, 0, "03/15/26 00:00:01"},  {0, 1, 0, 0, "03/15/26 00:01:00"},
      {12, 0, 0, 0, "03/15/26 12:00:00"}, {23, 59, 59, 999, "03/15/26 23:59:59"},
  };
  const fs::path log = Dir.Path() / "midnight.log";
  // An existing file gets no header, so the expected text consists of the entries alone.
  std::ofstream(log).close();
  std::string expected;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Expected);
    const Clock::time_point when = LocalTime(2026, 3, 15, c.Hour, c.Minute, c.Second, c.Millis);
    EXPECT_EQ(FormatLogTime(when), c.Expected);
    WriteLog(LogFiles(), log.string(), "Open", when);
    expected += c.Expected + "  Open\r\n";
  }
  EXPECT_EQ(ReadAll(log), expected);
}

// Builds a Japanese locale, whose date and time formats hold CJK characters,
// in a private folder, so the test does not depend on what the machine has
// generated. Empty when localedef or the locale sources are missing.
std::string BuildJapaneseLocale(const fs::path& folder) {
  // Since the name contains a slash, localedef writes to this path and not to the system's locale
  // store. The caller needs the parent folder, because LOCPATH names the place where locale
  // folders are looked up.
  const std::string target = (folder / "ja_JP.UTF-8").string();
  std::vector<std::string> args = {"localedef", "-i", "ja_JP", "-f", "UTF-8", target};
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
  // A successful spawn does not prove that the locale was built. A crash or a non-zero exit status
  // also gives the empty result that makes the caller skip its test.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return std::string();
  }
  return folder.string();
}

TEST_F(EventLog, CharactersTheCharsetLacksBecomeQuestionMarks) {
  const std::string locales = BuildJapaneseLocale(Dir.Path());
  if (locales.empty()) GTEST_SKIP() << "localedef or the ja_JP locale source is missing";
  // LOCPATH is set for a single setlocale call. LC_TIME stays loaded after the variable is gone,
  // and the later requests for "C.UTF-8" search the system's usual places again. The result is
  // checked only after unsetenv, so a failure does not leave the variable behind.
  ASSERT_EQ(setenv("LOCPATH", locales.c_str(), 1), 0);
  const char* time = std::setlocale(LC_TIME, "ja_JP.UTF-8");
  unsetenv("LOCPATH");
  ASSERT_NE(time, nullptr);

  struct TCase {
    const char* Charset;  // LC_CTYPE
    Clock::time_point When;
    std::string Expected;
  };
  const Clock::time_point midnight = LocalTime(2026, 3, 15, 0, 0, 0, 0);
  // LC_TIME remains Japanese throughout; only the character set changes. Each CJK sign takes three
  // bytes in UTF-8 but becomes one question mark, so the replacement goes by character and not by
  // byte. The midnight row shows that the time is dropped under this locale too.
  const TCase cases[] = {
      {"C", Afternoon, "2026?03?15? 13?04?05?"},
      {"C", midnight, "2026?03?15?"},
      {"C.UTF-8", Afternoon, "2026\u5e7403\u670815\u65e5 13\u664204\u520605\u79d2"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Charset);
    ASSERT_NE(std::setlocale(LC_CTYPE, c.Charset), nullptr);
    EXPECT_EQ(FormatLogTime(c.When), c.Expected);
  }

  // The last row left a UTF-8 character set, so it is switched back to see the question marks in a
  // written file as well.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
  const fs::path log = Dir.Path() / "ascii.log";
  std::ofstream(log).close();
  WriteLog(LogFiles(), log.string(), "Open", Afternoon);
  EXPECT_EQ(ReadAll(log), "2026?03?15? 13?04?05?  Open\r\n");
}

TEST_F(EventLog, OverlongPathFailsBeforeTouchingTheDisk) {
  struct TCase {
    const char* Charset;
    std::string Filler;  // one character, repeated to reach the length
    size_t Length;       // characters in the whole path
    bool Accepted;
  };
  // The limit lies between 259 and 260 and counts characters as LC_CTYPE defines them. The
  // two-byte fillers prove this: at 259 characters the path has more than 259 bytes and is still
  // accepted.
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
    std::string path = Dir.Path().string() + "/";
    const size_t prefix = path.size();
    // The folder's own path counts towards the length. Room must remain for the four characters of
    // ".log" and at least one filler.
    ASSERT_LT(prefix + 4, c.Length);
    // Folders every 60 characters keep each name within the file system's
    // 255-byte limit.
    std::string name;
    // Each pass adds one character, Length - 4 - prefix in all, so prefix, name and ".log" add up
    // to exactly Length. With a prefix of 20 and a Length of 259 that makes 235 passes. Every 60th
    // character is a slash, which leaves names of 59 characters, or 118 bytes with a two-byte
    // filler.
    for (size_t i = prefix; i + 4 < c.Length; ++i) name += (i - prefix) % 60 == 59 ? "/" : c.Filler;
    path += name + ".log";
    if (c.Filler.size() == 1) {
      ASSERT_EQ(path.size(), c.Length);
    } else {
      ASSERT_GT(path.size(), c.Length);  // more bytes than characters
    }
    if (c.Accepted) {
      // WriteLog does not have to create folders here; the row is about the length alone.
      fs::create_directories(fs::path(path).parent_path());
      EXPECT_NO_THROW(WriteLog(LogFiles(), path, "Open", Afternoon));
      EXPECT_TRUE(fs::exists(path));
      // Clears the folder for the following rows, since a refused path is checked by finding Dir
      // empty.
      for (const auto& entry : fs::directory_iterator(Dir.Path())) fs::remove_all(entry.path());
      continue;
    }
    try {
      WriteLog(LogFiles(), path, "Open", Afternoon);
      ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.ErrorCode(), ENOENT);
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    EXPECT_TRUE(fs::is_empty(Dir.Path()));
  }
}

// The size of the file that the size-limit row finds: it cannot grow.
constexpr rlim_t FileSizeLimit = 6;

// One way for a log write to fail. The name does more than label the test: a row whose name starts
// with "ReadOnly" or "SizeLimit" runs in a child process, and the prefix also selects the
// preparation made there. Googletest accepts only letters, digits and underscores in such names.
struct TFailureCase {
  std::string Name;
  // Prepares the failure and returns the log path.
  std::function<std::string(const fs::path& dir)> Break;
  // An errno value, compared with ErrorCode() and also used to find the expected text through
  // strerror.
  int ExpectedCode;
  // Ends with the opening quote. The whole message is this start, the path, "': " and the reason.
  std::string ExpectedMessageStart;
  // Removes the cause, so that the next entry can succeed.
  std::function<void(const fs::path& dir)> Repair;
  // What the message says after the path; the code's text when empty.
  std::string ExpectedReason = "";
};

class EventLogFailure : public testing::TestWithParam<TFailureCase> {
 protected:
  TTempDir Dir;
};

// Runs in a child: a read-only row gives up root first, since root may
// write anything; a size-limit row caps the size of files it writes.
int CheckFailureInChild(const TFailureCase& c, const fs::path& dir) {
  // The return value becomes the child's exit status, and 10 to 16 each name a different failed
  // step. Root is given up before Break runs, so the files belong to the same unprivileged user
  // that then tries to write.
  if (c.Name.rfind("ReadOnly", 0) == 0 && !testfixture::GiveUpRoot()) return 10;
  if (c.Name.rfind("SizeLimit", 0) == 0) {
    // A write past the limit fails with EFBIG instead of raising SIGXFSZ.
    signal(SIGXFSZ, SIG_IGN);
    // Sets the soft and the hard limit for the whole process, which is one reason why this runs in
    // a child.
    const rlimit limit{FileSizeLimit, FileSizeLimit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 16;
  }
  const std::string path = c.Break(dir);
  const std::string before = fs::exists(path) ? ReadAll(path) : "<none>";
  const int descriptors = OpenDescriptors();
  try {
    WriteLog(LogFiles(), path, "Open", Clock::now());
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
  // A failed write must neither leave part of an entry nor create a file.
  if ((fs::exists(path) ? ReadAll(path) : "<none>") != before) return 15;
  return 0;
}

TEST_P(EventLogFailure, ReportsTheErrorAndKeepsNoDescriptor) {
  const TFailureCase& c = GetParam();
  // World-searchable, so that an unprivileged child can reach the files.
  fs::permissions(Dir.Path(), fs::perms::all);
  // These rows pass when the child exits with 0. They return here, so Repair is never called for
  // them; the other rows run in this process and may go on to a second write.
  if (c.Name.rfind("ReadOnly", 0) == 0 || c.Name.rfind("SizeLimit", 0) == 0) {
    EXPECT_EXIT(std::exit(CheckFailureInChild(c, Dir.Path())), testing::ExitedWithCode(0), "");
    return;
  }
  const std::string path = c.Break(Dir.Path());
  const int descriptors = OpenDescriptors();
  try {
    WriteLog(LogFiles(), path, "Open", Clock::now());
    ADD_FAILURE() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode(), c.ExpectedCode) << e.what();
    const std::string reason =
        c.ExpectedReason.empty() ? std::strerror(c.ExpectedCode) : c.ExpectedReason;
    EXPECT_EQ(std::string(e.what()), c.ExpectedMessageStart + path + "': " + reason);
  }
  EXPECT_EQ(OpenDescriptors(), descriptors);
  // Repeats the write with the same path and service once the cause is gone, which shows that a
  // failure does not block later entries. Rows with a null Repair end before this.
  if (c.Repair) {
    c.Repair(Dir.Path());
    EXPECT_NO_THROW(WriteLog(LogFiles(), path, "Open", Clock::now()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Causes, EventLogFailure,
    testing::Values(TFailureCase{"VanishedFolder",
                                 [](const fs::path& dir) {
                                   // Creating and then removing the folder leaves a path whose
                                   // parent does not exist, so the error concerns creating the
                                   // file.
                                   fs::create_directory(dir / "gone");
                                   fs::remove(dir / "gone");
                                   return (dir / "gone" / "x.log").string();
                                 },
                                 ENOENT, "Cannot create the log file '",
                                 [](const fs::path& dir) { fs::create_directory(dir / "gone"); }},
                    TFailureCase{"LinkThatPointsNowhere",
                                 [](const fs::path& dir) {
                                   // The relative target is resolved from the link's own folder,
                                   // so Repair creates gone.log there. The message quotes the
                                   // target as it is stored in the link, not as a full path.
                                   fs::create_symlink("gone.log", dir / "x.log");
                                   return (dir / "x.log").string();
                                 },
                                 ENOENT, "Cannot open the log file '",
                                 [](const fs::path& dir) { std::ofstream(dir / "gone.log"); },
                                 "it is a symbolic link that points nowhere (to 'gone.log'); "
                                 "create the file it names or mend the link"},
                    TFailureCase{"FolderInThePlaceOfTheFile",
                                 [](const fs::path& dir) {
                                   fs::create_directory(dir / "x.log");
                                   return (dir / "x.log").string();
                                 },
                                 EISDIR, "Cannot open the log file '",
                                 [](const fs::path& dir) { fs::remove(dir / "x.log"); }},
                    TFailureCase{"FileInThePlaceOfTheFolder",
                                 [](const fs::path& dir) {
                                   // A plain file stands where the path needs a folder, which
                                   // gives ENOTDIR rather than ENOENT.
                                   std::ofstream(dir / "plain").close();
                                   return (dir / "plain" / "x.log").string();
                                 },
                                 ENOTDIR, "Cannot create the log file '", nullptr},
                    TFailureCase{"SizeLimitReached",
                                 [](const fs::path& dir) {
                                   const fs::path log = dir / "full.log";
                                   // The text is 6 bytes long, the same as FileSizeLimit, so the
                                   // file is full and even one more byte fails with EFBIG. A file
                                   // that is already there is kept, because opening an ofstream
                                   // would empty it.
                                   if (!fs::exists(log)) std::ofstream(log) << "kept\r\n";
                                   return log.string();
                                 },
                                 EFBIG, "Cannot write the log file '", nullptr},
                    TFailureCase{"ReadOnlyFile",
                                 [](const fs::path& dir) {
                                   const fs::path log = dir / "ro.log";
                                   if (!fs::exists(log)) std::ofstream(log) << "kept\r\n";
                                   // Nobody may write, not even the owner. The file exists, so the
                                   // message speaks of opening it and not of creating it.
                                   fs::permissions(log, fs::perms::owner_read |
                                                            fs::perms::group_read |
                                                            fs::perms::others_read);
                                   return log.string();
                                 },
                                 EACCES, "Cannot open the log file '", nullptr},
                    TFailureCase{"ReadOnlyFolder",
                                 [](const fs::path& dir) {
                                   const fs::path folder = dir / "locked";
                                   fs::create_directory(folder);
                                   // Reading and searching stay allowed, so the lookup of x.log
                                   // works and only its creation is denied. That is why this row
                                   // expects the "create" message where the read-only file expects
                                   // "open".
                                   fs::permissions(
                                       folder, fs::perms::owner_read | fs::perms::owner_exec |
                                                   fs::perms::group_read | fs::perms::group_exec |
                                                   fs::perms::others_read | fs::perms::others_exec);
                                   return (folder / "x.log").string();
                                 },
                                 EACCES, "Cannot create the log file '", nullptr}),
    [](const testing::TestParamInfo<TFailureCase>& info) { return info.param.Name; });

// A FIFO at the log path used to hold the program in the open until a
// reader came, and a device swallowed the entries. Anything but a regular
// file is refused at once, also behind a symbolic link, and nothing is
// written to it. Each row runs in a child that an alarm ends if it blocks.
TEST_F(EventLog, AnythingButARegularFileIsRefusedWithoutWaiting) {
  struct TCase {
    std::string Name;
    // Makes the thing at the returned path; *reader gets a FIFO's read end.
    std::function<std::string(const fs::path& dir, int* reader)> Make;
  };
  // Runs inside the child, where a googletest assertion would not reach the parent, so a failed
  // setup is reported by its own exit status.
  const auto fifo = [](const fs::path& path) {
    if (mkfifo(path.c_str(), 0600) != 0) std::exit(20);
  };
  const std::vector<TCase> cases = {
      {"fifo without a reader",
       [&](const fs::path& dir, int*) {
         fifo(dir / "x.log");
         return (dir / "x.log").string();
       }},
      {"fifo with a reader",
       [&](const fs::path& dir, int* reader) {
         // With a reader present, a non-blocking open for writing would succeed, so the refusal
         // has to come from the type of the file. The non-blocking read end opens at once without
         // a writer, and the check at the end reads it to see whether a byte came through.
         fifo(dir / "x.log");
         *reader = open((dir / "x.log").c_str(), O_RDONLY | O_NONBLOCK);
         return (dir / "x.log").string();
       }},
      {"symlink to a fifo",
       [&](const fs::path& dir, int*) {
         fifo(dir / "pipe");
         fs::create_symlink(dir / "pipe", dir / "x.log");
         return (dir / "x.log").string();
       }},
      {"character device", [](const fs::path&, int*) { return std::string("/dev/null"); }},
      {"symlink to a device",
       [](const fs::path& dir, int*) {
         fs::create_symlink("/dev/null", dir / "x.log");
         return (dir / "x.log").string();
       }},
      {"socket",
       [](const fs::path& dir, int*) {
         const std::string path = (dir / "x.log").string();
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         // Copies at most one byte less than the field holds. The structure starts out zeroed, so
         // the path is always terminated; bind then creates the socket at that path.
         std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
         const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
           std::exit(21);
         return path;
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The parent owns this folder and removes it after the child has ended. The child leaves
    // through std::exit, which does not destroy local objects, so it does not remove the folder
    // itself.
    TTempDir dir;
    EXPECT_EXIT(
        {
          alarm(30);
          int reader = -1;
          const std::string path = c.Make(dir.Path(), &reader);
          const int descriptors = OpenDescriptors();
          int status = 0;
          try {
            // Returning without an exception is the failure with status 11. The others are 12 for
            // the code, 13 for the text, 14 for a descriptor left open and 15 for a byte that
            // reached the reader. A call that blocks is ended by SIGALRM after 30 seconds, which
            // is not a normal exit and fails the row too.
            WriteLog(LogFiles(), path, "Open", Clock::now());
            status = 11;
          } catch (const EInOutError& e) {
            if (e.ErrorCode() != EINVAL) status = 12;
            if (std::string(e.what()) !=
                "Cannot open the log file '" + path + "': it is not a regular file")
              status = 13;
            // Prints the actual message, which googletest shows when the exit status is not the
            // expected one.
            if (status != 0) std::fprintf(stderr, "%s\n", e.what());
          }
          if (status == 0 && OpenDescriptors() != descriptors) status = 14;
          char byte;
          if (status == 0 && reader >= 0 && read(reader, &byte, 1) > 0) status = 15;
          std::exit(status);
        },
        testing::ExitedWithCode(0), "");
  }
}

}  // namespace
}  // namespace vantorel
