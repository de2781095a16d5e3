#include "platform/base/pathrules.h"

namespace vantorel {

bool IsPathDelimiter(char c) {
  return c == '/';
}

char PathDelimiter() {
  return '/';
}

char PathListSeparator() {
  return ':';
}

bool IsAbsolutePath(const std::string& path) {
  return !path.empty() && path[0] == '/';
}

std::size_t FolderPartLength(const std::string& path) {
  // "/a/b" gives 3, "/a/b/" gives 5, "b" gives 0.
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace vantorel
