#include <gtest/gtest.h>

#include <filesystem>

#include "app/programdir.h"
#include "platform/process.h"

namespace vantorel {
namespace {

TEST(ExecutablePath, IsThisTestProgram) {
  const std::string path = ExecutablePath();
  EXPECT_EQ(path, std::filesystem::canonical("/proc/self/exe").string());
  EXPECT_EQ(std::filesystem::path(path).filename(), "integration_test_process");
  EXPECT_TRUE(std::filesystem::is_regular_file(path));
}

TEST(ExecutablePath, GivesTheProgramDirWithItsTrailingSlash) {
  SetProgramDir(ExecutablePath());
  ASSERT_FALSE(ProgramDir.empty());
  EXPECT_EQ(ProgramDir.back(), '/');
  EXPECT_TRUE(std::filesystem::exists(ProgramDir + "integration_test_process"));
  EXPECT_EQ(std::filesystem::canonical(ProgramDir),
            std::filesystem::canonical(std::filesystem::path(VANTOREL_BINARY_DIR) / "tests"));
  ClearProgramDir();
}

}  // namespace
}  // namespace vantorel
