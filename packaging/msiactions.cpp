// The Windows installer's own steps (packaging/vantorel.wxs), in a DLL that
// the MSI carries in its Binary table and never installs:
// - CloseRunningCopies, before the files are checked for use: asks the copy
//   of the program that runs from the installed file to close, as a close
//   from outside does (WM_CLOSE to its hidden main window), and waits for it
//   to end. Windows Installer's Restart Manager support would find it too,
//   but only on Windows and only once the file is seen in use; Wine has
//   none, and deletes a running program's file, leaving the copy running.
//   A copy started from elsewhere (the zip) is left alone.
// - RemoveLoginEntry, once a removal is done: deletes the program's "Start
//   with Windows" value from the Run key if it starts the installed file.
// - RememberLoginEntry and RestoreLoginEntry, around an upgrade's removal of
//   the older version: keep that value (see below).
// All read the installed program's path from the property VANTOREL_PROGRAM,
// which the package sets once the folders are known. None fails the
// installation: a copy that will not close is left to Windows Installer's
// handling of files in use.
// clang-format off
#include <windows.h>
#include <msi.h>
#include <msiquery.h>
#include <shellapi.h>
// clang-format on

#include <string>
#include <vector>

#include "gui/win32/trayhost.h"
#include "support/codec.h"
#include "support/fixedtexts.h"

namespace {

// Long enough for the close query and the closing log entry, short enough
// that an installer waiting for a stuck copy does not seem hung.
constexpr DWORD CloseWaitMs = 15000;
constexpr const wchar_t* RunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

void Log(MSIHANDLE install, const std::wstring& text) {
  const MSIHANDLE record = MsiCreateRecord(1);
  if (!record) return;
  const std::wstring line = L"Vantorel: " + text;
  MsiRecordSetStringW(record, 0, line.c_str());
  MsiProcessMessage(install, INSTALLMESSAGE_INFO, record);
  MsiCloseHandle(record);
}

std::wstring Property(MSIHANDLE install, const wchar_t* name) {
  DWORD size = 0;
  wchar_t empty[1] = L"";
  if (MsiGetPropertyW(install, name, empty, &size) != ERROR_MORE_DATA) return {};
  std::wstring value(size + 1, L'\0');
  ++size;
  if (MsiGetPropertyW(install, name, value.data(), &size) != ERROR_SUCCESS) return {};
  value.resize(size);
  return value;
}

// The name a Windows path has on disk: short (8.3) parts made long where
// the file is still there.
std::wstring LongPath(const std::wstring& path) {
  const DWORD size = GetLongPathNameW(path.c_str(), nullptr, 0);
  if (size == 0) return path;
  std::wstring out(size, L'\0');
  const DWORD written = GetLongPathNameW(path.c_str(), out.data(), size);
  if (written == 0 || written >= size) return path;
  out.resize(written);
  return out;
}

// Windows paths compare without regard to case.
bool SamePath(const std::wstring& a, const std::wstring& b) {
  const std::wstring la = LongPath(a), lb = LongPath(b);
  return CompareStringOrdinal(la.c_str(), static_cast<int>(la.size()), lb.c_str(),
                              static_cast<int>(lb.size()), TRUE) == CSTR_EQUAL;
}

std::wstring ImageOf(HANDLE process) {
  std::wstring path(32768, L'\0');
  DWORD size = static_cast<DWORD>(path.size());
  if (!QueryFullProcessImageNameW(process, 0, path.data(), &size)) return {};
  path.resize(size);
  return path;
}

std::wstring Wide(const std::string& ansi) {
  const int size =
      MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), out.data(), size);
  return out;
}

BOOL CALLBACK CollectMainWindow(HWND window, LPARAM into) {
  wchar_t name[64]{};
  GetClassNameW(window, name, 64);
  if (std::wstring(name) == vantorel::MainWindowClass)
    reinterpret_cast<std::vector<HWND>*>(into)->push_back(window);
  return TRUE;
}

}  // namespace

extern "C" __declspec(dllexport) UINT __stdcall CloseRunningCopies(MSIHANDLE install) {
  const std::wstring program = Property(install, L"VANTOREL_PROGRAM");
  if (program.empty()) {
    Log(install, L"no program path; no running copy looked for");
    return ERROR_SUCCESS;
  }
  std::vector<HWND> windows;
  EnumWindows(CollectMainWindow, reinterpret_cast<LPARAM>(&windows));
  std::vector<HANDLE> closing;
  for (HWND window : windows) {
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, id);
    if (!process) continue;
    const std::wstring image = ImageOf(process);
    if (!SamePath(image, program)) {
      Log(install, L"left running, not the installed copy: " + image);
      CloseHandle(process);
      continue;
    }
    Log(install, L"asking process " + std::to_wstring(id) + L" to close");
    PostMessageW(window, WM_CLOSE, 0, 0);
    closing.push_back(process);
  }
  const DWORD deadline = GetTickCount() + CloseWaitMs;
  for (HANDLE process : closing) {
    const DWORD now = GetTickCount();
    const DWORD left = static_cast<LONG>(deadline - now) > 0 ? deadline - now : 0;
    if (WaitForSingleObject(process, left) == WAIT_OBJECT_0)
      Log(install, L"the running copy has closed");
    else
      Log(install, L"a running copy did not close in time");
    CloseHandle(process);
  }
  return ERROR_SUCCESS;
}

namespace {

// The program's "Start with Windows" value: its name and command line.
struct TLoginEntry {
  HKEY Key = nullptr;  // the Run key, open for reading and writing
  std::wstring Name;
  std::wstring Command;  // empty when there is none
  TLoginEntry() = default;
  TLoginEntry(const TLoginEntry&) = delete;
  TLoginEntry& operator=(const TLoginEntry&) = delete;
  ~TLoginEntry() {
    if (Key) RegCloseKey(Key);
  }
};

// The program names its Run value after the product.
std::wstring LoginEntryName() {
  return Wide(vantorel::DecodeText(vantorel::ProductName));
}

void ReadLoginEntry(TLoginEntry& entry) {
  entry.Name = LoginEntryName();
  if (RegOpenKeyExW(HKEY_CURRENT_USER, RunKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &entry.Key) !=
      ERROR_SUCCESS) {
    entry.Key = nullptr;
    return;
  }
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(entry.Key, entry.Name.c_str(), nullptr, &type, nullptr, &size) !=
          ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return;
  std::wstring command(size / sizeof(wchar_t) + 1, L'\0');
  size = static_cast<DWORD>(command.size() * sizeof(wchar_t));
  if (RegQueryValueExW(entry.Key, entry.Name.c_str(), nullptr, &type,
                       reinterpret_cast<BYTE*>(command.data()), &size) != ERROR_SUCCESS)
    return;
  command.resize(wcsnlen(command.c_str(), command.size()));
  if (type == REG_EXPAND_SZ && !command.empty()) {
    std::wstring expanded(32768, L'\0');
    const DWORD length = ExpandEnvironmentStringsW(command.c_str(), expanded.data(),
                                                   static_cast<DWORD>(expanded.size()));
    command = length > 0 && length <= expanded.size() ? expanded.substr(0, length - 1) : L"";
  }
  entry.Command = command;
}

// The program file a command line starts, as Windows reads it.
std::wstring ProgramOf(const std::wstring& command) {
  // Given an empty line, CommandLineToArgvW names the calling program.
  if (command.empty()) return {};
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(command.c_str(), &count);
  const std::wstring program = words && count > 0 ? words[0] : L"";
  if (words) LocalFree(words);
  return program;
}

bool StartsProgram(const TLoginEntry& entry, const std::wstring& program) {
  return !entry.Command.empty() && !program.empty() && SamePath(ProgramOf(entry.Command), program);
}

}  // namespace

extern "C" __declspec(dllexport) UINT __stdcall RemoveLoginEntry(MSIHANDLE install) {
  TLoginEntry entry;
  ReadLoginEntry(entry);
  if (entry.Command.empty()) return ERROR_SUCCESS;
  if (!StartsProgram(entry, Property(install, L"VANTOREL_PROGRAM"))) {
    Log(install, L"kept the Run value " + entry.Name + L": it starts " + ProgramOf(entry.Command));
  } else if (RegDeleteValueW(entry.Key, entry.Name.c_str()) == ERROR_SUCCESS) {
    Log(install, L"removed the Run value " + entry.Name);
  } else {
    Log(install, L"could not remove the Run value " + entry.Name);
  }
  return ERROR_SUCCESS;
}

// An upgrade keeps the login entry. Windows Installer tells the older
// version's removal that it is part of an upgrade (UPGRADINGPRODUCTCODE), and
// that removal then leaves the value alone; Wine's RemoveExistingProducts
// does not (it calls MsiConfigureProductEx with only "REMOVE=ALL"), so the
// value is noted before the older version goes and written back after.
extern "C" __declspec(dllexport) UINT __stdcall RememberLoginEntry(MSIHANDLE install) {
  TLoginEntry entry;
  ReadLoginEntry(entry);
  if (StartsProgram(entry, Property(install, L"VANTOREL_PROGRAM")))
    MsiSetPropertyW(install, L"VANTOREL_LOGIN_ENTRY", entry.Command.c_str());
  return ERROR_SUCCESS;
}

extern "C" __declspec(dllexport) UINT __stdcall RestoreLoginEntry(MSIHANDLE install) {
  const std::wstring command = Property(install, L"VANTOREL_LOGIN_ENTRY");
  TLoginEntry entry;
  ReadLoginEntry(entry);
  if (command.empty() || !entry.Key || !entry.Command.empty()) return ERROR_SUCCESS;
  const DWORD size = static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t));
  if (RegSetValueExW(entry.Key, entry.Name.c_str(), 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(command.c_str()), size) == ERROR_SUCCESS)
    Log(install, L"wrote back the Run value " + entry.Name + L", lost with the older version");
  return ERROR_SUCCESS;
}
