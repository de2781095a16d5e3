/*
 * Checks the platform's system information, and the machine id text built from it, against what
 * the running Linux system reports by other means. The serial tests point TMPDIR at one folder
 * after another, make a new info object under that setting and compare its answer with stat's
 * output or with the zero fallback. The host name tests compare with the kernel's own name, or
 * with one set in a forked child. The environment belongs to the whole process, so its changes are
 * scoped.
 */
#include <gtest/gtest.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "about/machineid.h"
#include "platform/sysinfo.h"
#include "support/codec.h"
#include "vantorel_version.h"

extern char** environ;

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// Runs a program (no shell) and returns what it wrote to stdout, or nullopt
// when it did not exit with 0.
std::optional<std::string> RunCapture(const std::vector<std::string>& args) {
  // The child's stdout goes into this pipe. It is drained before waitpid, because a child blocked
  // on a full pipe would not exit.
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end has to go, or read would not see end of file when the child
  // exits.
  close(fds[1]);
  std::string out;
  if (rc == 0) {
    char buffer[256];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof(buffer))) > 0) out.append(buffer, n);
  }
  close(fds[0]);
  if (rc != 0) return std::nullopt;
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

// coreutils' stat prints the file-system id as one number, the first word
// above the second; folding its halves gives the serial we expect.
std::optional<uint32_t> FoldedFsidFromStat(const fs::path& folder) {
  const auto out = RunCapture({"stat", "-f", "-c", "%i", folder.string()});
  if (!out) return std::nullopt;
  // The number is hexadecimal without a prefix, and parsing stops at the trailing newline. For
  // 1234567800000001 the halves 12345678 and 00000001 fold to 12345679.
  const uint64_t id = std::stoull(*out, nullptr, 16);
  return static_cast<uint32_t>(id >> 32) ^ static_cast<uint32_t>(id);
}

// Points the temporary folder elsewhere for one scope.
class TTempDirOverride {
 public:
  explicit TTempDirOverride(const std::string& value) {
    // Copied, because setenv may invalidate the pointer from getenv. Old stays without a value
    // when the variable was unset, so the destructor can tell unset from set but empty.
    if (const char* old = std::getenv("TMPDIR")) Old = old;
    setenv("TMPDIR", value.c_str(), 1);
  }
  ~TTempDirOverride() {
    if (Old)
      setenv("TMPDIR", Old->c_str(), 1);
    else
      unsetenv("TMPDIR");
  }

 private:
  std::optional<std::string> Old;
};

fs::path MakeScratchFolder() {
  // The process id keeps test processes that run at the same time apart.
  fs::path dir = fs::path(VANTOREL_BINARY_DIR) / ("sysinfo-test-" + std::to_string(getpid()));
  fs::create_directories(dir);
  return dir;
}

TEST(SystemInfoTest, SerialIsTheFoldedFileSystemIdOfTheTempFolder) {
  const fs::path scratch = MakeScratchFolder();
  std::vector<std::string> folders = {fs::temp_directory_path().string(), "/proc",
                                      scratch.string()};
  if (fs::is_directory("/dev/shm")) folders.push_back("/dev/shm");
  if (fs::is_directory("/run")) folders.push_back("/run");
  for (const std::string& folder : folders) {
    SCOPED_TRACE(folder);
    const std::optional<uint32_t> expected = FoldedFsidFromStat(folder);
    ASSERT_TRUE(expected.has_value()) << "stat -f failed";
    // Declared before system, so TMPDIR holds for its creation and both queries and is put back
    // only after the object is gone.
    TTempDirOverride temp(folder);
    auto system = CreateSystemInfo();
    EXPECT_EQ(system->TempVolumeSerialNumber(), expected);
    // Eight digits and the terminating null; a serial of 1A2B is padded to 00001A2B.
    char text[9];
    std::snprintf(text, sizeof(text), "%08X", *expected);
    EXPECT_EQ(TempVolumeSerial(*system), text);
  }
  fs::remove_all(scratch);
}

TEST(SystemInfoTest, UnreadableTempFolderGivesZeroSerial) {
  const fs::path scratch = MakeScratchFolder();
  const fs::path file = scratch / "not-a-folder";
  std::ofstream(file) << "x";
  // A regular file lies on a file system too, so the second place gives no serial only if the path
  // must be a folder.
  const std::string places[] = {(scratch / "missing" / "deeper").string(), file.string()};
  for (const std::string& place : places) {
    SCOPED_TRACE(place);
    TTempDirOverride temp(place);
    auto system = CreateSystemInfo();
    EXPECT_EQ(system->TempVolumeSerialNumber(), std::nullopt);
    EXPECT_EQ(TempVolumeSerial(*system), "00000000");
    const std::string plain = DecodeText(MachineIdString(*system));
    EXPECT_NE(plain.find(std::string("|00000000|0|") + BuildNumber + "|"), std::string::npos)
        << plain;
  }
  fs::remove_all(scratch);
}

TEST(SystemInfoTest, ComputerNameIsTheKernelHostName) {
  std::ifstream in("/proc/sys/kernel/hostname");
  std::string expected;
  std::getline(in, expected);
  // An empty name would let the comparisons below pass without showing anything.
  ASSERT_FALSE(expected.empty());
  auto system = CreateSystemInfo();
  EXPECT_EQ(system->ComputerName(), expected);
  const std::string plain = DecodeText(MachineIdString(*system));
  // For the host name "box" the last five characters of the decoded id must be "|box|".
  EXPECT_EQ(plain.substr(plain.size() - expected.size() - 2), "|" + expected + "|");
}

// A host name of the longest length Linux allows is used whole. The name is
// set in a private UTS namespace of a child, so the machine keeps its own.
TEST(SystemInfoTest, LongestHostNameIsUsedWhole) {
  // The dotted name would show a cut at the first dot.
  const std::string names[] = {std::string(15, 'n'), "a-rather-long-host-name.example.org",
                               std::string(64, 'z')};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Must come before sethostname, which would otherwise rename the machine itself.
      if (unshare(CLONE_NEWUTS) != 0) _exit(77);
      if (sethostname(name.c_str(), name.size()) != 0) _exit(77);
      auto system = CreateSystemInfo();
      const bool same = system->ComputerName() == name;
      const bool whole =
          DecodeText(MachineIdString(*system))
              .find("|" + std::string(BuildNumber) + "|" + name + "|") != std::string::npos;
      // A failed expectation in the child would not reach the parent's result, so the exit code
      // carries the verdict. _exit also skips the exit handlers and stdio buffers copied by fork.
      _exit(same && whole ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no permission for a private host name";
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

}  // namespace
}  // namespace vantorel
