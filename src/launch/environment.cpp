#include "launch/environment.h"

#include <cstdlib>
#include <filesystem>

#include "launch/commandtext.h"
#include "platform/base/folders.h"
#include "platform/base/pathrules.h"

namespace vantorel {

std::optional<std::string> ProcessEnvironment(const std::string& name) {
  if (const char* value = std::getenv(name.c_str())) return std::string(value);
  return std::nullopt;
}

std::string ExpandEnvVars(const std::string& text, const TEnvLookup& env) {
  // The whole expansion is kept however long: cutting it at a fixed buffer
  // size would start a mangled command line.
  std::string out;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    if (text[i] != '%') {
      out += text[i++];
      continue;
    }
    // An empty name is never a variable: "%%" passes through whole.
    if (i + 1 < n && text[i + 1] == '%') {
      out += "%%";
      i += 2;
      continue;
    }
    const std::size_t close = text.find('%', i + 1);
    if (close == std::string::npos) {
      out.append(text, i, std::string::npos);
      break;
    }
    const std::string name = text.substr(i + 1, close - i - 1);
    std::optional<std::string> value;
    if (name.find('=') == std::string::npos && name.find('\0') == std::string::npos && env)
      value = env(name);
    if (value) {
      out += *value;
      i = close + 1;
    } else {
      // Unknown: the closing '%' may open the next reference ("%1 %HOME%").
      out += '%';
      ++i;
    }
  }
  return TrimCommandText(out);
}

std::string FindInSystemFolders(const std::string& name, const TEnvLookup& env) {
  return FindInSystemFolders(name, env, [](const std::filesystem::path& file) {
    std::error_code error;
    return std::filesystem::is_regular_file(file, error);
  });
}

std::string FindInSystemFolders(const std::string& name, const TEnvLookup& env,
                                const std::function<bool(const std::filesystem::path&)>& accept) {
  if (name.empty()) return {};
  std::optional<std::string> path = env ? env("PATH") : std::nullopt;
  if (!path) path = DefaultProgramSearchPath();
  const char separator = PathListSeparator();
  std::size_t start = 0;
  while (start <= path->size()) {
    std::size_t end = path->find(separator, start);
    if (end == std::string::npos) end = path->size();
    std::string folder = path->substr(start, end - start);
    start = end + 1;
    // Empty and relative entries would name files in whatever folder we were
    // started from; a browser is never looked up there.
    if (folder.empty() || !IsAbsolutePath(folder)) continue;
    if (FolderPartLength(folder) != folder.size()) folder += PathDelimiter();
    if (accept(NativePath(folder + name))) return folder + name;
  }
  return {};
}

}  // namespace vantorel
