#include "platform/base/folders.h"

#include <windows.h>

#include <system_error>

#include "platform/base/systemtext.h"
#include "platform/win32/base/environment.h"
#include "platform/win32/base/systemerror.h"

namespace vantorel {

std::string DefaultLogFolder(const std::string& programDir, const std::string& /*productName*/) {
  // Beside the program, where a Windows user of a portable tool looks for
  // its log. Before the folder is known, the temp folder stands in.
  if (!programDir.empty()) return programDir;
  wchar_t temp[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  if (length == 0 || length > MAX_PATH) return std::string();
  return WideToAnsi(std::u16string(temp, temp + length));
}

bool MakePrivateFolder(const std::filesystem::path& path, std::string* reason) {
  // The new folder inherits the parent's access list: under the user's
  // profile that is private already, elsewhere the user chose the place.
  if (CreateDirectoryW(path.c_str(), nullptr)) return true;
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      return true;
  }
  if (reason) *reason = SystemErrorText(error);
  return false;
}

std::filesystem::path NativePath(const std::string& path) {
  // The library would read a narrow string in its own way; the program's
  // paths are in the ANSI code page.
  const std::u16string wide = AnsiToWide(path);
  return std::filesystem::path(std::wstring(wide.begin(), wide.end()));
}

std::string DefaultProgramSearchPath() {
  // Where Windows looks after the PATH folders: the system folder, then the
  // Windows folder.
  const std::string system = SystemFolder();
  const std::string windows = WindowsFolder();
  if (system.empty() || windows.empty()) return system + windows;
  return system + ';' + windows;
}

}  // namespace vantorel
