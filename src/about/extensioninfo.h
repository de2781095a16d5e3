#pragma once
// The browser launcher: reads the association of a file extension from the
// registry service (the user's own choice first, then the extension's class),
// builds the registered command by the rules the association view says it is
// written in, and starts it with a web address.
#include <cstdint>
#include <string>

#include "launch/desktopexec.h"
#include "launch/environment.h"
#include "platform/assocview.h"
#include "platform/launcher.h"
#include "platform/registry.h"

namespace vantorel {

// Opens address in the program associated with ".htm". true when a program
// was started. Registry errors (a value that is not text) propagate, and so
// does EExecLineError for a desktop file's Exec line that breaks its rules.
bool OpenInBrowser(const std::string& address, IAssociationView& view, ILauncher& launcher,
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

}  // namespace vantorel
