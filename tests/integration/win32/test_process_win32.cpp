// The program's own path, and the system's expansion of variables and its
// two program folders. A copy of this program run from a path at the classic
// limit, as deep as Wine starts programs, shows that the path is not cut.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>
#include <vector>

#include "platform/process.h"
#include "platform/win32/base/environment.h"

namespace vantorel {
namespace {

// Compares the program's path, the expansion of variables and the system folders with what Windows
// itself reports. The executable has two roles, which main chooses by this flag: with it, the
// process only writes its path to standard output, and without it the tests run. The path test
// copies the executable into deep folders, starts the copy with the flag and reads the answer
// through a pipe. The parent must close its writing end before it reads, and the copy must have
// ended before its file can be deleted.
constexpr char ChildFlag[] = "--path-child";

// The buffer has room for the longest path Windows supports, so this result is never cut and can
// serve as the reference.
std::wstring SelfPath() {
  std::vector<wchar_t> buf(32768);
  const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
  return std::wstring(buf.data(), n);
}

// The first call only counts the bytes and the second fills them in. The length is passed
// explicitly, so no terminating NUL is counted or stored, and empty text gives an empty string.
std::string Narrow(const std::wstring& s) {
  const int n = WideCharToMultiByte(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}

// The lambda takes unsigned char because std::tolower is undefined for the negative values a plain
// char can hold beyond ASCII.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

int RunChild() {
  try {
    const std::string path = ExecutablePath();
    DWORD n = 0;
    // The bytes go out raw, without a newline or text conversion, so the parent can compare them
    // exactly.
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), path.data(), static_cast<DWORD>(path.size()), &n,
              nullptr);
    return 0;
  } catch (const std::system_error&) {
    // A separate exit code lets the parent tell a path that could not be read from one that came
    // back cut.
    return 1;
  }
}

TEST(ProcessWin32Test, ExecutablePathIsThisProgram) {
  const std::string path = ExecutablePath();
  EXPECT_EQ(path, Narrow(SelfPath()));
  EXPECT_NE(Lower(path).find("integration_test_process_win32.exe"), std::string::npos) << path;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST(ProcessWin32Test, PathAtTheClassicLimitComesWhole) {
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  std::wstring folder =
      std::wstring(temp) + L"vantorel-deep-" + std::to_wstring(GetCurrentProcessId());
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << GetLastError();
  std::vector<std::wstring> made{folder};
  // A level is added only while it leaves room for a separator and at least 20 characters of file
  // name. A folder of 60 characters grows to 101, 142, 183 and 224; there 224 + 62 is no longer
  // below 259. The file name then gets 259 - 224 - 1 = 34 characters.
  while (folder.size() + 1 + 40 + 1 + 20 < MAX_PATH - 1) {
    folder += L"\\" + std::wstring(40, L'd');
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << GetLastError();
    made.push_back(folder);
  }
  // The whole path is MAX_PATH - 1 characters, the most a NUL leaves room for.
  const size_t nameLength = MAX_PATH - 1 - folder.size() - 1;
  const std::wstring copy = folder + L"\\" + std::wstring(nameLength - 4, L'p') + L".exe";
  ASSERT_EQ(copy.size(), static_cast<size_t>(MAX_PATH - 1));
  ASSERT_TRUE(CopyFileW(SelfPath().c_str(), copy.c_str(), FALSE));

  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  ASSERT_TRUE(CreatePipe(&read, &write, &inherit, 0));
  // The pipe's ends are created inheritable for the child's sake; the reading end is taken out
  // again, as only the parent uses it.
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = write;
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into its command line, so the text sits in a string that can be
  // changed.
  std::wstring command = L"\"" + copy + L"\" --path-child";
  const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &si, &pi);
  // While the parent held this end the pipe would never report its end, and the reading loop would
  // hang after the child had exited.
  CloseHandle(write);
  std::string said;
  // Neither of the child's own codes is 99, so this value remaining means that no exit code was
  // fetched.
  DWORD code = 99;
  if (started) {
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(read, buf, sizeof buf, &n, nullptr) && n > 0) said.append(buf, n);
    // Waiting comes after the reading, as a child blocked on a full pipe would never end.
    WaitForSingleObject(pi.hProcess, INFINITE);
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  CloseHandle(read);
  DeleteFileW(copy.c_str());
  // RemoveDirectoryW takes only empty folders, so the deepest goes first. The checks on the
  // child's answer follow the cleanup because a failed ASSERT leaves the test at once.
  for (auto it = made.rbegin(); it != made.rend(); ++it) RemoveDirectoryW(it->c_str());
  ASSERT_TRUE(started) << GetLastError();
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(said, Narrow(copy));
}

TEST(EnvironmentWin32Test, VariablesExpandAsTheSystemDoes) {
  const std::string longValue(3000, 'v');
  SetEnvironmentVariableA("VANTOREL_LONG", longValue.c_str());
  struct TCase {
    std::string Text;
    std::string Expected;
  };
  // Text that names no known variable stays as it is: an unknown name keeps its percent signs,
  // "%%" is not reduced to one, and "%1" survives for a later step to fill in.
  const TCase cases[] = {
      {"%SystemRoot%\\notepad.exe", WindowsFolder() + "\\notepad.exe"},
      {"%VANTOREL_NO_SUCH_VARIABLE% x", "%VANTOREL_NO_SUCH_VARIABLE% x"},
      {"100%% sure", "100%% sure"},
      // Longer than any fixed buffer: whole, not cut.
      {"\"%VANTOREL_LONG%\" \"%1\"", "\"" + longValue + "\" \"%1\""},
      {"", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text.substr(0, 60));
    EXPECT_EQ(ExpandEnvironmentText(c.Text), c.Expected);
  }
  // A null value removes the variable, so nothing later in this process sees it.
  SetEnvironmentVariableA("VANTOREL_LONG", nullptr);
}

TEST(EnvironmentWin32Test, SystemFoldersHoldTheSystemsPrograms) {
  const std::string windows = WindowsFolder();
  const std::string system = SystemFolder();
  ASSERT_FALSE(windows.empty());
  ASSERT_FALSE(system.empty());
  // Callers add the separator themselves, as the notepad.exe case above does, so a folder that
  // ended in one would give two.
  EXPECT_NE(windows.back(), '\\');
  EXPECT_NE(system.back(), '\\');
  EXPECT_EQ(Lower(system), Lower(windows) + "\\system32");
  const DWORD attributes = GetFileAttributesA((system + "\\kernel32.dll").c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

}  // namespace
}  // namespace vantorel

int main(int argc, char** argv) {
  // The flag is tested before GoogleTest starts, because anything that printed to standard output
  // would mix with the path the parent compares.
  if (argc >= 2 && std::string(argv[1]) == vantorel::ChildFlag) return vantorel::RunChild();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
