// Stands in for a web browser: writes the command line it was started with
// (UTF-16) to the file that VANTOREL_FAKEBROWSER_RECORD names, whole or not
// at all, and ends.
#include <windows.h>

#include <string>

int main() {
  wchar_t target[MAX_PATH * 4];
  const DWORD n = GetEnvironmentVariableW(L"VANTOREL_FAKEBROWSER_RECORD", target, MAX_PATH * 4);
  if (n == 0 || n >= MAX_PATH * 4) return 2;
  const std::wstring part = std::wstring(target) + L".part";
  HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 3;
  const wchar_t* line = GetCommandLineW();
  const DWORD size = static_cast<DWORD>(wcslen(line) * sizeof(wchar_t));
  DWORD written = 0;
  const bool ok = WriteFile(file, line, size, &written, nullptr) && written == size;
  CloseHandle(file);
  if (!ok || !MoveFileExW(part.c_str(), target, MOVEFILE_REPLACE_EXISTING)) return 4;
  return 0;
}
