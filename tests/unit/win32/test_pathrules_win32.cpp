#include <gtest/gtest.h>

#include <string>

#include "app/programdir.h"
#include "platform/base/pathrules.h"
#include "platform/base/systemtext.h"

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

// In Shift-JIS the second byte of U+8868 is 0x5C, the byte of '\\'. The
// test run repeats this program in a Japanese locale (code page 932).
TEST(ProgramDir, TrailByteOfADoubleByteCharacterIsNoDelimiter) {
  const std::string folder = "C:\\\x95\x5C\\";  // C:\<U+8868>\ in code page 932
  if (AnsiToWide(folder) != u"C:\\\u8868\\") GTEST_SKIP() << "the ANSI code page is not 932";
  SetProgramDir(folder + "Vantorel.exe");
  EXPECT_EQ(ProgramDir, folder);
  SetProgramDir("C:\\x\\\x95\x5C");  // a file whose name ends in that byte
  EXPECT_EQ(ProgramDir, "C:\\x\\");
  ClearProgramDir();
}

}  // namespace
}  // namespace vantorel
