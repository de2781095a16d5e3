/*
 * Drives one TMainForm through its whole life, with scripted fakes in place of the tray, the
 * timer, the registry and the message loop. A test usually stores settings, calls Make, then
 * FormCreate, and feeds loads through Tick or clicks through MenuItemClick. The host, tray, timer
 * and registry fakes append to one shared Journal, so the order of steps across them can be
 * compared as one list. Work the form posts waits in Host.Queue until a test calls RunQueue, which
 * separates what happens inside a handler from what happens after it. Log lines go to real files
 * in a temporary folder and are read back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "app/eventlog.h"
#include "app/mainform.h"
#include "app/settings.h"
#include "filebytes.h"
#include "mainform_fakes.h"
#include "support/codec.h"
#include "support/fixedtexts.h"
#include "tempdir.h"

namespace vantorel::testing {
namespace {

namespace fs = std::filesystem;

// The form has to build the same key from the same two parts: the tests seed and inspect the fake
// registry under this name, and the start-up journal must show it being opened.
std::string SettingsKey() {
  return DecodeText(SettingsKeyBase) + DecodeText(SettingsKeyName);
}

// Binary mode keeps carriage returns as they are on disk, so LogEvents handles them itself on any
// platform. A file that cannot be opened gives an empty text, which LogEvents turns into an empty
// list.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Event texts of the log, in order, without the date and time.
std::vector<std::string> LogEvents(const fs::path& path) {
  std::vector<std::string> events;
  std::stringstream lines(ReadFile(path));
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    // The count covers the physical lines, so the first three are dropped whatever they hold; a
    // change in the header's length has to be followed here.
    if (++number <= 3) continue;  // header
    // getline splits at the line feed only, so a CR LF ending would leave the carriage return on
    // the event text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The first double space ends the date and time. A line without one is kept whole, so an
    // unexpected line makes the comparison fail instead of vanishing.
    const auto gap = line.find("  ");
    events.push_back(gap == std::string::npos ? line : line.substr(gap + 2));
  }
  return events;
}

// Fixture that owns the form and all it talks to. The form holds plain pointers to the fakes, and
// its service callbacks capture the fixture, so both must outlive the form.
class MainFormTest : public ::testing::Test {
 protected:
  // The "state" folder is deliberately not created here, so tests can tell whether the form made
  // it.
  void SetUp() override { DefaultLog = (Dir / "state" / "Vantorel.log").string(); }
  // Destroys the form while the fakes it points to still exist, before the fixture's members go.
  void TearDown() override { Form.reset(); }

  // Builds the form but leaves FormCreate to the test, so flags on the fakes can still be set
  // before start-up reads them. The returned reference is valid until Form is reset or Make is
  // called again.
  TMainForm& Make(std::vector<std::string> arguments = {}) {
    TMainFormServices services;
    services.Sampler = &Sampler;
    services.Tone = &Tone;
    services.Registry = &Registry;
    services.Autostart = &Autostart;
    services.LogFiles = &LogFiles;
    services.CreateInstanceGuard =
        [this](const std::string& name) -> std::unique_ptr<IInstanceGuard> {
      // Noted before the outcome is decided, so a failed attempt appears in the journal like a
      // successful one.
      Journal.push_back("guard " + name);
      // The flags are read when the guard is requested, not in Make. A non-empty error wins over
      // GuardFails, and both win over GuardExists.
      if (!GuardError.empty()) throw EInstanceGuardError(GuardError);
      if (GuardFails) return nullptr;
      return std::make_unique<TFakeGuard>(GuardExists, &GuardReleased);
    };
    services.Now = [] { return std::chrono::system_clock::now(); };
    // Reads the member at each call, so a test may point DefaultLog elsewhere before start-up.
    services.DefaultLogFile = [this] { return DefaultLog; };
    services.ExecutablePath = "/opt/vantorel/bin/vantorel";
    services.Arguments = std::move(arguments);
    Form = std::make_unique<TMainForm>(std::move(services), TMainFormView{&Host, &Tray, &Timer});
    return *Form;
  }

  // Stored settings with logging on, so every log line can be checked.
  void StoreSettings(bool busyAlert, bool saveLog) {
    auto& values = Registry.Values(SettingsKey());
    values["BusyAlert"] = DWordValue(busyAlert);
    values["SaveLog"] = DWordValue(saveLog);
    // The folder of this path exists, so the start-up check keeps the path and writes nothing
    // back.
    values["LogFile"] = TextValue((Dir / "events.log").string());
  }
  fs::path LogPath() const { return Dir / "events.log"; }

  // Runs one tick with the same loads on every processor but the total.
  void Tick(double load, int processors = 2) {
    // The script entry is one load per processor followed by the total. With two processors and a
    // load of 0.5 it is {0.5, 0.5, 0.0}.
    std::vector<double> loads(static_cast<size_t>(processors), load);
    loads.push_back(0.0);
    Sampler.Script.push_back(loads);
    // Calls the handler directly, so hundreds of ticks take no real time and an exception from the
    // tick reaches the test. Form must have been made before.
    Form->CpuTimerTimer();
  }

  // Temp comes before Dir, which is initialised from it. Members are initialised in the order they
  // are declared.
  testfixture::TTempDir Temp;
  const fs::path Dir = Temp.Path();
  std::string DefaultLog;
  // Must stay above the fakes that are constructed with a reference to it.
  TJournal Journal;
  TFakeHost Host{Journal};
  TFakeTray Tray{Journal};
  TFakeTimer Timer{Journal};
  TScriptedSampler Sampler;
  TFakeTone Tone;
  TMemoryRegistry Registry{Journal};
  TFakeAutostart Autostart;
  TStdioLogFiles LogFiles;
  bool GuardExists = false;
  bool GuardFails = false;
  std::string GuardError;
  bool GuardReleased = false;
  // Declared last, so it would be destroyed first even without TearDown.
  std::unique_ptr<TMainForm> Form;
};

// The guard is taken before the tray icon appears and before the settings key is opened, which is
// what lets a second copy leave without a trace.
TEST_F(MainFormTest, StartUpRunsItsStepsInOrder) {
  StoreSettings(true, true);
  auto& form = Make();
  form.FormCreate();

  const std::string key = SettingsKey();
  // The whole journal is compared, so an extra step fails as well as a missing or misplaced one.
  // All three values are stored, hence no "set" entry.
  const TJournal expected = {
      "hint settings 16051937 10000 100",
      "guard " + DecodeText(InstanceMutexName),
      "tray show",
      "hook",
      "open " + key + " create",
      "tray hint Vantorel (active)",
      "timer on",
  };
  EXPECT_EQ(Journal, expected);
  ASSERT_NE(form.CpuList, nullptr);
  EXPECT_TRUE(form.CpuList->empty());
  EXPECT_EQ(form.BusyCount, 0);
  EXPECT_FALSE(form.CloseFlag);
  EXPECT_FALSE(form.Closing);
  EXPECT_TRUE(form.BusysoundalertBt.Checked);
  EXPECT_TRUE(form.SavelogfileBt.Checked);
  // The opening line is the last step, after the timer started.
  EXPECT_EQ(LogEvents(LogPath()), std::vector<std::string>{"Open by user"});
}

TEST_F(MainFormTest, FirstStartWritesDefaultsAndStartsMonitoring) {
  auto& form = Make();
  form.FormCreate();
  auto& values = Registry.Values(SettingsKey());
  // Uses count first, because operator[] on a map would create the missing entry and hide its
  // absence.
  ASSERT_EQ(values.count("BusyAlert"), 1u);
  EXPECT_EQ(values["BusyAlert"].Data, DWordValue(1).Data);
  EXPECT_EQ(values["SaveLog"].Data, DWordValue(0).Data);
  // The default path's folder is missing, so the check replaces it (with the
  // same default) and stores all three values.
  EXPECT_EQ(values["LogFile"].Data, TextValue(DefaultLog).Data);
  // The folder is created although logging is off, so switching it on later finds a usable path.
  EXPECT_TRUE(fs::is_directory(fs::path(DefaultLog).parent_path()));
  EXPECT_TRUE(form.BusysoundalertBt.Checked);
  EXPECT_FALSE(form.SavelogfileBt.Checked);
  EXPECT_TRUE(Timer.On);
  EXPECT_FALSE(fs::exists(DefaultLog));  // logging is off: no opening line
}

// A key that cannot be opened differs from an empty one: the alert ends up off here, while a first
// start with an empty key turns it on. FormCreate must not throw in this case.
TEST_F(MainFormTest, UnopenableSettingsKeyStillCompletesStartUp) {
  Registry.OpenFails = true;
  auto& form = Make();
  form.FormCreate();
  EXPECT_FALSE(form.BusysoundalertBt.Checked);
  EXPECT_FALSE(form.SavelogfileBt.Checked);
  EXPECT_EQ(form.LogFile, DefaultLog);
  EXPECT_TRUE(Timer.On);
  EXPECT_NE(form.CpuList, nullptr);
}

// One set of stored values with at least one fault, and the state start-up must still reach.
struct TSettingsFault {
  const char* Name;
  std::map<std::string, TRegValue> Stored;
  // Makes the fake registry refuse writes, which matters only when a value is missing and its
  // default would be stored.
  bool FailWrites;
  std::string Message;  // the one error box
  bool Busy, Save;      // the defaults stand in for what failed
};

class SettingsFaultTest : public MainFormTest,
                          public ::testing::WithParamInterface<TSettingsFault> {};

// A bad setting is told once, after a start-up that went all the way: the
// gauge runs, and the stored values are left as they were.
TEST_P(SettingsFaultTest, IsToldOnceAndTheGaugeRuns) {
  const auto& c = GetParam();
  Registry.Values(SettingsKey()) = c.Stored;
  Registry.FailWrites = c.FailWrites;
  auto& form = Make();
  int raised = 0;
  // A catch block is used instead of EXPECT_THROW because the message is compared, and the form is
  // examined afterwards: the error has to leave FormCreate only once the form is fully set up.
  try {
    form.FormCreate();
  } catch (const std::exception& error) {
    ++raised;
    EXPECT_EQ(std::string(error.what()), c.Message);
  }
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(form.BusysoundalertBt.Checked, c.Busy);
  EXPECT_EQ(form.SavelogfileBt.Checked, c.Save);
  EXPECT_TRUE(Timer.On);
  ASSERT_NE(form.CpuList, nullptr);
  EXPECT_EQ(Tray.Hint, "Vantorel (active)");
  // A full load gives level 16 x 1.0 = 16, which shows that the timer handler works after the
  // error.
  Tick(1.0);
  EXPECT_EQ(Sampler.Samples, 1);
  EXPECT_EQ(Tray.Index, 16);
  EXPECT_EQ(Registry.Values(SettingsKey()), c.Stored) << "nothing written over";
  // Comparing the values alone would miss a write that stored the same data again. The rfind call
  // with position 0 tests for a prefix.
  EXPECT_TRUE(std::none_of(Journal.begin(), Journal.end(),
                           [](const std::string& line) { return line.rfind("set ", 0) == 0; }));
}

// Two kinds of fault give two wordings. A value of another type is "Invalid data type", while
// "Failed to get data" is a DWord holding five bytes instead of four: right type, wrong size.
// Several problems are joined by a full stop and a line break, in the order BusyAlert, SaveLog,
// LogFile.
INSTANTIATE_TEST_SUITE_P(
    Faults, SettingsFaultTest,
    ::testing::Values(
        TSettingsFault{"BusyAlertAsText",
                       {{"BusyAlert", TextValue("yes")},
                        {"SaveLog", DWordValue(0)},
                        {"LogFile", TextValue("/nowhere/v.log")}},
                       false,
                       "Invalid data type for 'BusyAlert'",
                       true,
                       false},
        TSettingsFault{"TwoBadValues",
                       {{"BusyAlert", DWordValue(0)},
                        {"SaveLog", {TRegDataType::DWord, {1, 0, 0, 0, 0}}},
                        {"LogFile", DWordValue(3)}},
                       false,
                       "Failed to get data for 'SaveLog'.\nInvalid data type for 'LogFile'",
                       false,
                       false},
        // Only the first failed write is told; the other missing values take
        // their defaults without trying again.
        TSettingsFault{"UnwritableWithValuesMissing",
                       {},
                       true,
                       "Failed to set data for 'BusyAlert'",
                       true,
                       false},
        TSettingsFault{"BadValueAndOneMissing",
                       {{"SaveLog", TextValue("on")}, {"LogFile", TextValue("")}},
                       true,
                       "Failed to set data for 'BusyAlert'.\nInvalid data type for 'SaveLog'",
                       true,
                       false}),
    [](const auto& info) { return std::string(info.param.Name); });

// The start-up runs the settings steps that the settings tests prove: same
// reads and writes, same outcome.
TEST_F(MainFormTest, StartUpSettingsStepsAreTheTestedOnes) {
  // Nothing stored, everything stored with an empty log path, and one value of the wrong type with
  // the other two missing.
  const std::map<std::string, TRegValue> cases[] = {
      {},
      {{"BusyAlert", DWordValue(0)}, {"SaveLog", DWordValue(1)}, {"LogFile", TextValue("")}},
      {{"BusyAlert", TextValue("x")}},
  };
  for (const auto& stored : cases) {
    // The sizes 0, 3 and 1 differ, so the number alone tells which case failed.
    SCOPED_TRACE(stored.size());
    TJournal journal;
    TMemoryRegistry registry{journal};
    registry.Values(SettingsKey()) = stored;
    // The run below may create this folder, and the settings check acts on whether it exists.
    // Without the removal a later case would start from the leftovers of an earlier one.
    fs::remove_all(Dir / "state");
    bool busy = false, save = false;
    std::string log;
    // The reference run: the settings function works on its own registry and journal, and the
    // form's start-up is then held against its results.
    const std::string problem = LoadAndCheckSettings(registry, DefaultLog, busy, save, log);

    fs::remove_all(Dir / "state");  // as the first run found it
    Journal.clear();
    // Drops all keys, not just the settings key, because the complete key sets of both registries
    // are compared at the end.
    Registry.Keys.clear();
    Registry.Values(SettingsKey()) = stored;
    // Make builds the new form before the assignment would destroy the old one, so without this
    // reset two forms would share the fakes for a moment.
    Form.reset();
    auto& form = Make();
    std::string raised;
    try {
      form.FormCreate();
    } catch (const std::exception& error) {
      // Stays empty when nothing is thrown, which matches the empty problem text of a run without
      // faults.
      raised = error.what();
    }
    EXPECT_EQ(raised, problem);
    EXPECT_EQ(form.BusysoundalertBt.Checked, busy);
    EXPECT_EQ(form.SavelogfileBt.Checked, save);
    EXPECT_EQ(form.LogFile, log);
    EXPECT_EQ(Registry.Keys, registry.Keys);
    TJournal settingsSteps;
    // The form's journal also holds guard, tray and timer steps, so only the settings steps are
    // picked out. The reference journal is not filtered, so a settings step of a new kind would
    // need its prefix added here.
    std::copy_if(Journal.begin(), Journal.end(), std::back_inserter(settingsSteps),
                 [](const std::string& line) {
                   return line.rfind("open Software", 0) == 0 || line.rfind("set ", 0) == 0;
                 });
    EXPECT_EQ(settingsSteps, journal);
  }
}

// One way in which the guard keeps this copy from running, with the message and exit code that
// must follow.
struct TDuplicateCase {
  const char* Name;
  bool GuardExists;
  std::string GuardError;  // raised by the guard's creation when not empty
  // The factory returns a null pointer without raising an error.
  bool GuardNull;
  std::string Message;
  // 0 when another copy runs, as that is an ordinary end; 1 when the guard itself could not be
  // made.
  int ExitCode;
};

class DuplicateTest : public MainFormTest, public ::testing::WithParamInterface<TDuplicateCase> {};

// FormCreate has to stop right after the guard: the box is shown, a close is posted, and the
// history list is still null.
TEST_P(DuplicateTest, SaysSoOnceThenClosesWithoutTouchingAnything) {
  const TDuplicateCase& c = GetParam();
  GuardExists = c.GuardExists;
  GuardError = c.GuardError;
  GuardFails = c.GuardNull;
  // Logging is stored as on, so the missing log file at the end proves that nothing was written
  // and not merely that logging was off.
  StoreSettings(true, true);
  auto& form = Make();
  form.FormCreate();

  EXPECT_EQ(Host.Messages, std::vector<std::string>{c.Message});
  // No tray icon ever: the box is all the user sees of this copy.
  const TJournal expected = {
      "hint settings 16051937 10000 100",
      "guard " + DecodeText(InstanceMutexName),
      "message " + c.Message,
      "post 1025",
  };
  EXPECT_EQ(Journal, expected);
  EXPECT_FALSE(Tray.Shown);
  EXPECT_TRUE(form.CloseFlag);
  EXPECT_EQ(form.CpuList, nullptr);

  // The program ends only when the posted request is handled, so the exit code can be read only
  // after this call.
  Host.RunQueue(form);
  EXPECT_TRUE(Host.Terminated);
  EXPECT_EQ(Host.ExitCode, c.ExitCode);
  EXPECT_FALSE(fs::exists(LogPath()));  // a duplicate writes nothing
  // No entry starting with "open" means that the settings key was not even read.
  EXPECT_EQ(std::count_if(Journal.begin(), Journal.end(),
                          [](const std::string& line) { return line.rfind("open", 0) == 0; }),
            0);
}

// A guard error is wrapped as "Vantorel cannot start. " plus the error text plus a full stop, so
// the error text itself carries no final stop.
INSTANTIATE_TEST_SUITE_P(
    Guards, DuplicateTest,
    ::testing::Values(
        TDuplicateCase{"AnotherCopyRuns", true, "", false, "Vantorel already running.", 0},
        TDuplicateCase{"GuardCannotBeCreated", false,
                       "Cannot use the lock file '/run/user/1000/x.lock': it is a folder", false,
                       "Vantorel cannot start. Cannot use the lock file "
                       "'/run/user/1000/x.lock': it is a folder.",
                       1},
        TDuplicateCase{"GuardFactoryGivesNothing", false, "", true,
                       "Vantorel cannot start. The single-instance guard could not be created.",
                       1}),
    [](const auto& info) { return std::string(info.param.Name); });

// The counterpart of the duplicate cases: a normal start that ends by Exit must not return their
// status 1.
TEST_F(MainFormTest, FirstCopyEndsWithStatusZero) {
  auto& form = Make();
  form.FormCreate();
  EXPECT_TRUE(Tray.Shown);
  form.ExitBtClick();
  Host.RunQueue(form);
  EXPECT_TRUE(Host.Terminated);
  EXPECT_EQ(Host.ExitCode, 0);
}

// Releasing the guard on Close would let a second copy start while this one is still shutting
// down. FormDestroy is the step that gives it up, together with the history list.
TEST_F(MainFormTest, GuardIsHeldUntilTheWindowIsDestroyed) {
  auto& form = Make();
  form.FormCreate();
  form.Close();
  EXPECT_FALSE(GuardReleased);
  form.FormDestroy();
  EXPECT_TRUE(GuardReleased);
  EXPECT_EQ(form.CpuList, nullptr);
}

// Command-line arguments without the program name, and the opening line they must lead to.
struct TOpenCase {
  std::vector<std::string> Arguments;
  const char* Expected;
};

class OpeningLineTest : public MainFormTest, public ::testing::WithParamInterface<TOpenCase> {};

// Logging has to be on, since the opening line is the only visible result of the argument.
TEST_P(OpeningLineTest, FirstArgumentSelectsTheOpeningLine) {
  StoreSettings(false, true);
  Make(GetParam().Arguments).FormCreate();
  EXPECT_EQ(LogEvents(LogPath()), std::vector<std::string>{GetParam().Expected});
}

// The match ignores letter case, needs the whole argument and looks at the first position only:
// "/AutoRun" counts, while "/autorunx" and an "/autorun" in second place do not.
INSTANTIATE_TEST_SUITE_P(Arguments, OpeningLineTest,
                         ::testing::Values(TOpenCase{{"/autorun"}, "Open"},
                                           TOpenCase{{"/AutoRun"}, "Open"},
                                           TOpenCase{{"/AUTORUN", "x"}, "Open"},
                                           TOpenCase{{}, "Open by user"},
                                           TOpenCase{{"x", "/autorun"}, "Open by user"},
                                           TOpenCase{{"/autorunx"}, "Open by user"}));

// The click sets CloseFlag, and that flag makes the closing line "Closed by user" instead of plain
// "Closed".
TEST_F(MainFormTest, ExitLogsClosedByUserOnce) {
  StoreSettings(false, true);
  auto& form = Make();
  form.FormCreate();
  form.MenuItemClick(form.ExitBt);
  EXPECT_TRUE(form.CloseFlag);
  EXPECT_FALSE(Host.Terminated);  // the close waits for the message loop
  Host.RunQueue(form);
  EXPECT_TRUE(Host.Terminated);
  EXPECT_FALSE(Timer.On);
  // A further close after the end must not add a second closing line.
  form.Close();
  EXPECT_EQ(LogEvents(LogPath()), (std::vector<std::string>{"Open by user", "Closed by user"}));
}

TEST_F(MainFormTest, OutsideCloseLogsClosedOnceHoweverManyQueries) {
  StoreSettings(false, true);
  auto& form = Make();
  form.FormCreate();
  form.Close();
  form.Close();
  // Starts as false, so the check below proves that the handler itself set it.
  bool canClose = false;
  form.FormCloseQuery(canClose);
  EXPECT_TRUE(canClose);
  EXPECT_EQ(LogEvents(LogPath()), (std::vector<std::string>{"Open by user", "Closed"}));
}

// The two ways to close, which differ in where a closing line that could not be written is
// reported.
struct TFailedCloseCase {
  const char* Name;
  bool ByExit;
  const char* Channel;  // where the one report goes
};

class FailedClosingLineTest : public MainFormTest,
                              public ::testing::WithParamInterface<TFailedCloseCase> {};

// A log that cannot be written must not keep the program from ending. A user who clicked Exit gets
// a box; a close from outside reports to stderr.
TEST_P(FailedClosingLineTest, IsReportedOnceAndTheProgramEndsAnyway) {
  StoreSettings(false, true);
  auto& form = Make();
  form.FormCreate();
  // Changed after start-up, so the opening line succeeds and only the closing line meets the
  // missing folder.
  form.LogFile = (Dir / "gone" / "events.log").string();
  if (GetParam().ByExit) {
    form.MenuItemClick(form.ExitBt);
    Host.RunQueue(form);
  } else {
    form.Close();
  }
  EXPECT_TRUE(Host.Terminated);
  EXPECT_FALSE(Timer.On);
  ASSERT_EQ(Host.Errors.size(), 1u);
  // The fake host stores the channel name, a space and the text, so the prefix tells where the
  // report went.
  EXPECT_EQ(Host.Errors[0].rfind(std::string(GetParam().Channel) + " ", 0), 0u) << Host.Errors[0];
  EXPECT_NE(Host.Errors[0].find("events.log"), std::string::npos) << Host.Errors[0];
  // The report comes before the end, while its box can still be seen.
  const auto report = std::find_if(Journal.begin(), Journal.end(), [](const std::string& entry) {
    return entry.rfind("error box ", 0) == 0 || entry.rfind("stderr ", 0) == 0;
  });
  // Compares positions in the journal. If no report were found, the left side would be the end
  // iterator and the check would fail.
  EXPECT_LT(report, std::find(Journal.begin(), Journal.end(), "terminate"));
  // Later queries, as the session end or a second signal bring, say nothing more.
  form.Close();
  EXPECT_TRUE(form.CloseQuery());
  EXPECT_EQ(Host.Errors.size(), 1u);
  // The log writer must not create a missing folder by itself.
  EXPECT_FALSE(fs::exists(Dir / "gone"));
}

INSTANTIATE_TEST_SUITE_P(Closes, FailedClosingLineTest,
                         ::testing::Values(TFailedCloseCase{"Exit", true, "box"},
                                           TFailedCloseCase{"FromOutside", false, "stderr"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The query alone stops the timer and writes the line, since the session may end right after it.
// Close then ends the program and has to remember that the line is already written.
TEST_F(MainFormTest, SessionCloseQueryLogsButLeavesTheProgramRunning) {
  StoreSettings(false, true);
  auto& form = Make();
  form.FormCreate();
  EXPECT_TRUE(form.CloseQuery());
  EXPECT_FALSE(Host.Terminated);
  EXPECT_FALSE(Timer.On);
  EXPECT_EQ(LogEvents(LogPath()), (std::vector<std::string>{"Open by user", "Closed"}));
  form.Close();  // the quit that ends the session
  EXPECT_TRUE(Host.Terminated);
  EXPECT_EQ(LogEvents(LogPath()), (std::vector<std::string>{"Open by user", "Closed"}));
}

// Both values must match: 260 with 115 is swallowed, and changing either one lets the message
// through. FormCreate is not needed for this.
TEST_F(MainFormTest, AltF4IsSwallowedAndNothingElse) {
  auto& form = Make();
  // Casts plain numbers, so values that TWindowMessage may not name can be passed too.
  const auto message = [](unsigned number) { return static_cast<TWindowMessage>(number); };
  EXPECT_TRUE(form.AppMessage(message(260), 115));
  EXPECT_FALSE(form.AppMessage(message(260), 116));
  EXPECT_FALSE(form.AppMessage(message(261), 115));
  EXPECT_FALSE(form.AppMessage(message(0x0100) /* plain key-down */, 115));
}

// Every handler reaches the view; a missing part is refused at once rather
// than found by the first click.
TEST(MainFormViewTest, EveryPartOfTheViewIsNeeded) {
  TJournal journal;
  TFakeHost host(journal);
  TFakeTray tray(journal);
  TFakeTimer timer(journal);
  // The services are empty here and in the cases below, so a throw there can only come from the
  // missing view part.
  EXPECT_NO_THROW({ TMainForm form(TMainFormServices{}, TMainFormView{&host, &tray, &timer}); });
  const struct {
    const char* Missing;
    TMainFormView View;
  } cases[] = {
      {"host", {nullptr, &tray, &timer}},
      {"tray icon", {&host, nullptr, &timer}},
      {"timer", {&host, &tray, nullptr}},
  };
  for (const auto& c : cases)
    EXPECT_THROW({ TMainForm form(TMainFormServices{}, c.View); }, std::invalid_argument)
        << c.Missing;
}

// The level comes from the highest single load. The mean of the three, about 0.283, would give 5,
// and reading the total would give 16.
TEST_F(MainFormTest, TickReadsEveryInstanceButTheTotal) {
  auto& form = Make();
  form.FormCreate();
  Sampler.Script.push_back({0.1, 0.5, 0.25, 1.0});
  form.CpuTimerTimer();
  EXPECT_EQ(Sampler.Reads, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(Tray.Index, 8);  // 16 x 0.5; the total's 1.0 is never read
}

// An empty list and a list with only the total both leave no processor to read. A count of minus
// one must not lead to a read, and such a tick still adds a 0 to the history.
TEST_F(MainFormTest, TickWithoutProcessorsReadsNothing) {
  auto& form = Make();
  form.FormCreate();
  for (std::vector<double> loads : {std::vector<double>{}, std::vector<double>{1.0}}) {
    Sampler.Script.push_back(loads);
    form.CpuTimerTimer();
  }
  EXPECT_TRUE(Sampler.Reads.empty());
  EXPECT_EQ(*form.CpuList, (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(Tray.ImageChanges, 0);
}

// The tray shows image 0 from the start, so the first ticks at level 0 change nothing either.
TEST_F(MainFormTest, TrayImageIsTouchedOnlyWhenTheLevelChanges) {
  auto& form = Make();
  form.FormCreate();
  for (double load : {0.0, 0.0, 0.5, 0.5, 0.5}) Tick(load);
  // 0 is already shown; then 8 once; the held 8 does not touch the tray again.
  EXPECT_EQ(Tray.ImageChanges, 1);
  EXPECT_EQ(Tray.Index, 8);
  Tick(-0.3);  // a negative load counts as level 0
  EXPECT_EQ(form.CpuList->front(), 0);
}

// The paused image comes right after the levels 0 to 16, so a level of 17 lands on it.
TEST_F(MainFormTest, LoadAboveFullShowsThePausedImage) {
  auto& form = Make();
  form.FormCreate();
  // No settings are stored, so the alert is on by default and the counter moves; at 0 a decrease
  // could not be seen.
  form.BusyCount = 10;
  Tick(1.05);  // 16.8 rounds to 17
  EXPECT_EQ(Tray.Index, PausedImageIndex);
  EXPECT_EQ(form.BusyCount, 9);  // 17 is not the busy level
}

TEST_F(MainFormTest, SamplerErrorLeavesHistoryImageAndCounterAlone) {
  auto& form = Make();
  form.FormCreate();
  Tick(0.5);
  form.BusyCount = 7;
  // Copies the contents, because the form goes on using the same list object.
  const auto history = *form.CpuList;
  // From here on the fake sampler raises this text, so the tick must fail before it changes any
  // state. With the alert on, a completed tick would have moved the counter away from 7.
  Sampler.Error = "Unable to locate the \"Processor\" performance object";
  EXPECT_THROW(form.CpuTimerTimer(), std::runtime_error);
  EXPECT_EQ(*form.CpuList, history);
  EXPECT_EQ(Tray.Index, 8);
  EXPECT_EQ(form.BusyCount, 7);
  EXPECT_TRUE(Timer.On);  // the next tick tries again
}

// Each busy tick adds one, so 600 ticks bring the counter to 600. Tick 601 finds 600, raises the
// alert, falls back to 500 and then adds its own one: 501. After tick 700 it is 600 again, so the
// next alert comes on tick 701, then 801.
TEST_F(MainFormTest, BusyAlertFiresOnTicks601And701AndSoundsAfterTheTick) {
  StoreSettings(true, true);
  auto& form = Make();
  form.FormCreate();
  std::vector<int> alerts;
  for (int tick = 1; tick <= 801; ++tick) {
    // The tick only posts the alert, so a longer queue is the sign that one was raised.
    const size_t before = Host.Queue.size();
    Tick(1.0);
    if (Host.Queue.size() > before) alerts.push_back(tick);
    EXPECT_TRUE(Tone.Calls.empty());  // nothing sounds inside the tick
    // Run after every tick, so the tones of one alert are played before the next tick is checked.
    Host.RunQueue(form);
    if (!Tone.Calls.empty()) {
      const std::vector<std::string> tones = {"beep 2300 250", "sleep 50", "beep 2300 250",
                                              "sleep 50", "beep 2300 250"};
      EXPECT_EQ(Tone.Calls, tones);
      // Cleared so that the emptiness check in the next round speaks about that tick alone.
      Tone.Calls.clear();
    }
  }
  EXPECT_EQ(alerts, (std::vector<int>{601, 701, 801}));
  EXPECT_EQ(form.BusyCount, 501);
  const auto events = LogEvents(LogPath());
  EXPECT_EQ(std::count(events.begin(), events.end(), "Busy alert!"), 3);
}

// A tick below the busy level takes one off instead of resetting. After tick 590 the counter is
// 590, the five idle ticks bring it to 585, fifteen busy ones to 600 at tick 610, and tick 611
// raises the alert.
TEST_F(MainFormTest, DipInsideBusyStretchDelaysTheAlert) {
  StoreSettings(true, false);
  auto& form = Make();
  form.FormCreate();
  int alertTick = 0;
  for (int tick = 1; tick <= 620 && !alertTick; ++tick) {
    Tick(tick > 590 && tick <= 595 ? 0.0 : 1.0);
    if (!Host.Queue.empty()) alertTick = tick;
  }
  EXPECT_EQ(alertTick, 611);
}

// 700 busy ticks would be enough for an alert, and 42 is neither the start value nor a reset
// value, so any movement would show.
TEST_F(MainFormTest, BusyCounterDoesNotMoveWithTheAlertOff) {
  StoreSettings(false, false);
  auto& form = Make();
  form.FormCreate();
  form.BusyCount = 42;
  for (int tick = 0; tick < 700; ++tick) Tick(1.0);
  EXPECT_EQ(form.BusyCount, 42);
  EXPECT_TRUE(Host.Queue.empty());
}

// Shows the order inside the tick: the sound is posted and the counter set back to 500 before the
// line is written, and the increment to 501 comes after it. An error from the log therefore costs
// the increment but not the sound.
TEST_F(MainFormTest, FailedAlertLineStillSoundsButSkipsTheIncrement) {
  StoreSettings(true, true);
  auto& form = Make();
  form.FormCreate();
  form.BusyCount = 600;
  form.LogFile = (Dir / "gone" / "events.log").string();
  EXPECT_ANY_THROW(Tick(1.0));
  EXPECT_EQ(form.BusyCount, 500);
  ASSERT_EQ(Host.Queue.size(), 1u);
  Host.RunQueue(form);
  // Three beeps and the two pauses between them.
  EXPECT_EQ(Tone.Calls.size(), 5u);
}

// The tone service drops an alert that comes while another still plays;
// the tick's own work does not depend on it.
TEST_F(MainFormTest, AlertDroppedByABusyToneLeavesTheTickAlone) {
  StoreSettings(true, true);
  auto& form = Make();
  form.FormCreate();
  // The fake then counts the alert in Alerts but records no tones in Calls.
  Tone.Busy = true;
  form.BusyCount = 600;
  Tick(1.0);
  // 600 falls back to 500 and gains one, exactly as for an alert that is heard.
  EXPECT_EQ(form.BusyCount, 501);
  EXPECT_NO_THROW(Host.RunQueue(form));
  EXPECT_EQ(Tone.Alerts, 1);
  EXPECT_TRUE(Tone.Calls.empty());
  const auto events = LogEvents(LogPath());
  EXPECT_EQ(std::count(events.begin(), events.end(), "Busy alert!"), 1);
}

// A device that cannot play is told once in the run, after the tick that
// raised the alert (never inside it), with the service's reason.
TEST_F(MainFormTest, UnheardAlertIsToldOnceWithItsReason) {
  StoreSettings(true, false);
  auto& form = Make();
  form.FormCreate();
  // Brings the counter to 100 without an alert, so the form has no reason yet to ask the tone
  // service about a failure.
  for (int tick = 0; tick < 100; ++tick) Tick(1.0);
  EXPECT_EQ(Tone.FailureQueries, 0) << "no alert yet, nothing to ask";
  std::vector<int> noticeTicks;
  // Together with the 100 ticks before, alerts fall on ticks 501, 601, 701, 801 and 901 of this
  // loop, which is why at least five are expected.
  for (int tick = 1; tick <= 1000; ++tick) {
    const size_t before = Host.Notices.size();
    Tick(1.0);
    EXPECT_EQ(Host.Notices.size(), before) << "nothing is shown inside the tick";
    Host.RunQueue(form);
    // Each alert fails on the device.
    if (!Tone.Calls.empty()) {
      Tone.Calls.clear();
      // Set only after the first alert has run, so the form cannot learn of the failure while
      // handling that alert; the notice has to come from a later one of these rounds.
      Tone.Failure = "no sound device can be opened (No such file or directory)";
    }
    if (Host.Notices.size() > before) noticeTicks.push_back(tick);
  }
  EXPECT_GE(Tone.Alerts, 5);
  EXPECT_EQ(noticeTicks.size(), 1u);
  ASSERT_EQ(Host.Notices.size(), 1u);
  EXPECT_EQ(Host.Notices[0],
            "The busy alert cannot be heard: no sound device can be opened (No such file or "
            "directory). The gauge goes on without the tones; they sound again once a sound "
            "device works.");
  // The failure goes out as a notice, not as an error, because the gauge itself keeps working.
  EXPECT_TRUE(Host.Errors.empty());
}

// Pausing and continuing must change the timer, the menu item, the hint and the counter together.
// Both directions reset the counter, so busy time from before a pause does not count towards an
// alert.
TEST_F(MainFormTest, PauseAndContinueFollowThePresentationTable) {
  auto& form = Make();
  form.FormCreate();
  Tick(0.5);
  form.BusyCount = 33;
  form.MenuItemClick(form.PausemonitoringBt);
  EXPECT_FALSE(Timer.On);
  EXPECT_EQ(form.PausemonitoringBt.Caption, "Continue monitoring");
  EXPECT_EQ(form.PausemonitoringBt.ImageIndex, 1);
  EXPECT_TRUE(form.PausemonitoringBt.Default);
  EXPECT_EQ(Tray.Hint, "Vantorel (paused)\r\nClick to reactivate...");
  EXPECT_EQ(Tray.Index, PausedImageIndex);
  EXPECT_EQ(form.BusyCount, 0);
  EXPECT_EQ(form.CpuList->size(), 1u);  // pausing keeps the history

  // Given a value again, so the reset by continuing is seen apart from the one by pausing.
  form.BusyCount = 12;
  form.MenuItemClick(form.PausemonitoringBt);
  EXPECT_TRUE(Timer.On);
  EXPECT_EQ(form.PausemonitoringBt.Caption, "Pause monitoring");
  EXPECT_EQ(form.PausemonitoringBt.ImageIndex, 0);
  EXPECT_FALSE(form.PausemonitoringBt.Default);
  EXPECT_EQ(Tray.Hint, "Vantorel (active)");
  EXPECT_EQ(Tray.Index, PausedImageIndex);  // until the next tick
  EXPECT_EQ(form.BusyCount, 0);
  // Even an idle tick must replace the paused image.
  Tick(0.0);
  EXPECT_NE(Tray.Index, PausedImageIndex);
}

// The first click comes while monitoring runs and must not pause it; only the second, after a
// pause, has an effect.
TEST_F(MainFormTest, TrayClickContinuesOnlyWhilePaused) {
  auto& form = Make();
  form.FormCreate();
  form.TrayIconClick();
  EXPECT_TRUE(Timer.On);
  EXPECT_EQ(form.PausemonitoringBt.Caption, "Pause monitoring");
  form.MenuItemClick(form.PausemonitoringBt);
  form.TrayIconClick();
  EXPECT_TRUE(Timer.On);
  EXPECT_EQ(form.PausemonitoringBt.Caption, "Pause monitoring");
}

// A close query stops the timer but leaves the menu as it was. The tray click therefore has to go
// by the timer, not by the caption, or monitoring could not be restarted this way.
TEST_F(MainFormTest, ClickAfterACancelledCloseRestartsMonitoringWithoutAnotherLine) {
  StoreSettings(false, true);
  auto& form = Make();
  form.FormCreate();
  bool canClose = true;
  form.FormCloseQuery(canClose);  // e.g. a log-off that another program cancelled
  EXPECT_FALSE(Timer.On);
  EXPECT_EQ(form.PausemonitoringBt.Caption, "Pause monitoring");  // menu unchanged
  form.TrayIconClick();
  EXPECT_TRUE(Timer.On);
  // The closing line was written by the query, and restarting the timer does not make it due
  // again.
  form.Close();
  EXPECT_EQ(LogEvents(LogPath()), (std::vector<std::string>{"Open by user", "Closed"}));
}

// One switch stores all three values, not just its own. The counter is reset too, so turning the
// alert on later starts from 0.
TEST_F(MainFormTest, AlertSwitchResetsCounterAndSavesEverything) {
  StoreSettings(true, false);
  auto& form = Make();
  form.FormCreate();
  form.BusyCount = 99;
  form.MenuItemClick(form.BusysoundalertBt);
  EXPECT_FALSE(form.BusysoundalertBt.Checked);
  EXPECT_EQ(form.BusyCount, 0);
  auto& values = Registry.Values(SettingsKey());
  EXPECT_EQ(values["BusyAlert"].Data, DWordValue(0).Data);
  EXPECT_EQ(values["SaveLog"].Data, DWordValue(0).Data);
  EXPECT_EQ(values["LogFile"].Data, TextValue(LogPath().string()).Data);
}

TEST_F(MainFormTest, LogSwitchReplacesAMissingFolderOnlyWhenTurnedOn) {
  StoreSettings(true, true);
  auto& form = Make();
  form.FormCreate();
  const std::string dangling = (Dir / "gone" / "x.log").string();
  form.LogFile = dangling;
  // The click flips the check mark first and then runs the handler, which sees the new state.
  form.MenuItemClick(form.SavelogfileBt);  // off: the path stays
  EXPECT_EQ(form.LogFile, dangling);
  EXPECT_EQ(Registry.Values(SettingsKey())["LogFile"].Data, TextValue(dangling).Data);
  form.MenuItemClick(form.SavelogfileBt);  // on: replaced and stored
  EXPECT_EQ(form.LogFile, DefaultLog);
  EXPECT_EQ(Registry.Values(SettingsKey())["SaveLog"].Data, DWordValue(1).Data);
  EXPECT_EQ(Registry.Values(SettingsKey())["LogFile"].Data, TextValue(DefaultLog).Data);
  EXPECT_FALSE(fs::exists(DefaultLog));  // switching writes no line
}

TEST_F(MainFormTest, RegistryErrorFromASwitchKeepsTheNewCheckMark) {
  StoreSettings(true, false);
  auto& form = Make();
  form.FormCreate();
  // Set after FormCreate, so start-up still succeeds and only the switch meets the error.
  Registry.FailWrites = true;
  // The error passes through MenuItemClick, and the mark flipped before it is not taken back.
  EXPECT_THROW(form.MenuItemClick(form.BusysoundalertBt), ERegistryException);
  EXPECT_FALSE(form.BusysoundalertBt.Checked);
}

TEST_F(MainFormTest, AutostartSwitchWritesAndRemovesTheEntry) {
  auto& form = Make();
  form.FormCreate();
  EXPECT_FALSE(form.LaunchWinBt.Checked);
  form.MenuItemClick(form.LaunchWinBt);
  EXPECT_TRUE(form.LaunchWinBt.Checked);
  // The entry is stored under the program's name and holds the executable path handed over in
  // Make.
  EXPECT_EQ(Autostart.Entries["Vantorel"], "/opt/vantorel/bin/vantorel");
  form.MenuItemClick(form.LaunchWinBt);
  EXPECT_TRUE(Autostart.Entries.empty());

  // The second click removed the entry, so the third one tries to write it again and fails.
  Autostart.WriteFails = true;
  try {
    form.MenuItemClick(form.LaunchWinBt);
    // Reached only if the click raises nothing; without it a missing error would pass unnoticed.
    ADD_FAILURE() << "no error";
  } catch (const ERegistryException& error) {
    EXPECT_STREQ(error.what(), "Failed to set data for 'Vantorel'");
  }
  EXPECT_TRUE(form.LaunchWinBt.Checked);
}

// An entry that could not be removed still starts the program at login: the
// item shows it on again, while a write that failed keeps the user's mark.
TEST_F(MainFormTest, AutostartEntryThatStaysShowsCheckedAfterTheError) {
  auto& form = Make();
  form.FormCreate();
  form.MenuItemClick(form.LaunchWinBt);
  ASSERT_TRUE(form.LaunchWinBt.Checked);
  Autostart.RemoveFails = true;
  EXPECT_THROW(form.MenuItemClick(form.LaunchWinBt), ERegistryException);
  // Uses count, because operator[] would create the entry it is looking for.
  EXPECT_EQ(Autostart.Entries.count("Vantorel"), 1u);
  EXPECT_TRUE(form.LaunchWinBt.Checked) << "the entry is still in effect";
}

// The default log folder that could not be made is the cause the user is
// told, not the missing file its writer sees.
TEST_F(MainFormTest, LogFolderThatCannotBeMadeIsNamedAsTheCause) {
  // A file where the log's folder belongs: it fails for the superuser too.
  testfixture::WriteFile((Dir / "state").string(), "not a folder");
  // The path needs a folder below "state", which is a plain file here, so creating it must fail.
  DefaultLog = (Dir / "state" / "Vantorel" / "Vantorel.log").string();
  auto& form = Make();
  form.FormCreate();
  // The default path is kept although its folder could not be made, and start-up goes on without
  // an error.
  ASSERT_EQ(form.LogFile, DefaultLog);
  form.MenuItemClick(form.SavelogfileBt);
  ASSERT_TRUE(form.SavelogfileBt.Checked);
  try {
    form.WriteLog("Open by user");
    ADD_FAILURE() << "no error";
  } catch (const EInOutError& error) {
    const std::string message = error.what();
    // Ends with the opening bracket. What follows is the system's own wording, which differs
    // between platforms, so only its presence and the closing bracket are checked.
    const std::string cause = "Cannot create the log file '" + DefaultLog + "': its folder '" +
                              (Dir / "state" / "Vantorel").string() + "' cannot be created (";
    EXPECT_EQ(message.substr(0, cause.size()), cause);
    EXPECT_GT(message.size(), cause.size() + 1) << "the system's reason follows";
    EXPECT_EQ(message.back(), ')');
  }
  // Once the folder is there, the writer's own words come back.
  fs::remove(Dir / "state");
  fs::create_directories(Dir / "state" / "Vantorel");
  EXPECT_NO_THROW(form.WriteLog("Open by user"));
}

// Only the entry's name decides the mark. The stored path differs from this copy's path and the
// item is still shown as on.
TEST_F(MainFormTest, AutostartEntryOfAnotherCopyShowsChecked) {
  Autostart.Entries["Vantorel"] = "/somewhere/else/vantorel";
  auto& form = Make();
  form.FormCreate();
  EXPECT_TRUE(form.LaunchWinBt.Checked);
}

TEST_F(MainFormTest, ExitWhileAboutIsOpenEndsTheProgram) {
  auto& form = Make();
  form.FormCreate();
  // The About window's own loop handles the posted close request.
  Host.OnAbout = [&] {
    // Runs inside the click on the About item, so the form must cope with a close while that
    // handler has not returned.
    form.MenuItemClick(form.ExitBt);
    Host.RunQueue(form);
  };
  form.MenuItemClick(form.AboutBt);
  EXPECT_TRUE(Host.Terminated);
  EXPECT_TRUE(form.CloseFlag);
}

// FormCreate is not called: the menu is complete once the form is constructed.
TEST_F(MainFormTest, MenuHasSevenItemsInOrder) {
  auto& form = Make();
  std::vector<std::string> captions;
  std::vector<int> images;
  for (TMenuItem* item : form.PopupMenu()) {
    captions.push_back(item->Caption);
    images.push_back(item->ImageIndex);
  }
  // The login item's words are the autostart service's.
  EXPECT_EQ(captions,
            (std::vector<std::string>{"Pause monitoring", "Busy sound alert", "Save log file",
                                      "Start at login", "-", "Exit", "About..."}));
  // Image 1 is missing because the first item switches to it while paused. The separator has no
  // image, hence -1.
  EXPECT_EQ(images, (std::vector<int>{0, 2, 3, 4, -1, 5, 6}));
  // The pause item shows its state by its caption, so the click must not put a check mark on it.
  EXPECT_FALSE(form.PausemonitoringBt.AutoCheck);
  EXPECT_TRUE(form.BusysoundalertBt.AutoCheck && form.SavelogfileBt.AutoCheck &&
              form.LaunchWinBt.AutoCheck);
}

}  // namespace
}  // namespace vantorel::testing
