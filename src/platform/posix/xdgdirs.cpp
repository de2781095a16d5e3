/*
 * Finds the user's base folders from the environment, falling back to the home folder and then to
 * the account database.
 */
#include "platform/posix/xdgdirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace vantorel {
namespace {

std::string HomeFolder() {
  if (const char* env = std::getenv("HOME"); env != nullptr && env[0] == '/') return env;
  struct passwd entry {};
  struct passwd* found = nullptr;
  std::vector<char> buffer(16384);
  // A user without an entry also gives 0, with found left null. The folder's text lies in the
  // buffer, so it is returned as a string of its own.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && found->pw_dir[0] == '/')
    return found->pw_dir;
  return {};
}

}  // namespace

std::string XdgHomeFolder(const char* variable, std::string_view belowHome) {
  const char* xdg = std::getenv(variable);
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  std::string home = HomeFolder();
  if (home.empty()) return {};
  // Avoids a double slash; a home of "/" becomes empty and gives "/.config".
  if (home.back() == '/') home.pop_back();
  return home.append(belowHome);
}

std::string ConfigHome() {
  return XdgHomeFolder("XDG_CONFIG_HOME", "/.config");
}

std::string DataHome() {
  return XdgHomeFolder("XDG_DATA_HOME", "/.local/share");
}

}  // namespace vantorel
