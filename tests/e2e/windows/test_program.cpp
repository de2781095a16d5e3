// The shipped wiring under Wine (with the processor source Wine can give):
// the first start writes the settings' defaults, and a close from outside
// ends the program with status 0.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/base/systemtext.h"
#include "support/codec.h"
#include "support/fixedtexts.h"

namespace {

using namespace vantorel;

// Generous bounds for a slow machine; a healthy run takes a second or two.
constexpr DWORD StartLimitMs = 120000;
constexpr DWORD ExitLimitMs = 120000;
constexpr DWORD PollMs = 50;

std::wstring Wide(const std::string& text) {
  const std::u16string wide = AnsiToWide(text);
  return std::wstring(wide.begin(), wide.end());
}

std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH]{};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring result(path, length);
  return result.substr(0, result.find_last_of(L'\\') + 1);
}

std::wstring SettingsKey() {
  std::wstring key = Wide(DecodeText(SettingsKeyBase) + DecodeText(SettingsKeyName));
  if (!key.empty() && key.front() == L'\\') key.erase(0, 1);
  return key;
}

class TRunningProgram {
 public:
  explicit TRunningProgram(const std::wstring& path) {
    std::wstring commandLine = L"\"" + path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    Started = CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &startup, &Process) != FALSE;
  }
  ~TRunningProgram() {
    if (!Started) return;
    if (WaitForSingleObject(Process.hProcess, 0) == WAIT_TIMEOUT)
      TerminateProcess(Process.hProcess, 99);
    CloseHandle(Process.hThread);
    CloseHandle(Process.hProcess);
  }
  bool Running() const { return WaitForSingleObject(Process.hProcess, 0) == WAIT_TIMEOUT; }
  // The main window of this process, once it has one.
  HWND WaitForWindow() const {
    for (DWORD waited = 0; waited < StartLimitMs && Running(); waited += PollMs) {
      for (HWND window = FindWindowW(L"VantorelMainWindow", nullptr); window;
           window = FindWindowExW(nullptr, window, L"VantorelMainWindow", nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == Process.dwProcessId) return window;
      }
      Sleep(PollMs);
    }
    return nullptr;
  }
  // The exit status, or -1 when it did not end in time.
  long WaitForExit() const {
    if (WaitForSingleObject(Process.hProcess, ExitLimitMs) != WAIT_OBJECT_0) return -1;
    DWORD status = 0;
    GetExitCodeProcess(Process.hProcess, &status);
    return static_cast<long>(status);
  }
  bool Started = false;
  PROCESS_INFORMATION Process{};
};

bool ReadDword(HKEY key, const wchar_t* name, DWORD& value) {
  DWORD type = 0, size = sizeof(value);
  return RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
             ERROR_SUCCESS &&
         type == REG_DWORD;
}

bool ReadString(HKEY key, const wchar_t* name, std::wstring& value) {
  wchar_t buffer[1024]{};
  DWORD type = 0, size = sizeof(buffer) - sizeof(wchar_t);
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
          ERROR_SUCCESS ||
      type != REG_SZ)
    return false;
  value = buffer;
  return true;
}

TEST(WindowsProgram, FirstStartWritesDefaultSettingsAndOutsideCloseEndsWithZero) {
  const std::wstring key = SettingsKey();
  ASSERT_FALSE(key.empty());
  // A first start: no settings from an earlier run of this test.
  RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
  RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());

  TRunningProgram program(ProgramFolder() + L"vantorel.exe");
  ASSERT_TRUE(program.Started) << "CreateProcessW failed: " << GetLastError();
  const HWND window = program.WaitForWindow();
  ASSERT_NE(window, nullptr) << "the program ended or never made its window";
  // Hidden: it has no place on the taskbar or the screen.
  EXPECT_FALSE(IsWindowVisible(window));

  // Handled only once the start-up sequence has run.
  ASSERT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
  EXPECT_EQ(program.WaitForExit(), 0);

  HKEY settings = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &settings), ERROR_SUCCESS);
  DWORD busyAlert = 7, saveLog = 7;
  std::wstring logFile;
  EXPECT_TRUE(ReadDword(settings, L"BusyAlert", busyAlert));
  EXPECT_TRUE(ReadDword(settings, L"SaveLog", saveLog));
  EXPECT_TRUE(ReadString(settings, L"LogFile", logFile));
  RegCloseKey(settings);
  EXPECT_EQ(busyAlert, 1u);
  EXPECT_EQ(saveLog, 0u);
  EXPECT_EQ(logFile, ProgramFolder() + Wide(DecodeText(ProductName)) + L".log");
  // The log is off at first start: nothing was written beside the program.
  EXPECT_EQ(GetFileAttributesW(logFile.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
