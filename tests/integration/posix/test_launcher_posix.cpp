// Starting the browser for real: a recording fake browser started through the
// association view and the launcher, checked for the exact argument vector,
// its detachment, and that no shell ever read the address.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "about/extensioninfo.h"
#include "platform/launcher.h"
#include "platform/posix/xdgassoc.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

class TTempFolder {
 public:
  TTempFolder() {
    std::string pattern = (fs::temp_directory_path() / "vantorel-launch-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    Root = pattern;
  }
  ~TTempFolder() { fs::remove_all(Root); }
  void Write(const fs::path& relative, const std::string& text, bool executable = false) const {
    fs::create_directories((Root / relative).parent_path());
    std::ofstream(Root / relative, std::ios::binary) << text;
    if (executable) chmod((Root / relative).c_str(), 0755);
  }
  fs::path Root;
};

// Writes its arguments NUL-separated, then what it got as standard input and
// its session id; the arguments file appears last, in one rename.
std::string FakeBrowser(const fs::path& record) {
  const std::string r = record.string();
  return "#!/bin/sh\n"
         "readlink /proc/$$/fd/0 > '" +
         r +
         ".stdin'\n"
         "cut -d' ' -f6 /proc/$$/stat > '" +
         r +
         ".sid'\n"
         "pwd > '" +
         r +
         ".cwd'\n"
         "printf '%s\\0' \"$@\" > '" +
         r +
         ".tmp'\n"
         "mv '" +
         r + ".tmp' '" + r + "'\n";
}

std::optional<std::string> WaitForFile(const fs::path& file) {
  // Bounded wait for the child to finish writing; no timing is asserted.
  for (int i = 0; i < 1000; ++i) {
    if (fs::exists(file)) {
      std::ifstream in(file, std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      return text.str();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

std::vector<std::string> NulSeparated(const std::string& text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
    words.push_back(text.substr(start, end - start));
  return words;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// No child of ours is left, not even a zombie.
bool NoChildLeft() {
  errno = 0;
  return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

class TCountingLauncher final : public ILauncher {
 public:
  bool Launch(const std::string& executable, const TLaunchParameters& parameters) override {
    ++Calls;
    return Real->Launch(executable, parameters);
  }
  std::unique_ptr<ILauncher> Real = CreateLauncher();
  int Calls = 0;
};

TXdgPaths PathsOf(const fs::path& root) {
  return {(root / "share").string(),
          {(root / "sys").string()},
          (root / "config").string(),
          {(root / "etc").string()},
          {},
          ""};
}

TEST(LauncherTest, AddressReachesTheBrowserAsOneArgument) {
  struct TCase {
    const char* Name;
    std::string Address;
  };
  const std::vector<TCase> cases = {
      {"plain", "https://example.com/index.html"},
      {"semicolon", "https://example.com/a;touch OWNED1;b"},
      {"command substitution", "https://example.com/$(touch OWNED2)/x"},
      {"backquotes and pipes", "https://example.com/`touch OWNED3` | touch OWNED4 &"},
      {"spaces and quotes", "https://example.com/a b \"c d\" 'e' \\f"},
      {"percent signs", "https://example.com/%u%%20%1"},
      {"starts like a switch", "--new-instance"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempFolder folder;
    const fs::path record = folder.Root / "record";
    folder.Write("bin/fake-browser", FakeBrowser(record), true);
    folder.Write("share/applications/fake.desktop",
                 "[Desktop Entry]\nType=Application\nName=Fake\nExec=" +
                     (folder.Root / "bin/fake-browser").string() + " --new-window %u\n");
    folder.Write("config/mimeapps.list", "[Default Applications]\ntext/html=fake.desktop\n");
    TXdgAssociations view(PathsOf(folder.Root));
    TCountingLauncher launcher;
    // The shell words above would land in the current folder if run.
    const fs::path before = fs::current_path();
    fs::current_path(folder.Root);
    const bool opened = OpenInBrowser(c.Address, view, launcher);
    auto recorded = WaitForFile(record);
    fs::current_path(before);

    EXPECT_TRUE(opened);
    EXPECT_EQ(launcher.Calls, 1);
    ASSERT_TRUE(recorded.has_value());
    EXPECT_EQ(NulSeparated(*recorded), (std::vector<std::string>{"--new-window", c.Address}));
    for (const char* owned : {"OWNED1", "OWNED2", "OWNED3", "OWNED4"})
      EXPECT_FALSE(fs::exists(folder.Root / owned)) << owned;
    EXPECT_TRUE(NoChildLeft());
  }
}

// Exec lines are read by the Desktop Entry rules whatever their words hold:
// a ".exe" in a folder or program name changes nothing, and the address
// reaches the program whole, its quotes and backslashes included.
TEST(LauncherTest, ExecLineNamingExeKeepsTheExecRules) {
  struct TCase {
    const char* Name;
    std::string Program;  // below the temp folder
    std::string Tail;     // the Exec line after the program
    std::string Address;
    std::vector<std::string> Arguments;
  };
  const std::string quoted = "http://x.test/?q=\"\"&p=a\\b\\\\c \"d\"";
  const std::vector<TCase> cases = {
      {"folder name holding .exe",
       "opt/web.executor/bin/browser",
       " %u",
       "http://x.test/a",
       {"http://x.test/a"}},
      {"program named .exe", "x/rec.exe", " %u", "http://x.test/a b c", {"http://x.test/a b c"}},
      {"program named .exe, switches around",
       "x/rec.exe",
       " --new %U --last",
       quoted,
       {"--new", quoted, "--last"}},
      {"folder name holding .exe, quotes and backslashes",
       "opt/web.executor/bin/browser",
       " --x %u",
       quoted,
       {"--x", quoted}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempFolder folder;
    const fs::path record = folder.Root / "record";
    folder.Write(c.Program, FakeBrowser(record), true);
    folder.Write("share/applications/fake.desktop",
                 "[Desktop Entry]\nType=Application\nName=Fake\nExec=" +
                     (folder.Root / c.Program).string() + c.Tail + "\n");
    folder.Write("config/mimeapps.list", "[Default Applications]\ntext/html=fake.desktop\n");
    TXdgAssociations view(PathsOf(folder.Root));
    auto launcher = CreateLauncher();
    const bool opened = OpenInBrowser(c.Address, view, *launcher);
    EXPECT_TRUE(opened);
    if (!opened) continue;
    auto recorded = WaitForFile(record);
    ASSERT_TRUE(recorded.has_value());
    EXPECT_EQ(NulSeparated(*recorded), c.Arguments);
    EXPECT_TRUE(NoChildLeft());
  }
}

TEST(LauncherTest, BareProgramNameFoundInPath) {
  TTempFolder folder;
  const fs::path record = folder.Root / "record";
  folder.Write("bin/fake-browser", FakeBrowser(record), true);
  folder.Write("sys/applications/fake.desktop",
               "[Desktop Entry]\nType=Application\nExec=fake-browser %U --x\n");
  folder.Write("sys/applications/mimeinfo.cache", "[MIME Cache]\ntext/html=fake.desktop;\n");
  TCountingLauncher launcher;
  const std::string bin = (folder.Root / "bin").string();
  const auto env = [&](const std::string& name) -> std::optional<std::string> {
    if (name == "PATH") return "/nonexistent:" + bin;
    return std::nullopt;
  };
  TXdgAssociations view(PathsOf(folder.Root), env);
  EXPECT_TRUE(OpenInBrowser("http://x/y z", view, launcher, env));
  auto recorded = WaitForFile(record);
  ASSERT_TRUE(recorded.has_value());
  EXPECT_EQ(NulSeparated(*recorded), (std::vector<std::string>{"http://x/y z", "--x"}));
}

TEST(LauncherTest, NothingStartedWithoutUsableAssociation) {
  struct TCase {
    const char* Name;
    std::string MimeApps;
    std::string Exec;
  };
  const std::vector<TCase> cases = {
      {"no association", "", "fake-browser %u"},
      {"default names a missing file", "[Default Applications]\ntext/html=gone.desktop\n",
       "fake-browser %u"},
      {"program found nowhere", "[Default Applications]\ntext/html=fake.desktop\n",
       "no-such-fake-browser %u"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempFolder folder;
    folder.Write("bin/fake-browser", FakeBrowser(folder.Root / "record"), true);
    folder.Write("share/applications/fake.desktop",
                 "[Desktop Entry]\nType=Application\nExec=" + c.Exec + "\n");
    if (!c.MimeApps.empty()) folder.Write("config/mimeapps.list", c.MimeApps);
    TXdgAssociations view(PathsOf(folder.Root));
    TCountingLauncher launcher;
    const auto env = [](const std::string&) -> std::optional<std::string> { return std::nullopt; };
    EXPECT_FALSE(OpenInBrowser("http://x", view, launcher, env));
    EXPECT_EQ(launcher.Calls, 0);
    EXPECT_TRUE(NoChildLeft());
  }
}

// The Path key names the folder the program runs in; one that cannot be
// entered starts nothing.
TEST(LauncherTest, WorkingFolderFromThePathKey) {
  struct TCase {
    const char* Name;
    std::string PathKey;                // below the temp folder; empty: no key
    std::optional<std::string> Folder;  // where it ran, below the temp folder
  };
  const std::vector<TCase> cases = {
      {"no Path key: our folder", "", "."},
      {"Path key", "work", "work"},
      {"Path key with a blank", "my work", "my work"},
      {"Path that does not exist", "nowhere", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempFolder folder;
    const fs::path record = folder.Root / "record";
    folder.Write("bin/fake-browser", FakeBrowser(record), true);
    fs::create_directories(folder.Root / "work");
    fs::create_directories(folder.Root / "my work");
    fs::create_directories(folder.Root / "ours");
    folder.Write(
        "share/applications/fake.desktop",
        "[Desktop Entry]\nType=Application\nExec=" + (folder.Root / "bin/fake-browser").string() +
            " %u\n" +
            (c.PathKey.empty() ? "" : "Path=" + (folder.Root / c.PathKey).string() + "\n"));
    folder.Write("config/mimeapps.list", "[Default Applications]\ntext/html=fake.desktop\n");
    TXdgAssociations view(PathsOf(folder.Root));
    auto launcher = CreateLauncher();
    const fs::path before = fs::current_path();
    fs::current_path(folder.Root / "ours");
    const bool opened = OpenInBrowser("http://x/", view, *launcher);
    fs::current_path(before);
    EXPECT_EQ(opened, c.Folder.has_value());
    EXPECT_TRUE(NoChildLeft());
    if (!c.Folder) {
      EXPECT_FALSE(fs::exists(record.string() + ".sid"));
      continue;
    }
    // The arguments file comes last: the program is done writing.
    ASSERT_TRUE(WaitForFile(record).has_value());
    auto ran = WaitForFile(record.string() + ".cwd");
    ASSERT_TRUE(ran.has_value());
    const fs::path expected = *c.Folder == "." ? folder.Root / "ours" : folder.Root / *c.Folder;
    EXPECT_EQ(fs::path(Trimmed(*ran)), fs::canonical(expected));
  }
}

// A line that breaks the Exec rules is reported, naming its file, and
// nothing is started.
TEST(LauncherTest, InvalidExecLineReportedNotRun) {
  TTempFolder folder;
  const fs::path record = folder.Root / "record";
  folder.Write("bin/fake-browser", FakeBrowser(record), true);
  const fs::path file = folder.Root / "share/applications/fake.desktop";
  folder.Write("share/applications/fake.desktop", "[Desktop Entry]\nType=Application\nExec=" +
                                                      (folder.Root / "bin/fake-browser").string() +
                                                      " %u;touch OWNED\n");
  folder.Write("config/mimeapps.list", "[Default Applications]\ntext/html=fake.desktop\n");
  TXdgAssociations view(PathsOf(folder.Root));
  TCountingLauncher launcher;
  try {
    OpenInBrowser("http://x/", view, launcher);
    ADD_FAILURE() << "no error reported";
  } catch (const EExecLineError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find(file.string()), std::string::npos) << message;
    EXPECT_NE(message.find("';'"), std::string::npos) << message;
  }
  EXPECT_EQ(launcher.Calls, 0);
  EXPECT_TRUE(NoChildLeft());
  EXPECT_FALSE(fs::exists(record.string() + ".sid"));
}

TEST(LauncherTest, StartedDetachedWithNullInput) {
  TTempFolder folder;
  const fs::path record = folder.Root / "record";
  folder.Write("fake-browser", FakeBrowser(record), true);
  auto launcher = CreateLauncher();
  ASSERT_TRUE(
      launcher->Launch((folder.Root / "fake-browser").string(), TArgumentVector{"a", "", "b c"}));
  EXPECT_TRUE(NoChildLeft());
  auto recorded = WaitForFile(record);
  ASSERT_TRUE(recorded.has_value());
  EXPECT_EQ(NulSeparated(*recorded), (std::vector<std::string>{"a", "", "b c"}));
  auto input = WaitForFile(record.string() + ".stdin");
  auto session = WaitForFile(record.string() + ".sid");
  ASSERT_TRUE(input && session);
  EXPECT_EQ(Trimmed(*input), "/dev/null");
  EXPECT_NE(Trimmed(*session), std::to_string(getsid(0)));
  EXPECT_FALSE(Trimmed(*session).empty());
}

TEST(LauncherTest, FailureWhenNothingCanBeExecuted) {
  TTempFolder folder;
  folder.Write("not-executable", "#!/bin/sh\ntouch should-not-run\n", false);
  folder.Write("no-interpreter", "#!/nonexistent/interpreter\n", true);
  fs::create_directories(folder.Root / "folder");
  struct TCase {
    const char* Name;
    std::string Executable;
  };
  const std::vector<TCase> cases = {
      {"empty name", ""},
      {"missing file", (folder.Root / "missing").string()},
      {"not executable", (folder.Root / "not-executable").string()},
      {"missing interpreter", (folder.Root / "no-interpreter").string()},
      {"a folder", (folder.Root / "folder").string()},
  };
  auto launcher = CreateLauncher();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_FALSE(launcher->Launch(c.Executable, TArgumentVector{"http://x"}));
    EXPECT_TRUE(NoChildLeft());
  }
  EXPECT_FALSE(fs::exists(folder.Root / "should-not-run"));
}

// A Windows parameter string is never cut into arguments by some other rule
// here: the program is not started at all.
TEST(LauncherTest, WindowsParametersAreNotSplitHere) {
  TTempFolder folder;
  const fs::path record = folder.Root / "record";
  folder.Write("fake-browser", FakeBrowser(record), true);
  auto launcher = CreateLauncher();
  EXPECT_FALSE(launcher->Launch((folder.Root / "fake-browser").string(),
                                TWindowsParameters{"-url \"http://x/a b\""}));
  EXPECT_TRUE(NoChildLeft());
  EXPECT_FALSE(fs::exists(record.string() + ".sid"));
}

}  // namespace
}  // namespace vantorel
