#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <optional>

#include "app/programdir.h"
#include "app/settings.h"
#include "launch/environment.h"
#include "platform/base/folders.h"
#include "tempdir.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testfixture::TTempDir;

// Beside the program, as a Windows user of this tool expects it.
TEST(DefaultLogFolderWin32, IsTheProgramsFolder) {
  EXPECT_EQ(DefaultLogFolder("C:\\Tools\\Vantorel\\", "Vantorel"), "C:\\Tools\\Vantorel\\");
  SetProgramDir("D:\\Portable Apps\\Vantorel\\vantorel.exe");
  EXPECT_EQ(DefaultLogFile(), "D:\\Portable Apps\\Vantorel\\Vantorel.log");
  ClearProgramDir();
}

TEST(DefaultLogFolderWin32, TheTempFolderBeforeTheProgramsFolderIsKnown) {
  const std::string folder = DefaultLogFolder("", "Vantorel");
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '\\');
  EXPECT_EQ(NativePath(folder).lexically_normal(), fs::temp_directory_path().lexically_normal());
  // The C runtime cannot look up a folder named with a trailing delimiter.
  EXPECT_TRUE(fs::is_directory(NativePath(folder).parent_path())) << folder;
}

// The program's paths are ANSI text; the file system library must get the
// characters they stand for, not the bytes read some other way.
TEST(NativePathWin32, ReadsTheAnsiCodePage) {
  if (GetACP() != 1252) GTEST_SKIP() << "the case is written for code page 1252";
  EXPECT_EQ(NativePath("C:\\caf\xE9\\v.log").wstring(), L"C:\\caf\u00E9\\v.log");
  TTempDir temp;
  fs::create_directory(temp.Path() / L"caf\u00E9");
  const std::string ansiFolder = temp.String() + "\\caf\xE9";
  EXPECT_TRUE(LogPathUsable(ansiFolder + "\\v.log"));
  EnsureLogFolder(ansiFolder + "\\sub\\v.log");
  EXPECT_TRUE(fs::is_directory(temp.Path() / L"caf\u00E9" / L"sub"));
}

// Without PATH a program is still found where Windows would look.
TEST(ProgramSearchPathWin32, UnsetPathSearchesTheSystemFolder) {
  const auto noPath = [](const std::string&) { return std::optional<std::string>(); };
  wchar_t system[MAX_PATH + 1];
  const UINT length = GetSystemDirectoryW(system, MAX_PATH + 1);
  ASSERT_GT(length, 0u);
  const fs::path expected = fs::path(std::wstring(system, length)) / "notepad.exe";
  ASSERT_TRUE(fs::is_regular_file(expected));
  const std::string found = FindInSystemFolders("notepad.exe", noPath);
  ASSERT_FALSE(found.empty());
  EXPECT_TRUE(fs::equivalent(NativePath(found), expected)) << found;
}

}  // namespace
}  // namespace vantorel
