/*
 * Checks the running program's own path against the kernel's link, and the folder derived from it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/programdir.h"
#include "platform/process.h"

namespace vantorel {
namespace {

// The kernel's own answer, links resolved.
TEST(ExecutablePathPosix, IsWhatTheKernelSays) {
  EXPECT_EQ(ExecutablePath(), std::filesystem::canonical("/proc/self/exe").string());
}

TEST(ExecutablePathPosix, ProgramDirIsTheBuildsTestFolder) {
  SetProgramDir(ExecutablePath());
  EXPECT_EQ(std::filesystem::canonical(ProgramDir),
            std::filesystem::canonical(std::filesystem::path(VANTOREL_BINARY_DIR) / "tests"));
  // ProgramDir outlives the test, so it is reset for whatever runs next.
  ClearProgramDir();
}

}  // namespace
}  // namespace vantorel
