// The event log's open for one entry: CREATE_NEW tells, without a race,
// whether this open made the file; otherwise the existing regular file is
// opened. Both append only, so entries of several writers never overlap.
#include "platform/base/logfile.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>

#include "platform/base/systemtext.h"

namespace vantorel {
namespace {

// The C library's code for a system error, so that the core words every
// failure the same way on both systems.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DIRECTORY:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    default:
      return EIO;
  }
}

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

HANDLE Open(const std::wstring& path, DWORD disposition) {
  // Others may read the log while an entry is written, but not write in
  // between; a pipe or device opens without waiting and is refused below.
  return CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

TOpenedLogFile OpenRegularForAppend(const std::string& path) {
  TOpenedLogFile result;
  const std::u16string wide = AnsiToWide(path);
  const std::wstring name(wide.begin(), wide.end());
  HANDLE file = Open(name, CREATE_NEW);
  if (file != INVALID_HANDLE_VALUE) {
    result.Created = true;
  } else if (const DWORD error = GetLastError();
             error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
    result.Existed = true;
    file = Open(name, OPEN_EXISTING);
  }
  if (file == INVALID_HANDLE_VALUE) {
    // A folder refuses the open as "access denied"; say what is there.
    result.ErrorCode = result.Existed && IsFolder(name) ? EISDIR : ErrnoOf(GetLastError());
    return result;
  }
  if (GetFileType(file) != FILE_TYPE_DISK) {
    // A device opens whatever the disposition: it was there, not made.
    CloseHandle(file);
    result.Created = false;
    result.Existed = true;
    result.ErrorCode = EINVAL;
    result.NotRegular = true;
    return result;
  }
  const int fd =
      _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_APPEND | _O_BINARY);
  if (fd < 0) {
    result.ErrorCode = errno != 0 ? errno : EMFILE;
    CloseHandle(file);
    return result;
  }
  result.File = _fdopen(fd, "ab");
  if (result.File == nullptr) {
    result.ErrorCode = errno != 0 ? errno : ENOMEM;
    _close(fd);  // closes the handle too
  }
  return result;
}

class TWin32LogFileService : public ILogFileService {
 public:
  TOpenedLogFile OpenForAppend(const std::string& path) override {
    return OpenRegularForAppend(path);
  }
};

}  // namespace

std::unique_ptr<ILogFileService> CreateLogFileService() {
  return std::make_unique<TWin32LogFileService>();
}

}  // namespace vantorel
