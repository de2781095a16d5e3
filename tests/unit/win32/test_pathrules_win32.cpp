#include <gtest/gtest.h>

#include <string>

#include "platform/pathrules.h"
#include "support/programdir.h"

namespace vantorel {
namespace {

TEST(PathRules, BothSlashesDelimitAndDrivesRoot) {
  EXPECT_TRUE(IsPathDelimiter('\\'));
  EXPECT_TRUE(IsPathDelimiter('/'));
  EXPECT_FALSE(IsPathDelimiter(':'));
  EXPECT_EQ(PathDelimiter(), '\\');
  EXPECT_EQ(PathListSeparator(), ';');

  const struct {
    std::string Path;
    bool Absolute;
  } cases[] = {
      {"C:\\Windows", true},  {"c:/windows", true}, {"C:\\", true}, {"\\\\server\\share\\x", true},
      {"\\\\?\\C:\\x", true}, {"C:Windows", false},  // relative to drive C's current folder
      {"C:", false},          {"\\Windows", false},  // relative to the current drive
      {"/usr/bin", false},    {"Windows", false},   {"", false},    {"1:\\x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(IsAbsolutePath(c.Path), c.Absolute);
  }
}

TEST(ProgramDir, KeepsTheFolderWithItsTrailingDelimiter) {
  const struct {
    std::string Path, Dir;
  } cases[] = {
      {"C:\\Program Files\\Vantorel\\Vantorel.exe", "C:\\Program Files\\Vantorel\\"},
      {"C:\\Vantorel.exe", "C:\\"},
      {"C:/mixed\\and/Vantorel.exe", "C:/mixed\\and/"},
      {"\\\\server\\share\\Vantorel.exe", "\\\\server\\share\\"},
      {"\\\\?\\C:\\long\\Vantorel.exe", "\\\\?\\C:\\long\\"},
      {"C:Vantorel.exe", "C:"},
      {"Vantorel.exe", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    SetProgramDir(c.Path);
    EXPECT_EQ(ProgramDir, c.Dir);
  }
  ClearProgramDir();
  EXPECT_TRUE(ProgramDir.empty());
}

}  // namespace
}  // namespace vantorel
