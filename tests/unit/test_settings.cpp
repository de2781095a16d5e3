#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "app/programdir.h"
#include "app/settings.h"
#include "fake_autostart.h"
#include "memory_registry.h"
#include "platform/base/folders.h"
#include "platform/base/pathrules.h"
#include "tempdir.h"

namespace vantorel {
namespace {

using testing::DWordValue;
using ::testing::ElementsAre;
using testing::TextValue;
namespace fs = std::filesystem;

const std::string Key = "Software\\Tolvane\\Vantorel";
// The load tests compare this as text only. LoadSettings hands back a path without judging it, so
// the folder need not exist.
const std::string Default = "/home/u/.local/state/Vantorel/Vantorel.log";

// Stored settings are found by this path alone; under another one, a load would see no values and
// write defaults as on a first start.
TEST(SettingsKey, IsTheMakerAndProductKey) {
  EXPECT_EQ(SettingsKeyPath(), Key);
}

// --- Load ---------------------------------------------------------------------

TEST(LoadSettings, FirstStartWritesEachDefaultJustBeforeReadingIt) {
  testing::TMemoryRegistry registry;
  // Each variable starts as the opposite of its default, on for BusyAlert and off for SaveLog, so
  // one that was never assigned would fail the checks.
  bool busy = false, save = true;
  std::string log;
  LoadSettings(registry, Default, busy, save, log);
  // A single open serves all three values, and it creates the key when absent. The sets follow in
  // reading order, which the cases with a problem halfway depend on.
  EXPECT_THAT(registry.Log, ElementsAre("open " + Key + " create", "set BusyAlert", "set SaveLog",
                                        "set LogFile"));
  EXPECT_TRUE(busy);
  EXPECT_FALSE(save);
  EXPECT_EQ(log, Default);
  EXPECT_EQ(registry.Get(Key, "BusyAlert")->Data, DWordValue(1).Data);
  EXPECT_EQ(registry.Get(Key, "SaveLog")->Data, DWordValue(0).Data);
  EXPECT_EQ(registry.Get(Key, "LogFile")->Type, TRegDataType::String);
  EXPECT_EQ(registry.OpenKeys, 0) << "the key must be closed";
}

// Three stored values, followed by the results a load has to give for them.
struct TStoredCase {
  const char* Name;
  TRegValue BusyAlert, SaveLog, LogFile;
  bool Busy, Save;
  std::string Log;
};

class LoadStored : public ::testing::TestWithParam<TStoredCase> {};

TEST_P(LoadStored, ReadsWithoutWriting) {
  const auto& c = GetParam();
  testing::TMemoryRegistry registry;
  // The names are stored in lower case while the settings are asked for as BusyAlert, SaveLog and
  // LogFile, so finding them also shows that case does not matter.
  registry.Values(Key) = {
      {"busyalert", c.BusyAlert}, {"savelog", c.SaveLog}, {"logfile", c.LogFile}};
  // Starting from the reverse of the expected result makes a value that was not read show up as a
  // failure.
  bool busy = !c.Busy, save = !c.Save;
  std::string log = "untouched";
  LoadSettings(registry, Default, busy, save, log);
  EXPECT_EQ(busy, c.Busy);
  EXPECT_EQ(save, c.Save);
  EXPECT_EQ(log, c.Log);
  // Nothing but the open is logged: a default is written only for a missing value, and here none
  // is missing, not even the empty LogFile.
  EXPECT_THAT(registry.Log, ElementsAre("open " + Key + " create"));
}

// A dword shorter than four bytes is filled up with zeros: {1} reads as 1 and is on, {} reads as 0
// and is off. Expand strings come back with $HOME and %TEMP% still in them. The length 11 covers
// "/a.log", the zero byte and "junk" (6 + 1 + 4); without it the literal would end at the zero and
// the case would test nothing.
INSTANTIATE_TEST_SUITE_P(
    Values, LoadStored,
    ::testing::Values(
        TStoredCase{"AnyNonZeroIsOn", DWordValue(2), DWordValue(0xFFFFFFFF), TextValue("/a/b.log"),
                    true, true, "/a/b.log"},
        TStoredCase{"ZeroIsOff", DWordValue(0), DWordValue(0), TextValue(""), false, false, ""},
        TStoredCase{"ShortDwordIsZeroFilled",
                    {TRegDataType::DWord, {1}},
                    {TRegDataType::DWord, {}},
                    TextValue("x"),
                    true,
                    false,
                    "x"},
        TStoredCase{"ExpandStringTakenLiterally", DWordValue(1), DWordValue(1),
                    TextValue("$HOME/%TEMP%/v.log", TRegDataType::ExpandString), true, true,
                    "$HOME/%TEMP%/v.log"},
        TStoredCase{"TextEndsAtFirstNul", DWordValue(1), DWordValue(0),
                    TextValue(std::string("/a.log\0junk", 11)), true, false, "/a.log"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Problems lists the expected messages in reading order. Writes lists the log entries expected
// after the open, so an empty list means that no default was stored.
struct TWrongTypeCase {
  const char* Name;
  std::map<std::string, TRegValue> Stored;
  std::vector<std::string> Problems;
  bool Busy, Save;
  std::string Log;
  std::vector<std::string> Writes;
};

class LoadWrongType : public ::testing::TestWithParam<TWrongTypeCase> {};

// A bad value takes its default and the others are still read; after the
// first problem nothing more is written.
TEST_P(LoadWrongType, TakesTheDefaultAndReadsTheRest) {
  const auto& c = GetParam();
  testing::TMemoryRegistry registry;
  registry.Values(Key) = c.Stored;
  bool busy = !c.Busy, save = !c.Save;
  std::string log = "/before";
  // Problems come back as a list instead of an exception, which is what lets the remaining values
  // still be read.
  EXPECT_EQ(LoadSettings(registry, Default, busy, save, log), c.Problems);
  EXPECT_EQ(busy, c.Busy);
  EXPECT_EQ(save, c.Save);
  EXPECT_EQ(log, c.Log);
  // The first log entry is the open, so the writes start at the second.
  std::vector<std::string> writes(registry.Log.begin() + 1, registry.Log.end());
  EXPECT_EQ(writes, c.Writes);
  // A value of the wrong type may have been put there by hand, so it has to stay exactly as found
  // even though its default is in use.
  for (const auto& [name, value] : c.Stored) {
    SCOPED_TRACE(name);
    EXPECT_EQ(registry.Get(Key, name), value) << "a stored value was changed";
  }
  EXPECT_EQ(registry.OpenKeys, 0) << "the key must be closed";
}

// The type is judged before the size. Five bytes marked as a dword give "Failed to get data",
// while an eight-byte QWord gives "Invalid data type". Four zero bytes marked as binary are not
// read as 0 either: BusyAlert takes its default and is on. In the last case BusyAlert is missing
// and gets written, SaveLog is bad, and from there the missing LogFile takes its default in memory
// only.
INSTANTIATE_TEST_SUITE_P(
    Types, LoadWrongType,
    ::testing::Values(
        TWrongTypeCase{"BusyAlertAsText",
                       {{"busyalert", TextValue("yes")},
                        {"savelog", DWordValue(1)},
                        {"logfile", TextValue("/l")}},
                       {"Invalid data type for 'BusyAlert'"},
                       true,
                       true,
                       "/l",
                       {}},
        TWrongTypeCase{"BusyAlertAsBinary",
                       {{"busyalert", {TRegDataType::Binary, {0, 0, 0, 0}}},
                        {"savelog", DWordValue(0)},
                        {"logfile", TextValue("/l")}},
                       {"Invalid data type for 'BusyAlert'"},
                       true,
                       false,
                       "/l",
                       {}},
        TWrongTypeCase{"SaveLogTooLong",
                       {{"busyalert", DWordValue(0)},
                        {"savelog", {TRegDataType::DWord, {1, 0, 0, 0, 0}}},
                        {"logfile", TextValue("/l")}},
                       {"Failed to get data for 'SaveLog'"},
                       false,
                       false,
                       "/l",
                       {}},
        TWrongTypeCase{"SaveLogAsQWord",
                       {{"busyalert", DWordValue(0)},
                        {"savelog", {TRegDataType::QWord, {1, 0, 0, 0, 0, 0, 0, 0}}},
                        {"logfile", TextValue("/l")}},
                       {"Invalid data type for 'SaveLog'"},
                       false,
                       false,
                       "/l",
                       {}},
        TWrongTypeCase{
            "LogFileAsDword",
            {{"busyalert", DWordValue(1)}, {"savelog", DWordValue(1)}, {"logfile", DWordValue(7)}},
            {"Invalid data type for 'LogFile'"},
            true,
            true,
            Default,
            {}},
        TWrongTypeCase{"AllThreeBad",
                       {{"busyalert", TextValue("1")},
                        {"savelog", TextValue("0")},
                        {"logfile", {TRegDataType::MultiString, {'a', 0, 0}}}},
                       {"Invalid data type for 'BusyAlert'", "Invalid data type for 'SaveLog'",
                        "Invalid data type for 'LogFile'"},
                       true,
                       false,
                       Default,
                       {}},
        // A default is written while all is well; after the bad value the
        // missing one only takes its default.
        TWrongTypeCase{"MissingBeforeAndAfterTheBadValue",
                       {{"savelog", TextValue("no")}},
                       {"Invalid data type for 'SaveLog'"},
                       true,
                       false,
                       Default,
                       {"set BusyAlert"}}),
    [](const auto& info) { return std::string(info.param.Name); });

// A key that cannot be opened differs from a bad value: no problem is listed, and the caller's
// variables keep what they held. BusyAlert shows this, since its default would have turned it on.
TEST(LoadSettings, UnopenableKeyChangesNothing) {
  testing::TMemoryRegistry registry;
  registry.OpenFails = true;
  bool busy = false, save = false;
  std::string log;
  EXPECT_TRUE(LoadSettings(registry, Default, busy, save, log).empty());
  EXPECT_FALSE(busy);
  EXPECT_FALSE(save);
  EXPECT_EQ(log, "");
  EXPECT_THAT(registry.Log, ElementsAre("open " + Key + " create"));
}

// A store that cannot take the missing default: told once, defaults used, no
// further writes tried.
TEST(LoadSettings, FailedDefaultWriteIsToldAndTheDefaultUsed) {
  struct {
    std::string Failing;
    std::vector<std::string> Writes;
  } cases[] = {{"BusyAlert", {"set BusyAlert"}},
               {"SaveLog", {"set BusyAlert", "set SaveLog"}},
               {"LogFile", {"set BusyAlert", "set SaveLog", "set LogFile"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Failing);
    testing::TMemoryRegistry registry;
    // Every write from the failing one on fails, as in a folder gone read-only.
    bool from = false;
    // Once the failing name is reached, from stays true: with SaveLog failing, LogFile is made to
    // fail too, while BusyAlert can still be written.
    for (const std::string name : {"BusyAlert", "SaveLog", "LogFile"}) {
      from = from || name == c.Failing;
      if (from) registry.FailingSets.insert(name);
    }
    bool busy = false, save = true;
    std::string log;
    // One message is expected even where two or three writes would fail, because the first failure
    // ends all further attempts.
    EXPECT_EQ(LoadSettings(registry, Default, busy, save, log),
              std::vector<std::string>{"Failed to set data for '" + c.Failing + "'"});
    EXPECT_TRUE(busy);
    EXPECT_FALSE(save);
    EXPECT_EQ(log, Default);
    // A failed write is logged as well, so each list ends with the name that failed.
    EXPECT_EQ(std::vector<std::string>(registry.Log.begin() + 1, registry.Log.end()), c.Writes);
  }
}

// --- Save ---------------------------------------------------------------------

TEST(SaveSettings, StoresAllThreeFromTheLiveState) {
  // An empty log path and one with non-ASCII letters must be stored as given; saving does not
  // check whether the path is usable.
  struct {
    bool Busy, Save;
    std::string Log;
  } cases[] = {{true, false, "/x/y.log"}, {false, true, ""}, {false, false, "/ü/ñ.log"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Log);
    testing::TMemoryRegistry registry;
    SaveSettings(registry, c.Busy, c.Save, c.Log);
    EXPECT_THAT(registry.Log, ElementsAre("open " + Key + " create", "set BusyAlert", "set SaveLog",
                                          "set LogFile"));
    // The bool turns into 1 or 0 here, the only two numbers a save writes for a switch.
    EXPECT_EQ(registry.Get(Key, "BusyAlert")->Data, DWordValue(c.Busy).Data);
    EXPECT_EQ(registry.Get(Key, "SaveLog")->Data, DWordValue(c.Save).Data);
    EXPECT_EQ(registry.Get(Key, "LogFile")->Data, TextValue(c.Log).Data);
    EXPECT_EQ(registry.OpenKeys, 0);
  }
}

// Loading reduces the number to on or off, so a stored 2 becomes true and the next save writes 1.
// The original number does not survive a load and save.
TEST(SaveSettings, BusyAlertOfTwoIsStoredBackAsOne) {
  testing::TMemoryRegistry registry;
  registry.Values(Key) = {
      {"busyalert", DWordValue(2)}, {"savelog", DWordValue(0)}, {"logfile", TextValue("/a")}};
  bool busy = false, save = false;
  std::string log;
  LoadSettings(registry, Default, busy, save, log);
  SaveSettings(registry, busy, save, log);
  EXPECT_EQ(registry.Get(Key, "BusyAlert")->Data, DWordValue(1).Data);
}

// Saving treats its two failures differently: a key that cannot be opened is passed over without
// an exception, while a failed write, tested next, raises one.
TEST(SaveSettings, UnopenableKeyWritesNothingSilently) {
  testing::TMemoryRegistry registry;
  registry.OpenFails = true;
  EXPECT_NO_THROW(SaveSettings(registry, true, true, "/x"));
  EXPECT_THAT(registry.Log, ElementsAre("open " + Key + " create"));
}

TEST(SaveSettings, FailedWriteRaisesAndStops) {
  testing::TMemoryRegistry registry;
  registry.FailingSets = {"SaveLog"};
  try {
    SaveSettings(registry, true, true, "/x");
    // FAIL leaves the test at once, so the checks after the try block run only when the exception
    // was raised.
    FAIL() << "no error raised";
  } catch (const ERegistryException& error) {
    EXPECT_STREQ(error.what(), "Failed to set data for 'SaveLog'");
  }
  // The values are not stored as a unit. BusyAlert is already written when SaveLog fails, and
  // LogFile is never tried.
  EXPECT_THAT(registry.Log, ElementsAre("open " + Key + " create", "set BusyAlert", "set SaveLog"));
  // The key has to be closed on the way out through the exception too.
  EXPECT_EQ(registry.OpenKeys, 0);
}

// --- Log path -------------------------------------------------------------------

class TempFolder : public ::testing::Test {
 protected:
  // Root is built from Temp, and members are set up in the order they are declared, so Temp has to
  // stay first. Each test gets its own fixture object and with it its own folder.
  testfixture::TTempDir Temp;
  const std::string Root = Temp.String();
};

using LogPath = TempFolder;

// The root folder of the temp folder's drive: "/" on Linux, "C:\\" on Windows.
std::string RootFolder() {
  // Taken from the real temp path so that the root case names a folder that exists on either
  // system. The root is an edge case because its own name ends in the delimiter: the folder of
  // "/v.log" is "/", not an empty text.
  return fs::temp_directory_path().root_path().string();
}

TEST_F(LogPath, UsableOnlyInAnExistingFolder) {
  fs::create_directory(Root + "/logs");
  // A regular file, used below in the place of a folder; that the path exists is not enough, it
  // has to be a folder.
  std::ofstream(Root + "/plain") << "x";
  struct {
    std::string Path;
    bool Usable;
  } cases[] = {
      {"", false},
      {"v.log", false},                  // no folder part
      {"logs/v.log", false},             // relative
      {Root + "/logs/v.log", true},      // the file need not exist
      {Root + "/logs/", false},          // names a folder
      {Root + "/logs", false},           // names a folder
      {Root + "/missing/v.log", false},  // folder gone
      {Root + "/plain/v.log", false},    // "folder" is a file
      {RootFolder() + "v.log", true},    // the root folder
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(LogPathUsable(c.Path), c.Usable);
  }
}

using LogFolder = TempFolder;

TEST_F(LogFolder, MadeOneLevelAtATime) {
  // Neither state nor the folder below it exists yet, so making only the last level would fail.
  std::string log = Root + "/state/Vantorel/Vantorel.log";
  EnsureLogFolder(log);
  EXPECT_TRUE(fs::is_directory(Root + "/state"));
  EXPECT_TRUE(fs::is_directory(Root + "/state/Vantorel"));
  EXPECT_FALSE(fs::exists(log)) << "only the folder is made";
  EXPECT_TRUE(LogPathUsable(log));
}

TEST_F(LogFolder, SystemDelimitersAndAFailureIsIgnored) {
  // Made with the delimiters the system writes, whatever they are.
  const std::string log =
      Root + PathDelimiter() + "a" + PathDelimiter() + "b" + PathDelimiter() + "v.log";
  // Root has no delimiter at its end, so the path splits into levels a and b below it, with v.log
  // as the file.
  EnsureLogFolder(log);
  EXPECT_TRUE(fs::is_directory(Temp.Path() / "a" / "b"));
  EXPECT_TRUE(LogPathUsable(log));

  // No folder can be made below a regular file. EnsureLogFolder gives no sign of that, so a caller
  // learns the outcome only by asking LogPathUsable afterwards.
  std::ofstream(Root + "/file") << "x";
  EXPECT_NO_THROW(EnsureLogFolder(Root + "/file/sub/v.log"));
  EXPECT_FALSE(LogPathUsable(Root + "/file/sub/v.log"));
}

TEST(DefaultLog, IsTheProductLogInTheSystemsDefaultFolder) {
  testfixture::TTempDir program;
  // Takes the path of the program file, not of its folder, and sets the global ProgramDir that
  // DefaultLogFile depends on.
  SetProgramDir(program.String() + PathDelimiter() + "vantorel.exe");
  // The file name is appended directly, so DefaultLogFolder has to return its folder with the
  // delimiter at the end.
  const std::string expected = DefaultLogFolder(ProgramDir, "Vantorel") + "Vantorel.log";
  EXPECT_EQ(DefaultLogFile(), expected);
  EXPECT_TRUE(IsAbsolutePath(expected)) << expected;
  // ProgramDir outlives this test, so it is reset here; later tests in the same process would
  // otherwise see a folder that is already gone.
  ClearProgramDir();
}

using StartupCheck = TempFolder;

TEST_F(StartupCheck, UnusableLogFileIsReplacedAndStoredAtOnce) {
  // The cases share one temp folder, so this default folder is made in the first case and already
  // exists in the later ones.
  const std::string def = Root + "/state/Vantorel/Vantorel.log";
  struct {
    const char* Name;
    std::string Stored;
  } cases[] = {{"Empty", ""}, {"FolderGone", Root + "/gone/v.log"}, {"Relative", "v.log"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    testing::TMemoryRegistry registry;
    // 0 and 1 are the reverse of the defaults, so finding them again after the save proves that
    // the loaded values were stored, not the defaults.
    registry.Values(Key) = {
        {"busyalert", DWordValue(0)}, {"savelog", DWordValue(1)}, {"logfile", TextValue(c.Stored)}};
    bool busy = true, save = false;
    std::string log;
    LoadAndCheckSettings(registry, def, busy, save, log);
    EXPECT_EQ(log, def);
    EXPECT_TRUE(fs::is_directory(Root + "/state/Vantorel"));
    // The first open belongs to the load, which finds all values present and writes none. The
    // second belongs to the save, which stores all three although only LogFile changed.
    EXPECT_THAT(registry.Log, ElementsAre("open " + Key + " create", "open " + Key + " create",
                                          "set BusyAlert", "set SaveLog", "set LogFile"));
    EXPECT_EQ(registry.Get(Key, "LogFile")->Data, TextValue(def).Data);
    EXPECT_EQ(registry.Get(Key, "BusyAlert")->Data, DWordValue(0).Data);
    EXPECT_EQ(registry.Get(Key, "SaveLog")->Data, DWordValue(1).Data);
  }
}

TEST_F(StartupCheck, UsableLogFileIsLeftAlone) {
  testing::TMemoryRegistry registry;
  registry.Values(Key) = {{"busyalert", DWordValue(1)},
                          {"savelog", DWordValue(1)},
                          {"logfile", TextValue(Root + "/v.log")}};
  bool busy = false, save = false;
  std::string log;
  LoadAndCheckSettings(registry, Root + "/state/v.log", busy, save, log);
  EXPECT_EQ(log, Root + "/v.log");
  // With a usable path there is no second open: start-up saves only when it had to replace the log
  // file.
  EXPECT_THAT(registry.Log, ElementsAre("open " + Key + " create"));
  // The folder for the default log is made only when the default is needed, so a user with another
  // path gets no stray folder.
  EXPECT_FALSE(fs::exists(Root + "/state"));
}

TEST_F(StartupCheck, UnopenableKeyFallsBackQuietly) {
  testing::TMemoryRegistry registry;
  registry.OpenFails = true;
  bool busy = false, save = false;
  std::string log;
  const std::string def = Root + "/state/Vantorel/Vantorel.log";
  EXPECT_NO_THROW(LoadAndCheckSettings(registry, def, busy, save, log));
  EXPECT_FALSE(busy);
  EXPECT_FALSE(save);
  // The load leaves log empty, an empty path is not usable, and so the default takes its place for
  // this run. The switches stay as the caller set them.
  EXPECT_EQ(log, def);
  EXPECT_TRUE(registry.Keys.empty());
}

// Stored and FailingSets prepare the registry, and StoreProblems is text the store itself has
// waiting. Expected is the whole returned text, with both kinds of problem joined.
struct TStartupProblem {
  const char* Name;
  std::map<std::string, TRegValue> Stored;
  std::set<std::string> FailingSets;
  std::string StoreProblems;
  std::string Expected;
};

// Never raises; one text for one error box; and a file with a bad value is
// not saved over at start-up.
TEST_F(StartupCheck, ProblemsBecomeOneTextAndNothingIsSavedOverThem) {
  const std::string def = Root + "/state/Vantorel/Vantorel.log";
  // In the first case the empty LogFile alone would cause a save, but the bad BusyAlert holds it
  // back, so the new path lives in memory only. In the second the load is fine and the save fails;
  // its exception comes back as text. Where both kinds meet, a full stop and a line break are put
  // between them, load problems first; a single message is returned without an added stop.
  const TStartupProblem cases[] = {
      {"BadValueAndUnusableLogFile",
       {{"busyalert", TextValue("yes")}, {"savelog", DWordValue(1)}, {"logfile", TextValue("")}},
       {},
       "",
       "Invalid data type for 'BusyAlert'"},
      {"FailedStartUpSave",
       {{"busyalert", DWordValue(1)}, {"savelog", DWordValue(1)}, {"logfile", TextValue("")}},
       {"BusyAlert"},
       "",
       "Failed to set data for 'BusyAlert'"},
      {"StoreProblemOnly",
       {},
       {},
       "Settings file /c/V.reg: damaged.",
       "Settings file /c/V.reg: damaged."},
      {"BothKinds",
       {{"savelog", DWordValue(7)}, {"logfile", DWordValue(1)}},
       {},
       "Settings file /c/V.reg: odd.",
       "Invalid data type for 'LogFile'.\nSettings file /c/V.reg: odd."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    testing::TMemoryRegistry registry;
    // With nothing stored the registry is left untouched, so the store-problem case runs as a
    // first start that writes the defaults.
    if (!c.Stored.empty()) registry.Values(Key) = c.Stored;
    registry.FailingSets = c.FailingSets;
    registry.Problems = c.StoreProblems;
    bool busy = false, save = false;
    std::string log;
    std::string text;
    EXPECT_NO_THROW(text = LoadAndCheckSettings(registry, def, busy, save, log));
    EXPECT_EQ(text, c.Expected);
    // The default path is in use whichever problem occurred, so logging has a place to go even
    // when nothing could be saved.
    EXPECT_EQ(log, def);
    EXPECT_TRUE(registry.Problems.empty()) << "taken, so told only once";
    // Covers the failed save too: BusyAlert is written first, so its failure stops the save before
    // SaveLog or LogFile is changed.
    for (const auto& [name, value] : c.Stored) EXPECT_EQ(registry.Get(Key, name), value) << name;
  }
}

// --- Login entry -------------------------------------------------------------------

TEST(Autostart, CheckReflectsOnlyWhetherTheEntryExists) {
  // An entry that exists but cannot be reached, as in the third case, counts as not checked.
  struct {
    bool Opens;
    bool Present;
    bool Checked;
  } cases[] = {
      {true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "opens " << c.Opens << " present " << c.Present);
    testing::TFakeAutostart autostart;
    autostart.Opens = c.Opens;
    // The entry points to another copy of the program and still counts as checked, because the
    // path is not compared.
    if (c.Present) autostart.Entries["Vantorel"] = "/other/copy/vantorel";
    EXPECT_EQ(AutostartCheck(autostart, "Vantorel"), c.Checked);
    EXPECT_TRUE(autostart.Log.empty()) << "a check changes nothing";
  }
}

// Opens, Present and the two Fails flags set up the autostart place, and Checked is the state
// asked for. Log, Error and PresentAfter are what must come of it.
struct TUpdateCase {
  const char* Name;
  bool Opens, Present, Checked, WriteFails, RemoveFails;
  std::vector<std::string> Log;
  std::string Error;  // empty: no error
  bool PresentAfter;
};

class AutostartUpdateCase : public ::testing::TestWithParam<TUpdateCase> {};

TEST_P(AutostartUpdateCase, RemovesThenWritesWhenChecked) {
  const auto& c = GetParam();
  testing::TFakeAutostart autostart;
  autostart.Opens = c.Opens;
  autostart.WriteFails = c.WriteFails;
  autostart.RemoveFails = c.RemoveFails;
  if (c.Present) autostart.Entries["Vantorel"] = "/old/place/vantorel";
  // Stays empty unless an exception arrives, so the one comparison below covers both the cases
  // that must raise and those that must not.
  std::string error;
  try {
    AutostartUpdate(autostart, "Vantorel", c.Checked, "/new/place/vantorel");
  } catch (const ERegistryException& e) {
    error = e.what();
  }
  EXPECT_EQ(error, c.Error);
  EXPECT_EQ(autostart.Log, c.Log);
  EXPECT_EQ(autostart.Entries.count("Vantorel") > 0, c.PresentAfter);
  // The path is compared only after a successful turn-on. When a removal fails the entry is still
  // present, but it is the old one.
  if (c.PresentAfter && c.Checked && c.Error.empty()) {
    EXPECT_EQ(autostart.Entries["Vantorel"], "/new/place/vantorel");
  }
}

// A removal is tried only if an entry exists, so TurnOn logs just the write. Since the old entry
// goes first, a failed write leaves no entry at all rather than the old path. An unreachable place
// is an error when turning on, because the wish cannot be met, but not when turning off.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutostartUpdateCase,
    ::testing::Values(
        TUpdateCase{"TurnOn",
                    true,
                    false,
                    true,
                    false,
                    false,
                    {"write Vantorel /new/place/vantorel"},
                    "",
                    true},
        TUpdateCase{"RewrittenWithTheNewPath",
                    true,
                    true,
                    true,
                    false,
                    false,
                    {"remove Vantorel", "write Vantorel /new/place/vantorel"},
                    "",
                    true},
        TUpdateCase{"TurnOff", true, true, false, false, false, {"remove Vantorel"}, "", false},
        TUpdateCase{"TurnOffWhenAbsent", true, false, false, false, false, {}, "", false},
        TUpdateCase{"WriteFails",
                    true,
                    true,
                    true,
                    true,
                    false,
                    {"remove Vantorel", "write Vantorel /new/place/vantorel"},
                    "Failed to set data for 'Vantorel'",
                    false},
        TUpdateCase{"PlaceUnreachableTurnOn",
                    false,
                    false,
                    true,
                    false,
                    false,
                    {},
                    "Failed to set data for 'Vantorel'",
                    false},
        TUpdateCase{"PlaceUnreachableTurnOff", false, false, false, false, false, {}, "", false},
        TUpdateCase{"RemoveFailsTurningOff",
                    true,
                    true,
                    false,
                    false,
                    true,
                    {"remove Vantorel"},
                    "Failed to remove the login entry 'Vantorel'",
                    true}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vantorel
