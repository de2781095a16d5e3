#pragma once
// The browser launcher: reads the association of a file extension from the
// registry service (the user's own choice first, then the extension's class),
// splits the registered command line and starts it with a web address.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/launcher.h"
#include "platform/registry.h"

namespace vantorel {

// Looks up an environment variable; nullopt when it is not set.
using TEnvLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The running process's environment.
std::optional<std::string> ProcessEnvironment(const std::string& name);

// Opens address in the program associated with ".htm". true when a program
// was started. Registry errors (a value that is not text) propagate.
bool OpenInBrowser(const std::string& address, IRegistry& registry, ILauncher& launcher,
                   const TEnvLookup& env = ProcessEnvironment);

// true when the extension (with its dot) has the user's record or a class key.
bool GetExtAssociation(IRegistry& registry, const std::string& ext, std::string& command,
                       std::string& icon, int32_t& iconIndex,
                       const TEnvLookup& env = ProcessEnvironment);

// true when the user's record for the extension exists.
bool GetUserExtInfo(IRegistry& registry, const std::string& ext, std::string& progId,
                    std::string& appCommand, std::string& progIdCommand);

// true when the extension's key exists.
bool GetClassExtInfo(IRegistry& registry, const std::string& ext, std::string& className,
                     std::string& perceivedType, std::string& classCommand,
                     std::string& perceivedCommand);

// The command of the default verb of a class; true when the class key exists.
bool GetShellCommand(IRegistry& registry, const std::string& name, std::string& command);

// Splits a registered command into the executable and its parameters with the
// address put in place of the first placeholder. Commands naming a ".exe" are
// read the Windows way; others are Desktop Entry "Exec" lines, whose
// parameters come back quoted for SplitExecArguments.
bool SplitCommandLine(const std::string& command, const std::string& address,
                      std::string& executable, std::string& parameters,
                      const TEnvLookup& env = ProcessEnvironment);

// %NAME% references replaced by the variables' values, the result trimmed.
// Unknown names and "%%" are kept as written.
std::string ExpandEnvVars(const std::string& text, const TEnvLookup& env = ProcessEnvironment);

// The first regular file of that name in the PATH folders, or empty.
std::string FindInSystemFolders(const std::string& name,
                                const TEnvLookup& env = ProcessEnvironment);

bool GetClassIcon(IRegistry& registry, const std::string& name, std::string& icon,
                  int32_t& iconIndex, const TEnvLookup& env = ProcessEnvironment);
bool GetClsidIcon(IRegistry& registry, const std::string& name, std::string& icon,
                  int32_t& iconIndex, const TEnvLookup& env = ProcessEnvironment);
bool GetPerceivedIcon(IRegistry& registry, const std::string& perceivedType, std::string& icon,
                      int32_t& iconIndex, const TEnvLookup& env = ProcessEnvironment);
void ParseIconLocation(const std::string& location, std::string& icon, int32_t& iconIndex,
                       const TEnvLookup& env = ProcessEnvironment);
std::string ExeFromCommand(const std::string& command, const TEnvLookup& env = ProcessEnvironment);

}  // namespace vantorel
