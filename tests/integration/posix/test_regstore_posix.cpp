// The settings file store on real files, driven through the settings
// operations the way the main window drives them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "app/settings.h"
#include "childtext.h"
#include "filebytes.h"
#include "platform/posix/regstore.h"
#include "regedit_cases.h"
#include "support/textconv.h"
#include "tempdir.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Key, Section and the fixture's File stand for one key in three forms: registry path, heading in
// the file, and file path under the configuration folder. A change to one has to be made in the
// others.
const std::string Key = "Software\\Tolvane\\Vantorel";
const std::string Header = "Windows Registry Editor Version 5.00\n";
const std::string Section = "[HKEY_CURRENT_USER\\Software\\Tolvane\\Vantorel]\n";

// UTF-16LE with its byte order mark, line feeds as CR LF: the form of a new
// file, as regedit exports.
std::string Utf16(const std::string& text) {
  // A feed that already follows a carriage return gets no second one: "a\nb\r\n" becomes
  // "a\r\nb\r\n".
  std::string lines;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) lines += '\r';
    lines += text[i];
  }
  return regedit_cases::Utf16(lines);
}

// A UTF-16 file's text as UTF-8 with line feeds, for looking into.
std::string Shown(const std::string& bytes) {
  // Bytes without the UTF-16 mark come back as they are, carriage returns included, so an 8-bit
  // file can be passed too.
  if (bytes.substr(0, 2) != "\xFF\xFE") return bytes;
  std::u16string units;
  // Two bytes make a unit, low byte first. The bound i + 1 leaves out an odd last byte instead of
  // reading past the end.
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
    units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                   (static_cast<unsigned char>(bytes[i + 1]) << 8));
  std::string out;
  for (std::size_t i = 0; i < units.size();) {
    // NextUtf16 has to move i on itself, since the loop header has no step. Where it gives no
    // value, U+FFFD is shown. Carriage returns are dropped so that expectations can use bare line
    // feeds; tests that care about line ends compare the raw bytes.
    auto cp = NextUtf16(units, i).value_or(0xFFFD);
    if (cp != '\r') AppendUtf8(out, cp);
  }
  return out;
}

using testfixture::ReadFile;
using testfixture::WriteFile;

unsigned ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  // The mask drops the file type but keeps the set-user-ID, set-group-ID and sticky bits, so a
  // match with 0600 also proves those three are off.
  return info.st_mode & 07777;
}

// Gives a test its own temp folder and the paths of a configuration folder, settings file and
// default log inside it; SetUp names these but creates none of them. Open makes a store over the
// paths, and Start runs the start-up steps on a fresh one. Reports gathers the lines of every
// store opened through the fixture, so its size counts across several starts.
class Store : public ::testing::Test {
 protected:
  void SetUp() override {
    // With an empty Root the paths below would begin at the top of the file system, such as
    // /config. The fatal check here keeps the test body from running in that case.
    ASSERT_FALSE(Root.empty());
    Config = Root + "/config";
    File = Config + "/Tolvane/Vantorel.reg";
    Default = Root + "/state/Vantorel/Vantorel.log";
  }

  // The store's Report callback holds a pointer to this fixture, so the store must not outlive the
  // test. The hook gets the temp file's path once that file is written and before it replaces the
  // real one; returning false makes the write fail.
  std::unique_ptr<IRegistry> Open(TBeforeReplace hook = {}) {
    TRegStoreOptions options;
    options.ConfigHome = Config;
    options.BeforeReplace = std::move(hook);
    options.Report = [this](const std::string& line) { Reports.push_back(line); };
    return CreateUserRegistry(std::move(options));
  }

  // The start-up's settings steps with a fresh store, as a new run of the
  // program; returns the text of its error box.
  std::string Start(TBeforeReplace hook = {}) {
    // Cleared first, so that a value left by an earlier start cannot pass for one read from the
    // file.
    Busy = false, Save = false, Log.clear();
    auto registry = Open(std::move(hook));
    return LoadAndCheckSettings(*registry, Default, Busy, Save, Log);
  }

  std::vector<std::string> TempFilesLeft() const {
    // Temp files are known by their leading dot. The settings file's folder must exist, because
    // directory_iterator throws on a missing one.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(fs::path(File).parent_path()))
      if (entry.path().filename().string().front() == '.') left.push_back(entry.path());
    return left;
  }

  // Temp has to stay ahead of Root, whose initialiser uses it: members are initialised in the
  // order of declaration. Being first it is also destroyed last.
  testfixture::TTempDir Temp;
  const std::string Root = Temp.String();
  std::string Config, File, Default;
  std::vector<std::string> Reports;
  bool Busy = false, Save = false;
  std::string Log;
};

TEST_F(Store, FirstStartWritesTheThreeDefaults) {
  EXPECT_EQ(Start(), "");
  EXPECT_TRUE(Busy);
  EXPECT_FALSE(Save);
  EXPECT_EQ(Log, Default);
  // Comparing the whole file fixes the UTF-16 form, the blank line after the header and the order
  // of the three values.
  EXPECT_EQ(ReadFile(File), Utf16(Header + "\n" + Section +
                                  "\"BusyAlert\"=dword:00000001\n"
                                  "\"SaveLog\"=dword:00000000\n"
                                  "\"LogFile\"=\"" +
                                  Default + "\"\n"));
  EXPECT_EQ(ModeOf(Config + "/Tolvane"), 0700u);
  EXPECT_EQ(ModeOf(File), 0600u);
  EXPECT_TRUE(fs::is_directory(Root + "/state/Vantorel")) << "default log folder made";
  EXPECT_TRUE(TempFilesLeft().empty());
  EXPECT_TRUE(Reports.empty());

  // The next start reads them back and writes nothing.
  auto before = fs::last_write_time(File);
  std::string text = ReadFile(File);
  Start();
  EXPECT_TRUE(Busy);
  EXPECT_FALSE(Save);
  EXPECT_EQ(Log, Default);
  EXPECT_EQ(ReadFile(File), text);
  // The time is compared as well as the bytes, since rewriting the same content would leave the
  // bytes equal.
  EXPECT_EQ(fs::last_write_time(File), before);
}

// The kernel's count of the opens of one file while the object lives. Closes
// are watched too: inotify folds an event into an identical one before it,
// and an open always follows a close.
class TOpenCounter {
 public:
  // The file must exist already, and the watch stays with that file rather than its name: after a
  // replace by rename, opens of the new file are not counted. A failure is kept in Watching
  // instead of thrown, so a test has to assert that first, or a count of zero would mean nothing.
  explicit TOpenCounter(const std::string& file)
      : Fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
        Watching(Fd >= 0 && inotify_add_watch(Fd, file.c_str(),
                                              IN_OPEN | IN_CLOSE_NOWRITE | IN_CLOSE_WRITE) >= 0) {}
  ~TOpenCounter() {
    if (Fd >= 0) ::close(Fd);
  }
  // A copy would close the same descriptor twice.
  TOpenCounter(const TOpenCounter&) = delete;
  TOpenCounter& operator=(const TOpenCounter&) = delete;

  // Gives the opens since the last call, or since construction: reading the events also removes
  // them from the queue.
  int Take() {
    // The bytes are looked at as inotify_event records, so the buffer needs their alignment. The
    // kernel hands over whole records only, so none is split between two reads.
    alignas(inotify_event) char buffer[4096];
    int opens = 0;
    for (;;) {
      const ssize_t got = ::read(Fd, buffer, sizeof buffer);
      // The descriptor is non-blocking: with no event left, read returns -1 and the count is done
      // instead of waiting for the next open.
      if (got <= 0) return opens;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->mask & IN_OPEN) ++opens;
        // A record is the fixed header plus len bytes of name, so stepping by the header's size
        // alone would go wrong wherever a name follows.
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

 private:
  int Fd;

 public:
  // Declared after Fd because its initialiser uses Fd. Moved up to the other public members, it
  // would be initialised from a descriptor not yet set.
  const bool Watching;
};

// A file changed in the file clock's current tick is read afresh each time;
// a restart comes later than that.
void LetTheFileClockTick() {
  // At 100 ticks a second a tick lasts 10 ms, so 50 ms spans several.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

TEST_F(Store, StartUpReadsAnUnchangedFileOnce) {
  Start();
  LetTheFileClockTick();
  const std::string text = ReadFile(File);
  // The counter starts after the test's own ReadFile and is taken before the next one, since those
  // opens would be counted too.
  TOpenCounter opens(File);
  ASSERT_TRUE(opens.Watching);
  EXPECT_EQ(Start(), "");
  EXPECT_EQ(opens.Take(), 1) << "every value of the start-up from one reading of the file";
  EXPECT_TRUE(Busy);
  EXPECT_FALSE(Save);
  EXPECT_EQ(Log, Default);
  EXPECT_EQ(ReadFile(File), text);
}

// Another program's edit between two reads of one run is seen, even one in
// place that keeps the file's size.
TEST_F(Store, EditInPlaceBetweenReadsIsSeen) {
  Start();
  LetTheFileClockTick();
  auto registry = Open();
  TRegistry reg(*registry);
  ASSERT_TRUE(reg.OpenKey(Key, false));
  // This read comes before the edit on purpose: the store has now seen the old file, and the later
  // read shows whether it notices the change.
  EXPECT_TRUE(reg.ReadBool("BusyAlert"));
  std::string text = Shown(ReadFile(File));
  const std::string on = "\"BusyAlert\"=dword:00000001", off = "\"BusyAlert\"=dword:00000000";
  ASSERT_NE(text.find(on), std::string::npos);
  // Both texts have the same length, so the replacement leaves the file's size as it was.
  text.replace(text.find(on), on.size(), off);
  struct stat before {
  }, after{};
  ASSERT_EQ(::stat(File.c_str(), &before), 0);
  testfixture::WriteFile(File, Utf16(text));
  ASSERT_EQ(::stat(File.c_str(), &after), 0);
  // These two checks are about the test itself: with the same inode and size, neither can give the
  // edit away to the store.
  ASSERT_EQ(after.st_ino, before.st_ino);
  ASSERT_EQ(after.st_size, before.st_size);
  EXPECT_FALSE(reg.ReadBool("BusyAlert"));
  EXPECT_EQ(reg.ReadString("LogFile"), Default);
}

// The start-up reads the path, finds it unusable and stores the default in its place. Dangling
// names a folder that does not exist. NulFirst is not empty as data, but its text ends at the
// first NUL and so reads as empty.
TEST_F(Store, UnusableLogFileIsReplacedAndStoredAtOnce) {
  struct {
    const char* Name;
    std::string Line;
  } cases[] = {{"Empty", "\"LogFile\"=\"\""},
               {"Dangling", "\"LogFile\"=\"" + Root + "/gone/v.log\""},
               {"NulFirst", "\"LogFile\"=hex(1):00,00,2f,00,61,00,00,00"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile(File, Header + "\n" + Section + "\"BusyAlert\"=dword:00000000\n" +
                        "\"SaveLog\"=dword:00000001\n" + c.Line + "\n");
    Start();
    EXPECT_FALSE(Busy);
    EXPECT_TRUE(Save);
    EXPECT_EQ(Log, Default);
    // The two sound lines and the 8-bit form stay; just the LogFile line is written anew, in the
    // quoted form.
    EXPECT_EQ(ReadFile(File), Header + "\n" + Section + "\"BusyAlert\"=dword:00000000\n" +
                                  "\"SaveLog\"=dword:00000001\n" + "\"LogFile\"=\"" + Default +
                                  "\"\n");
  }
}

TEST_F(Store, BusyAlertOfTwoReadsOnAndIsSavedBackAsOne) {
  WriteFile(File, Header + "\n" + Section + "\"BusyAlert\"=dword:00000002\n" +
                      "\"SaveLog\"=dword:00000000\n\"LogFile\"=\"" + Root + "/v.log\"\n");
  // The program holds the value as a bool, so the 2 is gone once read: on is written back as 1.
  Start();
  EXPECT_TRUE(Busy);
  auto registry = Open();
  SaveSettings(*registry, Busy, Save, Log);
  EXPECT_THAT(ReadFile(File), HasSubstr("\"BusyAlert\"=dword:00000001\n"));
  EXPECT_THAT(ReadFile(File), ::testing::Not(HasSubstr("00000002")));
}

// Values follows the section heading in the file. Message is the complete text of the error box,
// and Busy and Save are what the run ends up with.
struct TWrongType {
  const char* Name;
  std::string Values;
  std::string Message;
  bool Busy, Save;
};

class StoreWrongType : public Store, public ::testing::WithParamInterface<TWrongType> {};

// A value of the wrong type is told and left alone, unlike a missing one, which is normally
// written with its default. Beside such a value the missing ones are not written either:
// BusyAlertAsText lacks SaveLog and LogFile, and its file still stays byte for byte.
TEST_P(StoreWrongType, IsToldOnceTakesTheDefaultAndLeavesTheFile) {
  const auto& c = GetParam();
  const std::string text = Header + "\n" + Section + c.Values;
  WriteFile(File, text);
  std::string problem;
  EXPECT_NO_THROW(problem = Start());
  EXPECT_EQ(problem, c.Message);
  EXPECT_EQ(Busy, c.Busy);
  EXPECT_EQ(Save, c.Save);
  EXPECT_EQ(Log, Default) << "the log path check ran";
  EXPECT_EQ(ReadFile(File), text) << "nothing written";
  EXPECT_TRUE(Reports.empty()) << "the file itself is sound";
}

// BusyAlert falls back to true and SaveLog to false. The qword is refused for its type although
// its value is zero; the dword of five bytes has the right type but the wrong size, hence the
// other message. In the last case both problems share one box, joined by a full stop and a line
// feed, and SaveLog between them is still read as 1.
INSTANTIATE_TEST_SUITE_P(
    Types, StoreWrongType,
    ::testing::Values(
        TWrongType{"BusyAlertAsText", "\"BusyAlert\"=\"yes\"\n",
                   "Invalid data type for 'BusyAlert'", true, false},
        TWrongType{"BusyAlertAsQword",
                   "\"BusyAlert\"=hex(b):00,00,00,00,00,00,00,00\n\"SaveLog\"=dword:1\n",
                   "Invalid data type for 'BusyAlert'", true, true},
        TWrongType{"SaveLogLongDword",
                   "\"BusyAlert\"=dword:00000000\n\"SaveLog\"=hex(4):01,00,00,00,00\n",
                   "Failed to get data for 'SaveLog'", false, false},
        TWrongType{"SaveLogAsBinary", "\"BusyAlert\"=dword:1\n\"SaveLog\"=hex:01,00,00,00\n",
                   "Invalid data type for 'SaveLog'", true, false},
        TWrongType{"LogFileAsDword",
                   "\"BusyAlert\"=dword:0\n\"SaveLog\"=dword:1\n\"LogFile\"=dword:00000001\n",
                   "Invalid data type for 'LogFile'", false, true},
        TWrongType{
            "LogFileAsMultiStringAndBusyAlertAsText",
            "\"BusyAlert\"=\"1\"\n\"SaveLog\"=dword:1\n\"LogFile\"=hex(7):61,00,00,00,00,00\n",
            "Invalid data type for 'BusyAlert'.\nInvalid data type for 'LogFile'", true, true}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Store, TextFormsReadAsTheRegistryGivesThem) {
  struct {
    const char* Name;
    // In an 8-bit file without a mark, text that is valid UTF-8 is read as such, as in Utf8.
    // Otherwise the bytes are taken from the ANSI code page: in Ansi the byte 0x80 becomes the
    // euro sign.
    std::string Line;
    std::string Expected;
    bool Utf16 = false;  // the file in UTF-16 rather than 8-bit
  } cases[] = {
      {"Escapes", R"("LogFile"="/a \"b\"\\c.log")", "/a \"b\"\\c.log"},
      {"Utf8",
       "\"LogFile\"=\"/tmp/\xC3\x9C"
       "bung/\xE3\x83\xAD\xE3\x82\xB0.log\"",
       "/tmp/\xC3\x9C"
       "bung/\xE3\x83\xAD\xE3\x82\xB0.log"},
      {"Ansi",
       "\"LogFile\"=\"/tmp/\xDC"
       "bung\x80.log\"",
       "/tmp/\xC3\x9C"
       "bung\xE2\x82\xAC.log"},
      {"LineBreakEscapes", R"("LogFile"="/a\nb\rc")", "/a\nb\rc"},
      // regedit reads the text of hex forms in the ANSI code page in an
      // 8-bit file, as UTF-16 in a UTF-16 one, with the terminating NUL.
      {"ExpandLiterally", "\"LogFile\"=hex(2):25,48,4f,4d,45,25,00", "%HOME%"},
      {"Hex1Ansi", "\"LogFile\"=hex(1):2f,dc,00", "/\xC3\x9C"},
      {"Hex1Utf16", "\"LogFile\"=hex(1):2f,00,dc,00,00,00", "/\xC3\x9C", true},
      {"Surrogates", "\"LogFile\"=hex(1):3d,d8,00,de,00,00", "\xF0\x9F\x98\x80", true},
      {"EndsAtNul", "\"LogFile\"=hex(1):2f,61,00,62,00", "/a"},
      {"Wrapped", "\"LogFile\"=hex(1):2f,61,\\\n  2f,62,00", "/a/b"},
      {"WrappedOverComment", "\"LogFile\"=hex(1):2f,61,\\\n; note\n\n  2f,62,00", "/a/b"},
      {"CaseOfNameIgnored", "\"logfile\"=\"/x\"", "/x"},
      {"LastDefinitionWins", "\"LogFile\"=\"/first\"\n\"LogFile\"=\"/second\"", "/second"},
      {"CommentAfterValue", "\"LogFile\"=\"/x\" ; where the log goes", "/x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string text =
        Header + "\n" + Section + "\"BusyAlert\"=dword:1\n\"SaveLog\"=dword:0\n" + c.Line + "\n";
    WriteFile(File, c.Utf16 ? Utf16(text) : text);
    Busy = Save = false;
    Log.clear();
    auto registry = Open();
    // LoadSettings runs without the log path check that Start includes. Paths such as /a/b lie in
    // folders that need not exist, and the check would put Default in their place.
    LoadSettings(*registry, Default, Busy, Save, Log);
    EXPECT_EQ(Log, c.Expected);
  }
  // None of these spellings counts as a slip, the repeated name and the wrapped lists included.
  EXPECT_TRUE(Reports.empty());
}

struct TDamage {
  const char* Name;
  std::string Text;
  std::string Where;  // expected in the report
};

class DamagedFile : public Store, public ::testing::WithParamInterface<TDamage> {};

// Damage makes the whole file unreadable, where a slip costs one line. With no key to read, busy
// comes back false as it went in, not true as on a first start; the log path is still filled in.
// One store serves the load, the save and TakeProblems, which is why Start, with a store of its
// own, is not used.
TEST_P(DamagedFile, IsReportedOnceNeverOverwrittenAndStartCompletes) {
  const auto& c = GetParam();
  WriteFile(File, c.Text);
  TRegStoreOptions options;
  options.ConfigHome = Config;
  options.Report = [this](const std::string& line) { Reports.push_back(line); };
  auto registry = CreateUserRegistry(options);
  bool busy = false, save = false;
  std::string log, problem;
  EXPECT_NO_THROW(problem = LoadAndCheckSettings(*registry, Default, busy, save, log));
  EXPECT_FALSE(busy);
  EXPECT_FALSE(save);
  EXPECT_EQ(log, Default);
  // The user has already been told that changes are not saved, so this save drops them without an
  // error.
  EXPECT_NO_THROW(SaveSettings(*registry, true, true, log));
  EXPECT_EQ(ReadFile(File), c.Text);
  ASSERT_EQ(Reports.size(), 1u) << "once, however often the key is opened";
  // The start-up gets the same text for its one error box, and only once.
  EXPECT_EQ(problem, Reports[0]);
  EXPECT_THAT(problem, HasSubstr("changes will not be saved"));
  // LoadAndCheckSettings has already collected the text, and collecting it empties the store's
  // list.
  EXPECT_EQ(registry->TakeProblems(), "");
  EXPECT_THAT(Reports[0], HasSubstr(File));
  EXPECT_THAT(Reports[0], HasSubstr(c.Where));
  EXPECT_EQ(Reports[0].find('\n'), std::string::npos);
  EXPECT_TRUE(TempFilesLeft().empty());
}

// The header has to match exactly; one blank after REGEDIT4 is enough to refuse the file. The two
// UTF-16 texts contain a NUL, so their length of 4 is given; without it the string would end at
// that NUL.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFile,
    ::testing::Values(TDamage{"NoHeader", Section + "\"BusyAlert\"=dword:1\n", "line 1"},
                      TDamage{"HeaderWithTrailingBlank",
                              "REGEDIT4 \n" + Section + "\"BusyAlert\"=dword:1\n", "line 1"},
                      TDamage{"Utf16WithoutHeader", std::string("\xFF\xFE[\0", 4), "line 1"},
                      TDamage{"BigEndianUtf16", std::string("\xFE\xFF\0R", 4), "big-endian"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Editors on both systems write the UTF-8 mark; such a file is read as
// UTF-8, and a save keeps the mark and the rest of the file.
TEST_F(Store, Utf8MarkedFileIsReadAndKeepsItsMark) {
  const std::string log = Root + "/j\xC3\xBCrgen.log";
  const std::string mark = "\xEF\xBB\xBF";
  WriteFile(File, mark + Header + "\n; by hand\n" + Section +
                      "\"BusyAlert\"=dword:0\n\"SaveLog\"=dword:1\n\"LogFile\"=\"" + log + "\"\n");
  EXPECT_EQ(Start(), "");
  EXPECT_FALSE(Busy);
  EXPECT_TRUE(Save);
  EXPECT_EQ(Log, log);
  EXPECT_TRUE(Reports.empty());
  auto registry = Open();
  SaveSettings(*registry, true, true, Log);
  // The path goes back as UTF-8 text, not as a hex list, and the short dword:0 and dword:1 come
  // out with eight digits.
  EXPECT_EQ(ReadFile(File), mark + Header + "\n; by hand\n" + Section +
                                "\"BusyAlert\"=dword:00000001\n\"SaveLog\"=dword:00000001\n"
                                "\"LogFile\"=\"" +
                                log + "\"\n");
  Start();
  EXPECT_TRUE(Busy);
}

struct TSlip {
  const char* Name;
  std::string Values;  // after the header and the section
  std::string Bad;     // the line regedit skips, kept as it is
  std::size_t Line;
  bool Busy, Save;
  std::string Log;  // "" for the default
  bool Repaired;    // a line of one of our values: the next save replaces it
};

class SkippedLine : public Store, public ::testing::WithParamInterface<TSlip> {};

// The slip costs its own line only: the rest of the file is read and the
// line is told once a run, in plain words with the remedy. A save, which
// stores all three values, replaces a line of one of them, so the box does
// not come back; any other line is kept through every save.
TEST_P(SkippedLine, CostsOnlyItsLineIsToldOnceAndReplacedByTheNextSave) {
  const auto& c = GetParam();
  WriteFile(File, Header + "\n" + Section + c.Values);
  const std::string problem = Start();
  EXPECT_EQ(Busy, c.Busy);
  EXPECT_EQ(Save, c.Save);
  EXPECT_EQ(Log, c.Log.empty() ? Default : c.Log);
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_EQ(problem, Reports[0]);
  EXPECT_THAT(Reports[0], HasSubstr("The settings file " + File + ", line " +
                                    std::to_string(c.Line) + ", cannot be read ("));
  EXPECT_THAT(Reports[0], HasSubstr("Correct or delete that line, or choose the option from the "
                                    "menu again, which replaces it."));
  EXPECT_THAT(Reports[0], Not(HasSubstr("regedit")));
  // The start-up leaves the bad line in place; replacing it is left to a save.
  EXPECT_THAT(ReadFile(File), HasSubstr("\n" + c.Bad + "\n"));

  auto registry = Open();
  // The first save flips BusyAlert, so the file has to change; the second puts it back, so the
  // start further down can be compared with the same expected values.
  SaveSettings(*registry, !c.Busy, c.Save, Log);
  SaveSettings(*registry, c.Busy, c.Save, Log);
  ASSERT_EQ(Reports.size(), 2u) << "once more for the new run, then no more";
  EXPECT_EQ(Reports[1], Reports[0]);
  // The line must be gone exactly when Repaired is set, and still be there otherwise.
  EXPECT_EQ(ReadFile(File).find("\n" + c.Bad + "\n") == std::string::npos, c.Repaired);
  const std::size_t told = Reports.size();
  // After a repair the next run has no box and adds no report. A line that stays is told again,
  // once, with the same text.
  EXPECT_EQ(Start(), c.Repaired ? "" : Reports[0]);
  EXPECT_EQ(Reports.size(), told + (c.Repaired ? 0 : 1));
  EXPECT_EQ(Busy, c.Busy);
  EXPECT_EQ(Save, c.Save);
}

INSTANTIATE_TEST_SUITE_P(
    Slips, SkippedLine,
    ::testing::Values(
        TSlip{"NineDigitDword",
              "\"BusyAlert\"=dword:123456789\n\"SaveLog\"=dword:1\n\"LogFile\"=\"/l\"\n",
              "\"BusyAlert\"=dword:123456789", 4, true, true, "/l", true},
        TSlip{"UnclosedQuote", "\"LogFile\"=\"/a\n\"BusyAlert\"=dword:0\n", "\"LogFile\"=\"/a", 4,
              false, false, "", true},
        TSlip{"UnknownType", "\"SaveLog\"=number:1\n\"BusyAlert\"=dword:0\n",
              "\"SaveLog\"=number:1", 4, false, false, "", true},
        TSlip{"UpperCaseType", "\"SaveLog\"=DWORD:1\n", "\"SaveLog\"=DWORD:1", 4, true, false, "",
              true},
        TSlip{"BadHexByte", "\"BusyAlert\"=dword:0\n\"SaveLog\"=hex(4):01,zz\n",
              "\"SaveLog\"=hex(4):01,zz", 5, false, false, "", true},
        TSlip{"TrailingJunk", "\"BusyAlert\"=dword:0 junk\n\"SaveLog\"=dword:1\n",
              "\"BusyAlert\"=dword:0 junk", 4, true, true, "", true},
        TSlip{"UnclosedSectionKeepsTheKey",
              "\"BusyAlert\"=dword:0\n[HKEY_CURRENT_USER\\Software\n\"SaveLog\"=dword:1\n",
              "[HKEY_CURRENT_USER\\Software", 5, false, true, "", false},
        TSlip{"NoEquals", "\n\n\"BusyAlert\" dword:0\n\"SaveLog\"=dword:1\n",
              "\"BusyAlert\" dword:0", 6, true, true, "", true},
        TSlip{"HexListTakesTheNextLine",
              "\"SaveLog\"=hex(4):01,\\\n\"BusyAlert\"=dword:0\n\"LogFile\"=\"/l\"\n",
              "\"BusyAlert\"=dword:0", 4, true, false, "/l", true}),
    [](const auto& info) { return std::string(info.param.Name); });

// regedit reads an escape it does not know as its letter, and says so.
TEST_F(Store, UnknownEscapeIsReadAsItsLetterAndTold) {
  WriteFile(File, Header + "\n" + Section +
                      "\"BusyAlert\"=dword:0\n\"SaveLog\"=dword:0\n\"LogFile\"=\"/\\tmp/v.log\"\n");
  // The file holds a backslash and a t, not a tab. Unlike a skipped line, this one still counts:
  // the path becomes /tmp/v.log and passes the log path check.
  const std::string problem = Start();
  EXPECT_EQ(Log, "/tmp/v.log");
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_EQ(problem, Reports[0]);
  EXPECT_THAT(Reports[0], HasSubstr(", line 6: unknown escape \\t, read as t"));
}

TEST_F(Store, DeletionsInTheFileAreHonoured) {
  // The file is worked through from top to bottom. SaveLog is set to 1 and deleted again; then the
  // heading with the minus deletes the parent key and everything under it, LogFile and the first
  // BusyAlert included. The section opened afterwards starts empty, and BusyAlert is off because
  // it is set there once more.
  WriteFile(File, Header + "\n" + Section +
                      "\"BusyAlert\"=dword:0\n\"SaveLog\"=dword:1\n\"LogFile\"=\"/l\"\n"
                      "\"SaveLog\"=-\n[-HKEY_CURRENT_USER\\Software\\Tolvane]\n" +
                      Section + "\"BusyAlert\"=dword:0\n");
  Start();
  EXPECT_FALSE(Busy);
  EXPECT_FALSE(Save) << "written as the default after the deletion";
  EXPECT_EQ(Log, Default) << "the key's deletion took it";
  auto registry = Open();
  auto key = registry->OpenKey(TRootKey::CurrentUser, Key, false, true);
  ASSERT_NE(key, nullptr);
  // Read through a second store, so the default must have reached the file and not just the
  // variable.
  EXPECT_EQ(key->QueryValue("LogFile"), TRegistry::StringValue(Default));
  EXPECT_TRUE(Reports.empty());
}

TEST_F(Store, DamagedFileReportGoesToStandardErrorByDefault) {
  WriteFile(File, "garbage\n");
  // This form takes the configuration folder alone and sets no Report, so the fixture's Reports
  // gets nothing and the text has to be caught from standard error.
  auto registry = CreateUserRegistry(Config);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(registry->OpenKey(TRootKey::CurrentUser, Key, true, false), nullptr);
  // Opened a second time to show that the report is not printed again; the count of line feeds
  // below proves it.
  EXPECT_EQ(registry->OpenKey(TRootKey::CurrentUser, Key, true, false), nullptr);
  std::string printed = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(printed, HasSubstr(File + ", line 1"));
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1);
}

TEST_F(Store, NonRegularFileIsRefusedWithoutBlocking) {
  fs::create_directories(Config + "/Tolvane");
  // A plain open of a FIFO for reading waits for a writer, and here there is none: a store without
  // this check would hang the test rather than fail it.
  ASSERT_EQ(::mkfifo(File.c_str(), 0600), 0);
  auto registry = Open();
  EXPECT_EQ(registry->OpenKey(TRootKey::CurrentUser, Key, true, false), nullptr);
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_THAT(Reports[0], HasSubstr("not a regular file"));
}

TEST_F(Store, OversizedFileIsRefusedAndKept) {
  // The start of the file is valid and the padding consists of comments, so the size is the one
  // reason to refuse it. The loop stops with the first line that takes the text past 4 MiB.
  std::string text = Header + "\n" + Section + "\"BusyAlert\"=dword:00000001\n";
  while (text.size() <= 4 * 1024 * 1024) text += "; padding padding padding padding padding\n";
  WriteFile(File, text);
  auto registry = Open();
  EXPECT_EQ(registry->OpenKey(TRootKey::CurrentUser, Key, true, false), nullptr);
  EXPECT_FALSE(registry->KeyExists(TRootKey::CurrentUser, Key));
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_THAT(Reports[0], HasSubstr("larger"));
  EXPECT_EQ(ReadFile(File), text);
}

TEST_F(Store, ConcurrentEditorsLinesSurviveASave) {
  Start();
  // Another program edits the file while we run: its key, a value of ours we
  // do not know, and a comment.
  const std::string added =
      "\"Window\"=\"left\"\n; kept by hand\n\n[HKEY_CURRENT_USER\\Software\\Tolvane\\Other]\n"
      "\"Colour\"=dword:00ff00ff\n";
  // Shown and Utf16 turn the file into text and back, so the new lines join it in its own
  // encoding. They come right after LogFile, which puts Window under our key and Colour under
  // Other.
  WriteFile(File, Utf16(Shown(ReadFile(File)) + added));
  auto registry = Open();
  SaveSettings(*registry, false, true, Log);
  // The three values change on their own lines, so what follows them keeps its order.
  EXPECT_EQ(ReadFile(File), Utf16(Header + "\n" + Section +
                                  "\"BusyAlert\"=dword:00000000\n"
                                  "\"SaveLog\"=dword:00000001\n"
                                  "\"LogFile\"=\"" +
                                  Default + "\"\n" + added));
}

TEST_F(Store, UnknownLinesAndFormsAreKeptAsWritten) {
  const std::string multi = "\"Recent\"=hex(7):61,00,00,00,62,00,00,00,00,00";
  // After is the exact result of saving false, false and "/l" over Before. A value already there
  // is rewritten on its own line, and missing ones go to the end of our section, not of the file's
  // other keys. Encoding and foreign lines stay. New lines end in CR LF in the CrLf case; in the
  // mixed one they end in a bare line feed while the pasted comment keeps its CR LF.
  struct {
    const char* Name;
    // In OldHeaderOtherKeyFirst the subkey is not taken for our key: its SaveLog stays 1, and our
    // section is added after a blank line. In DuplicatesFoldedIntoTheFirst names are compared
    // without regard to case; the first line takes the new value under the usual spelling, the
    // later one goes, and Other keeps its place between them.
    std::string Before, After;
  } cases[] = {
      {"CommentsAndOddLines",
       Header + "; written by hand\n  ; indented\n\n" + Section +
           "\"BusyAlert\"=dword:00000001\n  ; indented note\n" + multi + "\n\"Gone\"=-\n",
       Header + "; written by hand\n  ; indented\n\n" + Section +
           "\"BusyAlert\"=dword:00000000\n  ; indented note\n" + multi +
           "\n\"Gone\"=-\n\"SaveLog\"=dword:00000000\n\"LogFile\"=\"/l\"\n"},
      {"CrLf",
       "Windows Registry Editor Version 5.00\r\n\r\n"
       "[HKEY_CURRENT_USER\\Software\\Tolvane\\Vantorel]\r\n\"BusyAlert\"=dword:00000001\r\n",
       "Windows Registry Editor Version 5.00\r\n\r\n"
       "[HKEY_CURRENT_USER\\Software\\Tolvane\\Vantorel]\r\n\"BusyAlert\"=dword:00000000\r\n"
       "\"SaveLog\"=dword:00000000\r\n\"LogFile\"=\"/l\"\r\n"},
      {"Utf16", Utf16(Header + "\n; \xE2\x82\xAC\n" + Section + "\"BusyAlert\"=dword:00000001\n"),
       Utf16(Header + "\n; \xE2\x82\xAC\n" + Section +
             "\"BusyAlert\"=dword:00000000\n\"SaveLog\"=dword:00000000\n\"LogFile\"=\"/l\"\n")},
      {"Ansi", "REGEDIT4\n; caf\xE9\n" + Section + "\"BusyAlert\"=dword:1\n",
       "REGEDIT4\n; caf\xE9\n" + Section +
           "\"BusyAlert\"=dword:00000000\n\"SaveLog\"=dword:00000000\n\"LogFile\"=\"/l\"\n"},
      {"MixedLineEndsKeptByteForByte",
       Header + Section + "; pasted from elsewhere\r\n\"BusyAlert\"=dword:1\r\n",
       Header + Section + "; pasted from elsewhere\r\n\"BusyAlert\"=dword:00000000\n" +
           "\"SaveLog\"=dword:00000000\n\"LogFile\"=\"/l\"\n"},
      {"OldHeaderOtherKeyFirst",
       "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tolvane\\Vantorel\\Sub]\n\"SaveLog\"=dword:1\n",
       "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tolvane\\Vantorel\\Sub]\n\"SaveLog\"=dword:"
       "1\n\n" +
           Section +
           "\"BusyAlert\"=dword:00000000\n\"SaveLog\"=dword:00000000\n\"LogFile\"=\"/l\"\n"},
      {"DuplicatesFoldedIntoTheFirst",
       Header + Section + "\"busyalert\"=dword:1\n\"Other\"=dword:2\n\"BUSYALERT\"=dword:1\n",
       Header + Section +
           "\"BusyAlert\"=dword:00000000\n\"Other\"=dword:2\n\"SaveLog\"=dword:00000000\n"
           "\"LogFile\"=\"/l\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile(File, c.Before);
    auto registry = Open();
    SaveSettings(*registry, false, false, "/l");
    EXPECT_EQ(ReadFile(File), c.After);
  }
  EXPECT_TRUE(Reports.empty());
}

TEST_F(Store, InterruptedWriteLeavesTheOldFileWhole) {
  Start();
  const std::string old = ReadFile(File);
  std::string seen;
  // The hook stands in for a write that breaks off at the last moment: it keeps the temp file's
  // content for the checks below, then refuses the replace.
  auto registry = Open([&](const std::string& temp) {
    seen = ReadFile(temp);  // fully written, not yet in place
    return false;
  });
  // The refusal reaches the caller as an I/O error. The message names BusyAlert, the first of the
  // three values, although they are written together.
  try {
    SaveSettings(*registry, false, true, "/elsewhere.log");
    FAIL() << "a failed write was reported as success";
  } catch (const ERegistryException& error) {
    // The fixed words, then the file the change was meant for and why.
    EXPECT_EQ(std::string(error.what()), "Failed to set data for 'BusyAlert': cannot write '" +
                                             File + "' (" + std::strerror(EIO) + ")");
  }
  // The new value was in the temp file, so the old content of the real one is due to the missing
  // replace and not to a write that had not begun.
  EXPECT_THAT(Shown(seen), HasSubstr("\"BusyAlert\"=dword:00000000"));
  EXPECT_EQ(ReadFile(File), old);
  // The temp file is removed on failure too.
  EXPECT_TRUE(TempFilesLeft().empty());
}

TEST_F(Store, LinkedFileStaysLinkedAndKeepsItsMode) {
  const std::string real = Root + "/dotfiles/vantorel.reg";
  WriteFile(real, Header + "\n" + Section + "\"BusyAlert\"=dword:00000001\n");
  ::chmod(real.c_str(), 0644);
  fs::create_directories(Config + "/Tolvane");
  // Renaming a temp file over File itself would turn the link into a plain file and leave the real
  // one stale. The replace therefore has to happen at the link's target.
  fs::create_symlink(real, File);
  auto registry = Open();
  SaveSettings(*registry, false, false, "/l");
  EXPECT_TRUE(fs::is_symlink(File));
  EXPECT_THAT(Shown(ReadFile(real)), HasSubstr("\"BusyAlert\"=dword:00000000"));
  // A replace brings in a new file, so the old mode has to be carried over; a newly made settings
  // file would have 0600.
  EXPECT_EQ(ModeOf(real), 0644u);
}

TEST_F(Store, KeysOpenAsTheRegistryDoes) {
  auto registry = Open();
  EXPECT_FALSE(registry->KeyExists(TRootKey::CurrentUser, Key));
  // The last two arguments are create and read-only. Without create a missing key gives a null
  // pointer and no error.
  EXPECT_EQ(registry->OpenKey(TRootKey::CurrentUser, Key, false, false), nullptr);
  EXPECT_FALSE(fs::exists(Config)) << "opening without create makes nothing";

  // A leading backslash is accepted and means the same key.
  auto key = registry->OpenKey(TRootKey::CurrentUser, "\\" + Key, true, false);
  ASSERT_NE(key, nullptr);
  EXPECT_FALSE(fs::exists(Config)) << "the folders and the file come with the first write";
  EXPECT_FALSE(key->DeleteValue("BusyAlert"));
  // The data are the raw bytes, low byte first, so this is the value 1.
  ASSERT_TRUE(key->SetValue("BusyAlert", {TRegDataType::DWord, {1, 0, 0, 0}}));
  EXPECT_EQ(ModeOf(Config), 0700u);
  EXPECT_EQ(ModeOf(Config + "/Tolvane"), 0700u);
  EXPECT_TRUE(registry->KeyExists(TRootKey::CurrentUser, Key));

  auto readOnly = registry->OpenKey(TRootKey::CurrentUser, Key, false, true);
  ASSERT_NE(readOnly, nullptr);
  // The second key object sees what the first has written, and finds it under a name in another
  // case.
  EXPECT_TRUE(readOnly->QueryValue("busyalert").has_value());
  // A read-only key refuses by returning false; it does not throw.
  EXPECT_FALSE(readOnly->SetValue("SaveLog", {TRegDataType::DWord, {0, 0, 0, 0}}));
  EXPECT_FALSE(readOnly->DeleteValue("BusyAlert"));

  EXPECT_TRUE(key->DeleteValue("BusyAlert"));
  EXPECT_FALSE(key->QueryValue("BusyAlert").has_value());
  // Deleting the last value leaves the header and the empty section, not an empty or missing file.
  EXPECT_EQ(ReadFile(File), Utf16(Header + "\n" + Section));

  // The store has no key for this root, even when asked to create one.
  EXPECT_EQ(registry->OpenKey(TRootKey::ClassesRoot, Key, true, false), nullptr);
}

// A regular file where the maker's folder belongs: nothing can be created,
// and the start-up says so, naming the folder and the reason, instead of
// every later change going nowhere without a word.
TEST_F(Store, UncreatableFolderIsToldAtTheStartAndAtEachChange) {
  WriteFile(Config + "/Tolvane", "x");
  auto registry = Open();
  // Both start as the opposite of their defaults, so the checks below show that the defaults were
  // really set.
  bool busy = false, save = true;
  std::string log, problem;
  EXPECT_NO_THROW(problem = LoadAndCheckSettings(*registry, Default, busy, save, log));
  const std::string why =
      "cannot create the folder '" + Config + "/Tolvane' (" + std::strerror(ENOTDIR) + ")";
  EXPECT_EQ(problem, "Failed to set data for 'BusyAlert': " + why);
  EXPECT_TRUE(busy) << "the defaults hold for the run";
  EXPECT_FALSE(save);
  EXPECT_EQ(log, Default);
  // Unlike with a damaged file, the save throws here, and with the same reason as at the start.
  try {
    SaveSettings(*registry, false, false, log);
    FAIL() << "a change that went nowhere was reported as success";
  } catch (const ERegistryException& error) {
    EXPECT_EQ(std::string(error.what()), "Failed to set data for 'BusyAlert': " + why);
  }
  EXPECT_EQ(ReadFile(Config + "/Tolvane"), "x");
}

// A file that cannot be read at all (here a loop of symbolic links) is told
// like a damaged one, for the start-up's box too, and nothing is written.
TEST_F(Store, SymlinkLoopIsToldOnceAndNothingIsWritten) {
  fs::create_directories(Config + "/Tolvane");
  // The two links point at each other, so opening either fails although both names exist.
  fs::create_symlink(Config + "/Tolvane/other.reg", File);
  fs::create_symlink(File, Config + "/Tolvane/other.reg");
  auto registry = Open();
  bool busy = false, save = false;
  std::string log, problem;
  EXPECT_NO_THROW(problem = LoadAndCheckSettings(*registry, Default, busy, save, log));
  EXPECT_THAT(problem, HasSubstr(File));
  EXPECT_THAT(problem, HasSubstr("changes will not be saved"));
  EXPECT_EQ(log, Default);
  // As with a damaged file, the save gives up without an error and adds no second report.
  EXPECT_NO_THROW(SaveSettings(*registry, true, true, log));
  EXPECT_EQ(Reports, std::vector<std::string>{problem});
  EXPECT_EQ(registry->TakeProblems(), "") << "told once";
  EXPECT_TRUE(fs::is_symlink(File));
  EXPECT_TRUE(fs::is_symlink(Config + "/Tolvane/other.reg"));
  EXPECT_TRUE(TempFilesLeft().empty());
}

// A store that cannot write while a value is missing: the default is used,
// the failure told once, and the start-up completes.
TEST_F(Store, UnwritableStoreWithAMissingValueStillStarts) {
  // BusyAlert and LogFile are missing, so the start-up wants to write two defaults. The hook
  // refuses the first and counts, which shows whether the second is still tried.
  const std::string text = Header + "\n" + Section + "\"SaveLog\"=dword:00000001\n";
  WriteFile(File, text);
  int attempts = 0;
  std::string problem;
  EXPECT_NO_THROW(problem = Start([&](const std::string&) {
                    ++attempts;
                    return false;
                  }));
  // A search from position 0 that must hit at 0 is a test for the beginning of the text; the
  // system's reason follows it.
  EXPECT_EQ(problem.rfind("Failed to set data for 'BusyAlert': cannot write '" + File + "'", 0), 0u)
      << problem;
  EXPECT_EQ(attempts, 1) << "no further writes once one failed";
  // BusyAlert and the log path are defaults kept in memory, while SaveLog still comes from the
  // file.
  EXPECT_TRUE(Busy);
  EXPECT_TRUE(Save);
  EXPECT_EQ(Log, Default);
  EXPECT_EQ(ReadFile(File), text);
  EXPECT_TRUE(TempFilesLeft().empty());
}

// What a user whose settings folder (or whole home) is read-only, or whose
// disk is full, meets: the start-up's box and every later change name the
// file or folder and the system's reason. The superuser writes through
// permission bits, so each case runs in a child that has given up root, over
// folders root owns; a full disk is a file size limit the child sets itself.
struct TReadOnlyCase {
  const char* Name;
  // Sets up the files in the parent, before the child gives up its rights.
  std::function<void(const std::string& config, const std::string& file)> Prepare;
  // The reason, from the folder the store lives in.
  std::function<std::string(const std::string& config, const std::string& file)> Why;
  const char* FirstValue;  // the value whose write failed first at the start
  bool FullDisk = false;   // writable folders, but no room for the file
};

class ReadOnlyStore : public Store, public ::testing::WithParamInterface<TReadOnlyCase> {};

// Mode 0755 lets the child, no longer root, pass through the temp folder but not write in it.
// Prepare and the first look at the file happen before the child starts; the file must be the same
// afterwards, or still be missing.
TEST_P(ReadOnlyStore, StartAndChangesNameTheFileAndTheReason) {
  const TReadOnlyCase& c = GetParam();
  ::chmod(Root.c_str(), 0755);
  c.Prepare(Config, File);
  const std::string before = fs::exists(File) ? ReadFile(File) : "<none>";
  const auto prepare = [&] {
    // The full disk case keeps its user, because there the folders must stay writable.
    if (!c.FullDisk) return testfixture::GiveUpRoot();
    // A write past the limit fails with EFBIG instead of raising SIGXFSZ.
    ::signal(SIGXFSZ, SIG_IGN);
    // A limit of 16 bytes is less than the header alone, so an empty temp file can be made but the
    // settings do not fit in it.
    const rlimit limit{16, 16};
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  };
  // What the child does to Busy, Save, Log and Reports stays in its own memory, so the outcome
  // comes back as three lines of text: the start-up's box, the error of the change, and the state.
  const std::string report = testfixture::TextFromChild(prepare, [&] {
    std::string text = Start() + "\n";
    auto registry = Open();
    try {
      SaveSettings(*registry, false, true, Default);
      text += "no error";
    } catch (const ERegistryException& error) {
      text += error.what();
    }
    return text + "\n" + std::to_string(Busy) + std::to_string(Save) + Log;
  });

  const std::string why = c.Why(Config, File);
  std::istringstream lines(report);
  std::string start, change, state;
  std::getline(lines, start);
  std::getline(lines, change);
  std::getline(lines, state);
  EXPECT_EQ(start, "Failed to set data for '" + std::string(c.FirstValue) + "': " + why);
  EXPECT_EQ(change, "Failed to set data for 'BusyAlert': " + why);
  // The first two characters are Busy and Save as digits. They differ between the cases, with
  // BusyAlert 1 by default and 0 from a file, so the comparison begins after them.
  EXPECT_EQ(state.substr(2), Default) << "the default log path holds for the run";
  EXPECT_EQ(fs::exists(File) ? ReadFile(File) : "<none>", before);
}

// FirstValue is the first value the start-up has to write: SaveLog where the file already has
// BusyAlert. The later change names BusyAlert in all four cases. MissingValue fails although the
// file itself is there, since a replace needs write permission on its folder. NoConfigFolder names
// the outermost folder that could not be made, not the one inside it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadOnlyStore,
    ::testing::Values(
        // No settings file yet, in a folder the user may not write to.
        TReadOnlyCase{"NoFileYet",
                      [](const std::string&, const std::string& file) {
                        fs::create_directories(fs::path(file).parent_path());
                      },
                      [](const std::string&, const std::string& file) {
                        return "cannot write '" + file + "' (" + std::strerror(EACCES) + ")";
                      },
                      "BusyAlert"},
        // A file with a value missing, whose default cannot be written.
        TReadOnlyCase{"MissingValue",
                      [](const std::string&, const std::string& file) {
                        WriteFile(file, Header + "\n" + Section + "\"BusyAlert\"=dword:0\n");
                        ::chmod(file.c_str(), 0644);
                      },
                      [](const std::string&, const std::string& file) {
                        return "cannot write '" + file + "' (" + std::strerror(EACCES) + ")";
                      },
                      "SaveLog"},
        // A home where not even the configuration folder can be made.
        TReadOnlyCase{"NoConfigFolder", [](const std::string&, const std::string&) {},
                      [](const std::string& config, const std::string&) {
                        return "cannot create the folder '" + config + "' (" +
                               std::strerror(EACCES) + ")";
                      },
                      "BusyAlert"},
        // No room for the settings: the write itself fails, and the old file
        // stays whole.
        TReadOnlyCase{"FullDisk",
                      [](const std::string&, const std::string& file) {
                        WriteFile(file, Header + "\n" + Section + "\"BusyAlert\"=dword:0\n");
                      },
                      [](const std::string&, const std::string& file) {
                        return "cannot write '" + file + "' (" + std::strerror(EFBIG) + ")";
                      },
                      "SaveLog", true}),
    [](const auto& info) { return std::string(info.param.Name); });

// All three values reach the file in one replace, never one at a time.
TEST_F(Store, SaveSettingsIsOneReplace) {
  Start();
  // The hook runs once for a replace and returns true to let it go ahead, so the size of this list
  // is the number of replaces.
  std::vector<std::string> written;
  auto registry = Open([&](const std::string& temp) {
    written.push_back(ReadFile(temp));
    return true;
  });
  SaveSettings(*registry, false, true, "/new.log");
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0], Utf16(Header + "\n" + Section +
                              "\"BusyAlert\"=dword:00000000\n"
                              "\"SaveLog\"=dword:00000001\n"
                              "\"LogFile\"=\"/new.log\"\n"));
  // What was put in place is the temp file as the hook saw it, with nothing added afterwards.
  EXPECT_EQ(ReadFile(File), written[0]);
}

// Temp files a killed writer left behind go at the next start-up, even one
// that writes nothing, and before the next write; a live writer's (recent)
// file, other names, links and folders stay.
class StaleTempFiles : public Store, public ::testing::WithParamInterface<bool> {};

TEST_P(StaleTempFiles, OfOurNameGoAtStartUpAndBeforeTheNextWrite) {
  const bool write = GetParam();
  // Makes the folder and a complete settings file, so the later start-up has nothing to write.
  Start();
  const std::string folder = Config + "/Tolvane/";
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  // A file has to match in name and be old enough to be removed. The third entry differs from the
  // first two in its age; the ones after it are old but differ in name, so a rule that looked at
  // age alone would fail here.
  struct {
    std::string Name;
    bool Old;
    bool Removed;
  } cases[] = {
      {".Vantorel.reg.a1B2c3", true, true},   {".Vantorel.reg.ZZZZZZ", true, true},
      {".Vantorel.reg.x9y8z7", false, false},  // a live writer's
      {".Vantorel.reg.abc", true, false},      // not six letters
      {".Vantorel.reg.abc-12", true, false},   // not from the temp alphabet
      {".Vantorel.reg.abcdefg", true, false},  // seven
      {".Other.reg.abcdef", true, false},      // another file's
      {"Vantorel.reg.abcdef", true, false},    // not hidden
      {".vantorel.reg.abcdef", true, false},   // case matters on Linux
  };
  for (const auto& c : cases) {
    WriteFile(folder + c.Name, "partial");
    if (c.Old) fs::last_write_time(folder + c.Name, old);
  }
  // This name has six letters after the dot and the folder is old as well, so just its being a
  // folder keeps it.
  fs::create_directory(folder + ".Vantorel.reg.dir123");
  fs::last_write_time(folder + ".Vantorel.reg.dir123", old);
  // The link leads to the test's own root, so a clean-up that followed it would destroy the very
  // folder checked at the end.
  fs::create_symlink(Root, folder + ".Vantorel.reg.lnk123");

  const std::string before = ReadFile(File);
  if (write) {
    auto registry = Open();
    SaveSettings(*registry, false, false, Default);
  } else {
    // The clean-up must not depend on a write: this start finds its values and leaves the settings
    // file alone.
    Start();
    EXPECT_EQ(ReadFile(File), before) << "a start-up with every value there writes nothing";
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Exactly one of the two holds: the file still exists, or it was to be removed.
    EXPECT_NE(fs::exists(folder + c.Name), c.Removed);
  }
  EXPECT_TRUE(fs::is_directory(folder + ".Vantorel.reg.dir123"));
  EXPECT_TRUE(fs::is_symlink(folder + ".Vantorel.reg.lnk123"));
  EXPECT_TRUE(fs::is_directory(Root)) << "a link's target is never touched";
}

INSTANTIATE_TEST_SUITE_P(When, StaleTempFiles, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Write" : "StartUp"; });

// Software is dropped in either case, the last part becomes the .reg file and the parts between
// become folders, so one part gives a file directly in Home. Parts that are empty, dots or contain
// a slash give nothing, since they could lead to some other folder. So do keys outside Software
// and a Home that is empty or relative. One backslash in front is accepted, one at the end is not.
TEST(KeyFile, MapsSoftwareKeysToFiles) {
  struct {
    std::string Home, Path;
    std::optional<std::string> File;
  } cases[] = {
      {"/c", "Software\\A\\B", "/c/A/B.reg"},
      {"/c/", "\\Software\\A\\B", "/c/A/B.reg"},
      {"/c", "SOFTWARE\\X\\Y\\Z", "/c/X/Y/Z.reg"},
      {"/c", "Software\\One", "/c/One.reg"},
      {"/c", "Software", std::nullopt},
      {"/c", "Software\\..\\B", std::nullopt},
      {"/c", "Software\\A\\.", std::nullopt},
      {"/c", "Software\\A\\\\B", std::nullopt},
      {"/c", "Software\\A\\B\\", std::nullopt},
      {"/c", "Software\\a/b\\c", std::nullopt},
      {"/c", "Control Panel\\Desktop", std::nullopt},
      {"c", "Software\\A\\B", std::nullopt},
      {"", "Software\\A\\B", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Home + " " + c.Path);
    EXPECT_EQ(KeyFile(c.Home, c.Path), c.File);
  }
}

TEST_F(Store, EveryTypeRoundTripsThroughTheFile) {
  // At three characters a byte, 100 bytes need about 300, so the list has to be wrapped and joined
  // again on reading. The cast wraps the values: entry 37 is 259 - 256 = 3.
  std::vector<uint8_t> longBinary(100);
  for (std::size_t i = 0; i < longBinary.size(); ++i) longBinary[i] = static_cast<uint8_t>(i * 7);
  // Text is held as UTF-8 bytes without a terminating NUL; the file's hex forms add one, and
  // reading takes it off again.
  auto text = [](std::string s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  // Four bytes with the low one first print as dword:12345678; five do not fit a dword and become
  // hex(4). Text stays quoted, with a line break as \n and a tab as it is, unless it is not valid
  // UTF-8: then it becomes hex(1), and the stray byte FF is kept as ff,dc so that it can be read
  // back. An empty name is written as @, and quotes and backslashes in names are escaped.
  struct {
    const char* Name;
    std::string ValueName;
    TRegValue Value;
    std::string Line;  // expected start of its line
  } cases[] = {
      {"Dword", "D", {TRegDataType::DWord, {0x78, 0x56, 0x34, 0x12}}, "\"D\"=dword:12345678"},
      {"LongDword", "D5", {TRegDataType::DWord, {1, 0, 0, 0, 0}}, "\"D5\"=hex(4):01,00,00,00,00"},
      {"Text",
       "S",
       {TRegDataType::String, text("a \"q\" \\ b\tc")},
       "\"S\"=\"a \\\"q\\\" \\\\ b\tc\""},
      {"TextWithLineBreak", "N", {TRegDataType::String, text("a\nb")}, "\"N\"=\"a\\nb\""},
      {"NonAscii",
       "U",
       {TRegDataType::String, text("/home/j\xC3\xBCrgen/\xF0\x9F\x98\x80")},
       "\"U\"=\"/home/j\xC3\xBCrgen/\xF0\x9F\x98\x80\""},
      {"NotUtf8",
       "B",
       {TRegDataType::String, text("/x\xFF.log")},
       "\"B\"=hex(1):2f,00,78,00,ff,dc,"},
      {"Expand",
       "E",
       {TRegDataType::ExpandString, text("%X%")},
       "\"E\"=hex(2):25,00,58,00,25,00,00,00"},
      {"Binary", "Bin", {TRegDataType::Binary, longBinary}, "\"Bin\"=hex:00,07,0e"},
      {"QWord", "Q", {TRegDataType::QWord, {1, 2, 3, 4, 5, 6, 7, 8}}, "\"Q\"=hex(b):01,02,03"},
      {"NoneEmpty", "Z", {TRegDataType::None, {}}, "\"Z\"=hex(0):"},
      {"Default", "", {TRegDataType::String, text("dflt")}, "@=\"dflt\""},
      {"OddName", "a\\\"b", {TRegDataType::DWord, {0, 0, 0, 0}}, R"("a\\\"b"=dword:00000000)"},
  };
  {
    auto registry = Open();
    auto key = registry->OpenKey(TRootKey::CurrentUser, Key, true, false);
    ASSERT_NE(key, nullptr);
    for (const auto& c : cases) ASSERT_TRUE(key->SetValue(c.ValueName, c.Value)) << c.Name;
    // The length of 4 keeps the NUL in the name; such a name is refused and must not reach the
    // file.
    EXPECT_FALSE(key->SetValue(std::string("nul\0", 4), {TRegDataType::DWord, {0, 0, 0, 0}}));
  }
  const std::string written = Shown(ReadFile(File));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The line feed in front ties the match to the beginning of a line. The rest is not compared,
    // because long lists go on over further lines.
    EXPECT_THAT(written, HasSubstr("\n" + c.Line));
    // A fresh store for each value, so that it comes from the file and not from what the writing
    // store remembers.
    auto registry = Open();
    auto key = registry->OpenKey(TRootKey::CurrentUser, Key, false, true);
    ASSERT_NE(key, nullptr);
    auto value = key->QueryValue(c.ValueName);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->Type, c.Value.Type);
    EXPECT_EQ(value->Data, c.Value.Data);
  }
  std::istringstream lines(written);
  // Wrapping keeps lines to 80 characters, counted without the carriage return, which Shown has
  // removed.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

}  // namespace
}  // namespace vantorel
