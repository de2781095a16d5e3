// The shipped program under Wine (which has no processor counters: the
// kernel's times drive its gauge): the first start writes the settings'
// defaults, a close from outside ends it with status 0, and so do the
// session's messages that should.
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

// The session's end as Windows tells it to the hidden window, with the log
// on: the Restart Manager's close (an installer replacing the program) ends
// the process as Exit would, a cancelled log-off keeps it, a log-off ends it.
struct TSessionCase {
  const char* Name;
  WPARAM Ends;
  LPARAM Reason;
  bool EndsNow;
};

class WindowsProgramSession : public ::testing::TestWithParam<TSessionCase> {};

std::string FileText(const std::wstring& path) {
  std::string text;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return text;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) text.append(buffer, got);
  CloseHandle(file);
  return text;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_P(WindowsProgramSession, EndsOrGoesOnAsTheSessionSays) {
  const TSessionCase& c = GetParam();
  const std::wstring key = SettingsKey();
  const std::wstring log = ProgramFolder() + L"session-" + Wide(c.Name) + L".log";
  DeleteFileW(log.c_str());
  HKEY settings = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                            &settings, nullptr),
            ERROR_SUCCESS);
  const DWORD on = 1;
  RegSetValueExW(settings, L"SaveLog", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on);
  RegSetValueExW(settings, L"LogFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(log.c_str()),
                 static_cast<DWORD>((log.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(settings);

  TRunningProgram program(ProgramFolder() + L"vantorel.exe");
  ASSERT_TRUE(program.Started) << "CreateProcessW failed: " << GetLastError();
  const HWND window = program.WaitForWindow();
  ASSERT_NE(window, nullptr) << "the program ended or never made its window";
  // The opening line is the start-up's last step.
  for (DWORD waited = 0; waited < StartLimitMs && Count(FileText(log), "Open by user") == 0;
       waited += PollMs)
    Sleep(PollMs);
  DWORD_PTR answer = 0;
  ASSERT_TRUE(SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, c.Reason, SMTO_NORMAL,
                                  StartLimitMs, &answer));
  EXPECT_EQ(answer, static_cast<DWORD_PTR>(TRUE));
  ASSERT_TRUE(SendMessageTimeoutW(window, WM_ENDSESSION, c.Ends, c.Reason, SMTO_NORMAL,
                                  StartLimitMs, &answer));
  if (c.EndsNow) {
    EXPECT_EQ(program.WaitForExit(), 0) << "the program did not end by itself";
  } else {
    // Handled by now (the send waited for it): the program goes on.
    EXPECT_TRUE(program.Running());
    EXPECT_TRUE(IsWindow(window));
    ASSERT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
    EXPECT_EQ(program.WaitForExit(), 0);
  }
  // One close entry, written at the session's query, whatever followed.
  const std::string text = FileText(log);
  EXPECT_EQ(Count(text, "  Open by user\r\n"), 1u) << text;
  EXPECT_EQ(Count(text, "  Closed\r\n"), 1u) << text;
  EXPECT_EQ(text.substr(text.size() - 8), "Closed\r\n") << text;
  DeleteFileW(log.c_str());
}

const TSessionCase SessionCases[] = {
    {"RestartManagerClose", TRUE, ENDSESSION_CLOSEAPP, true},
    {"LogOffCancelled", FALSE, 0, false},
    {"LogOff", TRUE, ENDSESSION_LOGOFF, true},
};
INSTANTIATE_TEST_SUITE_P(All, WindowsProgramSession, ::testing::ValuesIn(SessionCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
