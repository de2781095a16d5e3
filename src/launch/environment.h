#pragma once
// The environment as registered commands see it: variable references in
// Windows command lines, and the folders where a program named without one
// is looked for.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace vantorel {

// Looks up an environment variable; nullopt when it is not set.
using TEnvLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The running process's environment.
std::optional<std::string> ProcessEnvironment(const std::string& name);

// %NAME% references replaced by the variables' values, the result trimmed.
// Unknown names and "%%" are kept as written.
std::string ExpandEnvVars(const std::string& text, const TEnvLookup& env = ProcessEnvironment);

// The first regular file of that name in the PATH folders, or empty.
std::string FindInSystemFolders(const std::string& name,
                                const TEnvLookup& env = ProcessEnvironment);
// The same, for the first file there that accept takes.
std::string FindInSystemFolders(const std::string& name, const TEnvLookup& env,
                                const std::function<bool(const std::filesystem::path&)>& accept);

}  // namespace vantorel
