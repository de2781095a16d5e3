#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "app/settings.h"
#include "envguard.h"
#include "launch/environment.h"
#include "platform/base/folders.h"
#include "tempdir.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testfixture::TEnvGuard;
using testfixture::TTempDir;

// The executable's folder is not writable once installed: the state folder
// of the XDG rules takes the log, whatever the program's folder.
TEST(DefaultLogFolderPosix, StateFolderFromTheEnvironment) {
  TEnvGuard state("XDG_STATE_HOME");
  TEnvGuard home("HOME");
  struct {
    std::optional<std::string> State, Home;
    std::string Expected;
  } cases[] = {
      {"/xdg/state", "/home/u", "/xdg/state/Vantorel/"},
      {"/xdg/state/", "/home/u", "/xdg/state/Vantorel/"},
      {"relative/state", "/home/u", "/home/u/.local/state/Vantorel/"},
      {"", "/home/u", "/home/u/.local/state/Vantorel/"},
      {std::nullopt, "/home/u/", "/home/u/.local/state/Vantorel/"},
      {std::nullopt, "/", "/.local/state/Vantorel/"},
      {"/", "/home/u", "/Vantorel/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Expected);
    // Both variables are set or unset in each case, so nothing carries over from the case before.
    // An empty or relative state folder counts as unset: "relative/state" with "/home/u" gives
    // "/home/u/.local/state/Vantorel/".
    state.Set(c.State);
    home.Set(c.Home);
    EXPECT_EQ(DefaultLogFolder("/opt/vantorel/", "Vantorel"), c.Expected);
  }
  // With neither variable giving an absolute path, the temporary folder is what remains.
  state.Set(std::nullopt);
  home.Set("relative");
  const std::string temp = fs::temp_directory_path().string();
  EXPECT_EQ(DefaultLogFolder("/opt/vantorel/", "Vantorel"),
            temp + (temp.back() == '/' ? "" : "/") + "Vantorel/");
}

TEST(DefaultLogFolderPosix, TheSettingsDefaultIsInIt) {
  TEnvGuard state("XDG_STATE_HOME", "/xdg/state");
  EXPECT_EQ(DefaultLogFile(), "/xdg/state/Vantorel/Vantorel.log");
}

unsigned ModeOf(const fs::path& path) {
  struct stat info {};
  // A failed stat marks the test as failed but goes on; the zeroed info then makes the result 0.
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(LogFolderPosix, NewLevelsArePrivateAndExistingOnesKeepTheirMode) {
  TTempDir temp;
  fs::create_directory(temp.Path() / "shared");
  // Set outright, since the mode create_directory gives depends on the umask.
  fs::permissions(temp.Path() / "shared", fs::perms(0755));
  EnsureLogFolder(temp.String() + "/shared/state/Vantorel/Vantorel.log");
  EXPECT_EQ(ModeOf(temp.Path() / "shared"), 0755u);
  EXPECT_EQ(ModeOf(temp.Path() / "shared" / "state"), 0700u);
  EXPECT_EQ(ModeOf(temp.Path() / "shared" / "state" / "Vantorel"), 0700u);
}

// Private on Linux: only the user may enter it.
TEST(MakePrivateFolderPosix, NewFolderIsTheUsersAlone) {
  TTempDir temp;
  ASSERT_TRUE(MakePrivateFolder(temp.Path() / "new"));
  EXPECT_EQ(ModeOf(temp.Path() / "new"), 0700u);
}

// Without PATH a program is still found where execvp would look.
TEST(ProgramSearchPathPosix, UnsetPathSearchesTheSystemFolders) {
  const auto noPath = [](const std::string&) { return std::optional<std::string>(); };
  const std::string sh = FindInSystemFolders("sh", noPath);
  EXPECT_TRUE(sh == "/usr/local/bin/sh" || sh == "/usr/bin/sh" || sh == "/bin/sh") << sh;
}

}  // namespace
}  // namespace vantorel
