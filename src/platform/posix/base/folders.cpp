#include "platform/base/folders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace vantorel {
namespace {

std::string WithoutTrailingSlashes(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// $XDG_STATE_HOME when absolute, else $HOME/.local/state, else the temp
// folder: the executable's folder is not writable once installed.
std::string StateHome() {
  const char* xdg = std::getenv("XDG_STATE_HOME");
  // Relative values are invalid for XDG folders and are ignored.
  if (xdg != nullptr && xdg[0] == '/') return WithoutTrailingSlashes(xdg);
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') {
    std::string folder = WithoutTrailingSlashes(home);
    if (folder == "/") folder.clear();
    return folder + "/.local/state";
  }
  std::error_code error;
  auto temp = std::filesystem::temp_directory_path(error);
  return error ? std::string("/tmp") : WithoutTrailingSlashes(temp.string());
}

}  // namespace

std::string DefaultLogFolder(const std::string& /*programDir*/, const std::string& productName) {
  std::string folder = StateHome();
  if (folder.back() != '/') folder += '/';
  return folder + productName + "/";
}

bool MakePrivateFolder(const std::filesystem::path& path, std::string* reason) {
  if (::mkdir(path.c_str(), 0700) == 0) return true;
  const int error = errno;
  struct stat info {};
  if (error == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
  // A file where the folder belongs.
  if (reason) *reason = std::strerror(error == EEXIST ? ENOTDIR : error);
  return false;
}

std::filesystem::path NativePath(const std::string& path) {
  // Linux file names are bytes, whatever their character set.
  return std::filesystem::path(path);
}

std::string DefaultProgramSearchPath() {
  // What execvp searches when PATH is unset.
  return "/usr/local/bin:/usr/bin:/bin";
}

}  // namespace vantorel
