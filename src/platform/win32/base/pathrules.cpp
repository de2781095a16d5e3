#include "platform/base/pathrules.h"

#include <windows.h>

namespace vantorel {

namespace {

bool IsDriveLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool HasDrive(const std::string& path) {
  return path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':';
}

}  // namespace

bool IsPathDelimiter(char c) {
  return c == '\\' || c == '/';
}

char PathDelimiter() {
  return '\\';
}

char PathListSeparator() {
  return ';';
}

bool IsAbsolutePath(const std::string& path) {
  // "C:\x" and "\\server\share\x" (also "\\?\C:\x"). "C:x" depends on the
  // drive's current folder and "\x" on the current drive, so neither counts.
  if (HasDrive(path)) return path.size() >= 3 && IsPathDelimiter(path[2]);
  return path.size() >= 2 && IsPathDelimiter(path[0]) && IsPathDelimiter(path[1]);
}

std::size_t FolderPartLength(const std::string& path) {
  // In double-byte code pages (Japanese, Chinese, Korean) a trail byte can be
  // 0x5C, which is no '\\' there; only characters are looked at.
  std::size_t length = HasDrive(path) ? 2 : 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (IsDBCSLeadByte(static_cast<BYTE>(path[i]))) {
      ++i;
    } else if (IsPathDelimiter(path[i])) {
      length = i + 1;
    }
  }
  return length;
}

}  // namespace vantorel
