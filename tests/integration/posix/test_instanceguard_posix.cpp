#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/instanceguard.h"
#include "tempdir.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testfixture::TTempDir;

// A child process that tries the guard and reports 'H' (holds it), 'E'
// (another holds it) or 'N' (no guard), then keeps whatever it got until
// released.
class TGuardChild {
 public:
  // goFd: when not -1, the child waits for EOF on it before trying, so that
  // several children can be let loose at the same moment.
  TGuardChild(const std::string& name, int goFd, const std::vector<int>& foreignFds) {
    int report[2], release[2];
    if (pipe(report) != 0 || pipe(release) != 0) return;
    Pid = fork();
    if (Pid == 0) {
      for (int fd : foreignFds) close(fd);
      close(report[0]);
      close(release[1]);
      char byte;
      if (goFd >= 0) {
        while (read(goFd, &byte, 1) > 0) {
        }
        close(goFd);
      }
      std::unique_ptr<IInstanceGuard> guard;
      try {
        guard = CreateInstanceGuard(name);
      } catch (const EInstanceGuardError&) {
      }
      char result = guard == nullptr ? 'N' : guard->AlreadyExists() ? 'E' : 'H';
      if (write(report[1], &result, 1) != 1) _exit(3);
      while (read(release[0], &byte, 1) > 0) {
      }
      guard.reset();
      _exit(0);
    }
    close(report[1]);
    close(release[0]);
    Report = report[0];
    Release = release[1];
  }
  ~TGuardChild() { Stop(); }

  char Result() {
    char byte = '?';
    if (Report >= 0 && read(Report, &byte, 1) != 1) byte = '?';
    return byte;
  }
  // Ends the child, by letting it go or by SIGKILL, and reaps it.
  void Stop(bool kill = false) {
    if (Pid > 0) {
      if (kill) ::kill(Pid, SIGKILL);
      close(Release);
      close(Report);
      int status = 0;
      waitpid(Pid, &status, 0);
      Pid = -1;
    }
  }
  std::vector<int> Fds() const { return {Report, Release}; }
  pid_t Pid = -1;

 private:
  int Report = -1;
  int Release = -1;
};

// The message of the guard's failure; empty when a guard was made.
std::string GuardFailure(const std::string& name) {
  try {
    auto guard = CreateInstanceGuard(name);
    if (guard == nullptr) return "null guard";
    return std::string();
  } catch (const EInstanceGuardError& error) {
    return error.what();
  }
}

class InstanceGuard : public testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    if (old != nullptr) SavedRuntime = old;
    fs::permissions(Runtime.Path(), fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", Runtime.Path().c_str(), 1);
  }
  void TearDown() override {
    if (SavedRuntime.empty()) {
      unsetenv("XDG_RUNTIME_DIR");
    } else {
      setenv("XDG_RUNTIME_DIR", SavedRuntime.c_str(), 1);
    }
  }
  TTempDir Runtime;
  std::string SavedRuntime;
  const std::string Name = "vantorel-test";
};

TEST_F(InstanceGuard, SecondGuardInTheSameProcessSeesTheFirst) {
  auto first = CreateInstanceGuard(Name);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->AlreadyExists());
  auto second = CreateInstanceGuard(Name);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->AlreadyExists());
  EXPECT_FALSE(CreateInstanceGuard("vantorel-other")->AlreadyExists());

  struct stat st {};
  ASSERT_EQ(lstat((Runtime.Path() / (Name + ".lock")).c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  first.reset();
  second.reset();
  auto third = CreateInstanceGuard(Name);
  ASSERT_NE(third, nullptr);
  EXPECT_FALSE(third->AlreadyExists());
}

TEST_F(InstanceGuard, HolderBlocksOthersUntilItEnds) {
  for (bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "holder killed" : "holder exits");
    TGuardChild holder(Name, -1, {});
    ASSERT_EQ(holder.Result(), 'H');
    TGuardChild second(Name, -1, holder.Fds());
    EXPECT_EQ(second.Result(), 'E');
    second.Stop();
    auto mine = CreateInstanceGuard(Name);
    ASSERT_NE(mine, nullptr);
    EXPECT_TRUE(mine->AlreadyExists());
    mine.reset();

    holder.Stop(killed);
    mine = CreateInstanceGuard(Name);
    ASSERT_NE(mine, nullptr);
    EXPECT_FALSE(mine->AlreadyExists());
  }
}

TEST_F(InstanceGuard, CopiesStartedTogetherLeaveExactlyOneRunning) {
  constexpr int Rounds = 20, Copies = 4;
  for (int round = 0; round < Rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<std::unique_ptr<TGuardChild>> children;
    std::vector<int> parentFds = {go[1]};
    for (int i = 0; i < Copies; ++i) {
      children.push_back(std::make_unique<TGuardChild>(Name, go[0], parentFds));
      for (int fd : children.back()->Fds()) parentFds.push_back(fd);
    }
    close(go[0]);
    close(go[1]);  // all children start at once
    std::string results;
    for (auto& child : children) results += child->Result();
    EXPECT_EQ(std::count(results.begin(), results.end(), 'H'), 1) << results;
    EXPECT_EQ(std::count(results.begin(), results.end(), 'E'), Copies - 1) << results;
  }
}

TEST_F(InstanceGuard, PlantedPathsAreNotFollowed) {
  struct TCase {
    std::string Name;
    std::function<void(const fs::path& lock, const fs::path& elsewhere)> Plant;
    std::string Reason;
  };
  const std::vector<TCase> cases = {
      {"dangling symlink",
       [](const fs::path& lock, const fs::path& elsewhere) {
         fs::create_symlink(elsewhere / "target", lock);
       },
       "it is a symbolic link"},
      {"symlink to a file",
       [](const fs::path& lock, const fs::path& elsewhere) {
         std::ofstream(elsewhere / "target") << "precious";
         fs::create_symlink(elsewhere / "target", lock);
       },
       "it is a symbolic link"},
      {"fifo", [](const fs::path& lock, const fs::path&) { mkfifo(lock.c_str(), 0600); },
       "it is not a regular file"},
      {"folder", [](const fs::path& lock, const fs::path&) { fs::create_directory(lock); },
       "it is a folder"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir elsewhere;
    const fs::path lock = Runtime.Path() / (Name + ".lock");
    c.Plant(lock, elsewhere.Path());
    const bool hadTarget = fs::exists(elsewhere.Path() / "target");
    const std::string failure = GuardFailure(Name);
    // Not a running copy: the user is told which file is in the way.
    EXPECT_NE(failure.find("'" + lock.string() + "'"), std::string::npos) << failure;
    EXPECT_NE(failure.find(c.Reason), std::string::npos) << failure;
    EXPECT_EQ(fs::exists(elsewhere.Path() / "target"), hadTarget);
    if (hadTarget) {
      std::ifstream in(elsewhere.Path() / "target");
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
    }
    fs::remove(lock);
  }
}

TEST_F(InstanceGuard, NamesThatAreNotPlainFileNamesGiveNoGuard) {
  const std::vector<std::string> names = {"",    ".",         "..",
                                          "a/b", "../escape", std::string("x\0y", 3)};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_NE(GuardFailure(name).find("is not a plain file name"), std::string::npos);
  }
  EXPECT_TRUE(fs::is_empty(Runtime.Path()));
}

// Without XDG_RUNTIME_DIR the lock lives in /tmp/<name>-<uid>, which must
// be a private folder of ours.
TEST_F(InstanceGuard, FallbackFolderMustBePrivateAndOurs) {
  const std::string name = "vantorel-guardtest-" + std::to_string(getpid());
  const fs::path folder = "/tmp/" + name + "-" + std::to_string(geteuid());
  TTempDir elsewhere;
  struct TCase {
    std::string Name;
    std::function<void()> Prepare;
    std::string Reason;  // empty: the guard works
  };
  const std::vector<TCase> cases = {
      {"created when missing", [] {}, ""},
      {"existing private folder",
       [&] { fs::create_directory(folder), fs::permissions(folder, fs::perms::owner_all); }, ""},
      {"open to others",
       [&] {
         fs::create_directory(folder);
         fs::permissions(folder, fs::perms::all);
       },
       "other users have access to it (mode 0777)"},
      {"readable by the group",
       [&] {
         fs::create_directory(folder);
         fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read);
       },
       "other users have access to it (mode 0740)"},
      {"symlink to a private folder",
       [&] {
         fs::permissions(elsewhere.Path(), fs::perms::owner_all);
         fs::create_directory_symlink(elsewhere.Path(), folder);
       },
       "it is a symbolic link"},
      {"a file", [&] { std::ofstream(folder) << "x"; }, "it is not a folder"},
      // Root may chown; elsewhere the row cannot be built and is left out.
      {"owned by another user",
       [&] {
         fs::create_directory(folder);
         fs::permissions(folder, fs::perms::owner_all);
         if (geteuid() == 0 && chown(folder.c_str(), 65534, 65534) != 0) ADD_FAILURE();
       },
       geteuid() == 0 ? "it belongs to another user (uid 65534)" : ""},
  };
  unsetenv("XDG_RUNTIME_DIR");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove_all(folder);
    c.Prepare();
    const std::string failure = GuardFailure(name);
    if (c.Reason.empty()) {
      EXPECT_EQ(failure, "");
      struct stat st {};
      ASSERT_EQ(lstat(folder.c_str(), &st), 0);
      EXPECT_TRUE(S_ISDIR(st.st_mode));
      EXPECT_EQ(st.st_mode & 0777, 0700u);
      EXPECT_TRUE(fs::exists(folder / (name + ".lock")));
    } else {
      EXPECT_EQ(failure, "Cannot use the lock folder '" + folder.string() + "': " + c.Reason);
      EXPECT_TRUE(fs::is_empty(elsewhere.Path()));
    }
  }
  fs::remove_all(folder);
}

// $XDG_RUNTIME_DIR is held to the same rule: a folder of ours that nobody
// else can write to. A failure names the folder, never "already running".
TEST_F(InstanceGuard, RuntimeFolderMustBeOursAndClosedToWriters) {
  struct TCase {
    std::string Name;
    fs::perms Mode;
    uid_t Owner;
    std::string Reason;  // empty: the guard works
  };
  const uid_t me = geteuid();
  std::vector<TCase> cases = {
      {"private", fs::perms::owner_all, me, ""},
      {"readable by others (still ours alone to write)",
       fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read, me, ""},
      {"writable by all", fs::perms::all, me, "other users have access to it (mode 0777)"},
      {"writable by the group", fs::perms::owner_all | fs::perms::group_write, me,
       "other users have access to it (mode 0720)"},
  };
  // Only root can hand a folder to another user; elsewhere that row is left
  // out rather than passed.
  if (me == 0) {
    cases.push_back({"owned by another user", fs::perms::owner_all, 65534,
                     "it belongs to another user (uid 65534)"});
  }
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir runtime;
    fs::permissions(runtime.Path(), c.Mode);
    if (c.Owner != me) {
      ASSERT_EQ(chown(runtime.Path().c_str(), c.Owner, c.Owner), 0);
    }
    setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    const std::string failure = GuardFailure(Name);
    if (c.Reason.empty()) {
      EXPECT_EQ(failure, "");
      EXPECT_TRUE(fs::exists(runtime.Path() / (Name + ".lock")));
    } else {
      EXPECT_EQ(failure,
                "Cannot use the runtime folder '" + runtime.Path().string() + "': " + c.Reason);
      EXPECT_TRUE(fs::is_empty(runtime.Path()));
    }
  }
  {
    SCOPED_TRACE("missing");
    const fs::path gone = Runtime.Path() / "gone";
    setenv("XDG_RUNTIME_DIR", gone.c_str(), 1);
    EXPECT_EQ(GuardFailure(Name),
              "Cannot use the runtime folder '" + gone.string() + "': No such file or directory");
  }
}

}  // namespace
}  // namespace vantorel
