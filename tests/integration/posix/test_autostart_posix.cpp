// The login entry as an XDG autostart desktop file, on real files, checked by
// the desktop's own validator.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/settings.h"
#include "childtext.h"
#include "filebytes.h"
#include "platform/posix/autostart.h"

// POSIX leaves this declaration to the program. It must stand outside the namespace, or it would
// name a different variable.
extern char** environ;

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

using testfixture::ReadFile;

// The value of key in the [Desktop Entry] group, string level undone.
std::optional<std::string> EntryValue(const std::string& text, const std::string& key) {
  // Reads line by line and returns the first match, or nullopt when the group lacks the key. The
  // same key in another group, such as a desktop action, is passed over.
  std::istringstream lines(text);
  bool inMain = false;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line[0] == '[') {
      inMain = line == "[Desktop Entry]";
      continue;
    }
    // The key must start the line and be followed at once by the equals sign, so asking for Exec
    // does not find TryExec.
    if (!inMain || line.rfind(key + "=", 0) != 0) continue;
    std::string raw = line.substr(key.size() + 1), value;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      // A backslash at the very end has nothing to escape and is kept.
      if (raw[i] != '\\' || i + 1 == raw.size()) {
        value += raw[i];
        continue;
      }
      char next = raw[++i];
      // A character without a meaning of its own stands for itself, so a doubled backslash becomes
      // a single one.
      value += next == 's'   ? ' '
               : next == 'n' ? '\n'
               : next == 't' ? '\t'
               : next == 'r' ? '\r'
                             : next;
    }
    return value;
  }
  return std::nullopt;
}

// Splits an Exec value into arguments by the Desktop Entry quoting rules.
std::vector<std::string> ExecArguments(const std::string& exec) {
  // Expects a value that EntryValue has already unescaped. For a dollar sign, the file's \\$
  // becomes \$ there and $ here.
  std::vector<std::string> arguments;
  std::string current;
  // Records that an argument has begun, even an empty one in quotes; without it a run of spaces
  // would yield empty arguments.
  bool inQuotes = false, any = false;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    char c = exec[i];
    if (inQuotes) {
      if (c == '"') {
        inQuotes = false;
      } else if (c == '\\' && i + 1 < exec.size() &&
                 std::string("\"`$\\").find(exec[i + 1]) != std::string::npos) {
        // Inside quotes a backslash escapes these four characters alone; before others it is kept
        // as an ordinary character.
        current += exec[++i];
      } else {
        current += c;
      }
    } else if (c == ' ') {
      if (any) arguments.push_back(current);
      current.clear();
      any = false;
    } else if (c == '"') {
      inQuotes = any = true;
    } else {
      current += c;
      any = true;
    }
    // The first sign has been added above and the second is skipped, so 100%% sure reads as 100%
    // sure.
    if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') ++i;  // %% is a literal %
  }
  EXPECT_FALSE(inQuotes) << "unclosed quote in " << exec;
  if (any) arguments.push_back(current);
  return arguments;
}

// Runs a program directly (no shell); returns its exit status and output.
int RunProgram(const std::vector<std::string>& argv, std::string& output) {
  // The process id in the name keeps test programs running at the same time from sharing the file.
  std::string outFile = fs::temp_directory_path() / ("vantorel-run-" + std::to_string(::getpid()));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  // Must follow the opening of descriptor 1: standard error then goes into the same file, and the
  // validator's complaints are caught wherever it writes them.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> args;
  // The spawn call wants pointers to non-const characters. They point into argv, which outlives
  // the call.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The spawn call returns an error number. The caller sees -1, the same as for a child ended by a
  // signal, and output is left unchanged.
  if (spawned != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Read after the wait, when the child has finished writing.
  output = ReadFile(outFile);
  fs::remove(outFile);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Gives each test a folder of its own. SetUp creates Root but not Config, so turning autostart on
// has to create the folders below it.
class Autostart : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = fs::temp_directory_path() / "vantorel-autostart-XXXXXX";
    // mkdtemp replaces the X characters in place, hence a writable string that is copied to Root
    // afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    Root = pattern;
    Config = Root + "/config";
    Entry = Config + "/autostart/Vantorel.desktop";
    Place = CreateAutostart(Config);
  }
  void TearDown() override {
    std::error_code error;
    // The overload with an error code does not throw, so a failed clean-up cannot hide the test's
    // own result.
    fs::remove_all(Root, error);
  }
  std::string Root, Config, Entry;
  std::unique_ptr<IAutostart> Place;
};

// The menu item takes these words, which Linux desktops use for it.
TEST_F(Autostart, CaptionIsTheDesktopsOwnWords) {
  EXPECT_EQ(Place->Caption(), "Start at login");
}

TEST_F(Autostart, AnyPathRoundTripsAndValidates) {
  // Each path holds something that one of the two levels of escaping has to treat, or characters
  // that must pass unchanged. One literal is split because a hex escape would swallow the letters
  // b and e that follow it.
  const std::vector<std::string> paths = {
      "/usr/bin/vantorel",
      "/opt/My Apps/vantorel",
      "/home/u/\"quoted\" dir/vantorel",
      "/home/u/$HOME/`cmd`/vantorel",
      "/home/u/back\\slash\\\\/vantorel",
      "/home/u/100% sure/vantorel",
      "/home/u/\xC3\xBC"
      "ber/\xE6\x97\xA5\xE6\x9C\xAC/vantorel",
      "/home/u/tab\there/vantorel",
      "/ leading space/vantorel",
  };
  for (const auto& path : paths) {
    SCOPED_TRACE(path);
    // The same entry is written again in each round, so replacing an existing file is covered too.
    AutostartUpdate(*Place, "Vantorel", true, path);
    ASSERT_TRUE(AutostartCheck(*Place, "Vantorel"));
    std::string text = ReadFile(Entry);
    EXPECT_THAT(text, HasSubstr("[Desktop Entry]\n"));
    EXPECT_EQ(EntryValue(text, "Type"), "Application");
    EXPECT_EQ(EntryValue(text, "Name"), "Vantorel");
    auto exec = EntryValue(text, "Exec");
    // Stops here when the key is missing, since the lines below dereference the value.
    ASSERT_TRUE(exec.has_value());
    EXPECT_EQ((*exec)[0], '"') << "the program's path is always quoted";
    EXPECT_THAT(ExecArguments(*exec), ElementsAre(path, "/autorun"));
    // TryExec is a plain string: neither quotes nor doubled percent signs, so EntryValue alone
    // gives the path back.
    EXPECT_EQ(EntryValue(text, "TryExec"), path) << "desktops skip an entry whose program is gone";

    std::string output;
    int status = RunProgram({"desktop-file-validate", Entry}, output);
    // A validator that cannot be started gives -1 and fails here, so the test needs it on the
    // search path.
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output.find("error"), std::string::npos) << output;
  }
  struct stat info {};
  ASSERT_EQ(::stat(Entry.c_str(), &info), 0);
  // The entry is readable by everyone, while the folder created for it is open to its owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  ASSERT_EQ(::stat((Config + "/autostart").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  for (const auto& file : fs::directory_iterator(Config + "/autostart"))
    EXPECT_EQ(file.path(), Entry) << "no temp file left";
}

TEST_F(Autostart, RemovedWhenTurnedOffAndRewrittenAfterAMove) {
  AutostartUpdate(*Place, "Vantorel", true, "/old/place/vantorel");
  AutostartUpdate(*Place, "Vantorel", false, "/old/place/vantorel");
  EXPECT_FALSE(fs::exists(Entry));
  EXPECT_FALSE(AutostartCheck(*Place, "Vantorel"));
  EXPECT_TRUE(fs::is_directory(Config + "/autostart")) << "the folder stays";

  AutostartUpdate(*Place, "Vantorel", true, "/new/place/vantorel");
  // The entry was removed above, so this one is made afresh and must hold nothing of the old path.
  EXPECT_THAT(ExecArguments(*EntryValue(ReadFile(Entry), "Exec")),
              ElementsAre("/new/place/vantorel", "/autorun"));
  EXPECT_EQ(EntryValue(ReadFile(Entry), "TryExec"), "/new/place/vantorel");
}

TEST_F(Autostart, EntryOfAnotherCopyCountsWhileASwitchedOffOneDoesNot) {
  // An entry counts by being present and not switched off. The program in Exec is not compared
  // with our own path, and Hidden matters only in the main group.
  struct {
    const char* Name;
    std::string Text;
    bool Checked;
  } cases[] = {
      {"OtherCopy",
       "[Desktop Entry]\nType=Application\nName=Vantorel\nExec=/opt/other/vantorel /autorun\n",
       true},
      {"Minimal", "", true},
      {"Hidden", "[Desktop Entry]\nType=Application\nName=Vantorel\nExec=x\nHidden=true\n", false},
      {"GnomeDisabled", "[Desktop Entry]\nExec=x\nX-GNOME-Autostart-enabled=false\n", false},
      {"HiddenInOtherGroup", "[Desktop Entry]\nExec=x\n[Desktop Action a]\nHidden=true\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::create_directories(Config + "/autostart");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // check reads it.
    std::ofstream(Entry) << c.Text;
    EXPECT_EQ(AutostartCheck(*Place, "Vantorel"), c.Checked);
  }
  // A folder by that name is not an entry.
  fs::remove(Entry);
  // Something does exist at the path now, so a bare test for existence would give the wrong
  // answer.
  fs::create_directory(Entry);
  EXPECT_FALSE(AutostartCheck(*Place, "Vantorel"));
}

TEST_F(Autostart, UnwritablePlaceRaisesTheErrorAndLeavesThingsAsTheyWere) {
  // Tests run as root, where permissions do not stop a write; a regular file
  // where the folder belongs does.
  fs::create_directories(Config);
  std::ofstream(Config + "/autostart") << "not a folder";
  // The second attempt must fail in the same way, which shows that the first left nothing behind
  // that changes the outcome.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE(attempt);
    try {
      AutostartUpdate(*Place, "Vantorel", true, "/usr/bin/vantorel");
      FAIL() << "no error raised";
    } catch (const ERegistryException& error) {
      // ENOTDIR is the reason because a component of the path exists but is a regular file.
      EXPECT_EQ(std::string(error.what()),
                "Failed to set data for 'Vantorel': cannot create the folder '" + Config +
                    "/autostart' (" + std::strerror(ENOTDIR) + ")");
    }
    EXPECT_EQ(ReadFile(Config + "/autostart"), "not a folder");
    EXPECT_FALSE(AutostartCheck(*Place, "Vantorel"));
  }
}

// In a folder the user may not write to (root writes through permission
// bits, so the child gives root up): turning the entry on or off fails, and
// the error names the file and the reason.
TEST_F(Autostart, ReadOnlyFolderNamesTheEntryAndTheReason) {
  ::chmod(Root.c_str(), 0755);
  // mkdtemp gives Root mode 0700. The wider mode set above lets the child, no longer root, reach
  // the entry, so that the refusal comes from the autostart folder itself.
  fs::create_directories(Config + "/autostart");
  const std::string text = "[Desktop Entry]\nType=Application\nExec=/usr/bin/vantorel /autorun\n";
  for (const bool present : {false, true}) {
    SCOPED_TRACE(present ? "turning off an entry that is there" : "turning on");
    fs::remove(Entry);
    if (present) std::ofstream(Entry) << text;
    // The steps that must fail run in the child, and their message comes back as text. This
    // process keeps its rights, which it needs to remove and write the entry between rounds.
    const std::string message = testfixture::TextFromChild(testfixture::GiveUpRoot, [&] {
      std::string text = "no error";
      try {
        // Asks for the opposite of what is there: an entry that is present is turned off, a
        // missing one is turned on.
        AutostartUpdate(*CreateAutostart(Config), "Vantorel", !present, "/usr/bin/vantorel");
      } catch (const ERegistryException& error) {
        text = error.what();
      }
      return text;
    });
    const std::string why = std::string(" '") + Entry + "' (" + std::strerror(EACCES) + ")";
    EXPECT_EQ(message, present ? "Failed to remove the login entry 'Vantorel': cannot remove" + why
                               : "Failed to set data for 'Vantorel': cannot write" + why);
    // A failed change leaves the entry as it was: still there after the failed removal, still
    // absent after the failed write.
    EXPECT_EQ(fs::exists(Entry), present);
  }
}

TEST_F(Autostart, NoConfigFolderOpensNothing) {
  for (const std::string home : {"", "relative/config"}) {
    SCOPED_TRACE(home);
    auto place = CreateAutostart(home);
    EXPECT_FALSE(place->KeyOpens());
    EXPECT_FALSE(AutostartCheck(*place, "Vantorel"));
    // Turning off is not an error when there is no place to remove from; turning on is, as the
    // user would otherwise believe that it worked.
    EXPECT_NO_THROW(AutostartUpdate(*place, "Vantorel", false, "/usr/bin/vantorel"));
    EXPECT_THROW(AutostartUpdate(*place, "Vantorel", true, "/usr/bin/vantorel"),
                 ERegistryException);
  }
}

// Calls Write directly, which reports a refusal by returning false rather than by throwing. The
// bad paths come with a good name and the bad names with a good path, so each refusal has one
// cause.
TEST_F(Autostart, RefusesWhatCannotMakeAWorkingEntry) {
  struct {
    std::string Name, Path;
  } cases[] = {
      {"Vantorel", "vantorel"},  // relative: would depend on the login folder
      {"Vantorel", ""},
      {"Vantorel",
       "/usr/bin/\xFF"
       "vantorel"},  // desktop files are UTF-8
      {"", "/usr/bin/vantorel"},
      {"../escape", "/usr/bin/vantorel"},
      {"..", "/usr/bin/vantorel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name + " " + c.Path);
    EXPECT_FALSE(Place->Write(c.Name, c.Path));
  }
  // Where ../escape would land if the name were joined to the autostart folder unchecked.
  EXPECT_FALSE(fs::exists(Root + "/config/escape.desktop"));
  EXPECT_FALSE(fs::exists(Entry));
}

}  // namespace
}  // namespace vantorel
