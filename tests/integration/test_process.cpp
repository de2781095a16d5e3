// What the process service promises on every system; each build runs it
// against its own (Linux here, Windows under Wine).
#include <gtest/gtest.h>

#include <filesystem>

#include "app/programdir.h"
#include "platform/base/folders.h"
#include "platform/base/pathrules.h"
#include "platform/process.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

TEST(ExecutablePath, IsThisTestProgramWhole) {
  const std::string path = ExecutablePath();
  EXPECT_TRUE(IsAbsolutePath(path)) << path;
  EXPECT_TRUE(fs::is_regular_file(NativePath(path))) << path;
  EXPECT_EQ(NativePath(path).stem(), "integration_test_process");
}

TEST(ExecutablePath, GivesTheProgramDirWithItsTrailingDelimiter) {
  const std::string path = ExecutablePath();
  SetProgramDir(path);
  ASSERT_FALSE(ProgramDir.empty());
  EXPECT_TRUE(IsPathDelimiter(ProgramDir.back())) << ProgramDir;
  EXPECT_EQ(ProgramDir + NativePath(path).filename().string(), path);
  ClearProgramDir();
}

}  // namespace
}  // namespace vantorel
