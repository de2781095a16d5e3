// Programs of Exec lines looked up in PATH: only files that may be
// executed count, as a shell finds them. Execute permissions are a POSIX
// matter, hence a test of this system only.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "launch/desktopexec.h"
#include "unit/path_fixture.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testfixture::EnvOf;
using testfixture::TPathFixture;

const std::string A = "http://example.com/page?x=1&y=2";

TEST(ExecLineTest, ProgramLookedUpInPath) {
  TPathFixture fixture;
  for (const char* file : {"second/folderbrowser", "second/fakebrowser", "first/twice",
                           "second/twice", "second/winbrowser.exe"})
    fs::permissions(fixture.Root / file, fs::perms::owner_all | fs::perms::group_exec);
  // Present but executable by no one: the search goes past it.
  TPathFixture::Touch(fixture.Root / "first" / "fakebrowser");
  TPathFixture::Touch(fixture.Root / "first" / "plainonly");
  fs::permissions(fixture.Root / "first" / "fakebrowser", fs::perms::owner_read);
  fs::permissions(fixture.Root / "first" / "plainonly", fs::perms::owner_read);
  const auto env = EnvOf({{"PATH", fixture.Path()}, {"APPS", (fixture.Root / "second").string()}});
  struct TCase {
    const char* Name;
    std::string Command;
    std::optional<std::string> Executable;  // nullopt: nothing to start
  };
  const std::vector<TCase> cases = {
      {"found in the second folder past a file no one may run", "fakebrowser %u",
       (fixture.Root / "second" / "fakebrowser").string()},
      {"first folder wins", "twice %u", (fixture.Root / "first" / "twice").string()},
      {"a folder of that name is skipped", "folderbrowser %u",
       (fixture.Root / "second" / "folderbrowser").string()},
      {"a .exe name is looked up the same way", "winbrowser.exe %u",
       (fixture.Root / "second" / "winbrowser.exe").string()},
      {"only a file no one may run", "plainonly %u", std::nullopt},
      {"found nowhere", "nowhere-browser %u", std::nullopt},
      {"empty program", "\"\" %u", std::nullopt},
      {"blanks only", " \t ", std::nullopt},
      {"relative folder", "second/fakebrowser %u", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto command = BuildExecCommand(c.Command, A, env);
    EXPECT_EQ(command ? std::optional<std::string>(command->Executable) : std::nullopt,
              c.Executable);
    auto program = ExecProgram(c.Command, env);
    EXPECT_EQ(program, c.Executable);
  }
  // No variable references: "%A" is no field code, and the line is refused.
  EXPECT_THROW(BuildExecCommand("%APPS%/fakebrowser %u", A, env), EExecLineError);
  EXPECT_EQ(FindExecutable("plainonly", env), "");
  EXPECT_EQ(FindExecutable("fakebrowser", env), (fixture.Root / "second" / "fakebrowser").string());
}

// The terminal for a Terminal=true program: the system's own choice first,
// then the known emulators in their order, each with its own option.
TEST(FindTerminalTest, SystemChoiceThenTheKnownOnesInOrder) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Installed;  // in the first PATH folder
    std::vector<std::string> NotExecutable;
    std::optional<std::pair<std::string, std::string>> Found;
  };
  const std::vector<TCase> cases = {
      {"none", {}, {}, std::nullopt},
      {"xterm", {"xterm"}, {}, std::pair{"xterm", "-e"}},
      {"gnome-terminal before xterm",
       {"xterm", "gnome-terminal"},
       {},
       std::pair{"gnome-terminal", "--"}},
      {"xfce4-terminal", {"xfce4-terminal", "konsole"}, {}, std::pair{"xfce4-terminal", "-x"}},
      {"the system's choice first",
       {"gnome-terminal", "x-terminal-emulator"},
       {},
       std::pair{"x-terminal-emulator", "-e"}},
      {"a choice no one may run is passed over",
       {"konsole"},
       {"x-terminal-emulator"},
       std::pair{"konsole", "-e"}},
      {"an unknown emulator is not guessed at", {"weston-terminal", "tilix"}, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TPathFixture fixture;
    for (const auto& name : c.Installed) {
      TPathFixture::Touch(fixture.Root / "first" / name);
      fs::permissions(fixture.Root / "first" / name, fs::perms::owner_all);
    }
    for (const auto& name : c.NotExecutable) TPathFixture::Touch(fixture.Root / "first" / name);
    const auto terminal = FindTerminal(EnvOf({{"PATH", (fixture.Root / "first").string()}}));
    if (!c.Found) {
      EXPECT_TRUE(terminal.empty());
      continue;
    }
    EXPECT_EQ(terminal, (std::vector<std::string>{
                            (fixture.Root / "first" / c.Found->first).string(), c.Found->second}));
  }
}

}  // namespace
}  // namespace vantorel
