#pragma once
// The per-user registry on Linux: key Software\<A>\<B> under HKEY_CURRENT_USER
// is the file <config home>/<A>/<B>.reg in the regedit text syntax
// (platform/posix/regfile/regfile.h), so a user can read and edit it, regedit can import
// it, and the value types survive. A new file is UTF-16 as regedit exports;
// an existing one keeps its encoding and line ends.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/posix/fileops.h"
#include "platform/posix/regfile/regfile.h"
#include "platform/posix/xdgdirs.h"
#include "platform/registry.h"

namespace vantorel {

struct TRegStoreOptions {
  // Absolute; an empty or relative folder makes every key unopenable.
  std::string ConfigHome;
  // Lets a test fail a write between writing the temp file and renaming it.
  TBeforeReplace BeforeReplace;
  // Where the one-line report of a damaged file, or of a line that regedit
  // would skip, goes at once, for a terminal; stderr when empty. The
  // start-up takes the same text from TakeProblems.
  std::function<void(const std::string&)> Report;
};

std::unique_ptr<IRegistry> CreateUserRegistry(const std::string& configHome);
std::unique_ptr<IRegistry> CreateUserRegistry(TRegStoreOptions options);

// The file that holds a key of the CurrentUser root; nullopt for keys outside
// Software\... or paths that cannot name a file (empty parts, "." or "..").
std::optional<std::string> KeyFile(const std::string& configHome, const std::string& path);

}  // namespace vantorel
