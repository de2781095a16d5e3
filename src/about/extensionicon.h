#pragma once
// The icon registered for a file extension's class, read from the registry
// service. Information only: nothing is started from it.
#include <cstdint>
#include <string>

#include "launch/environment.h"
#include "platform/registry.h"

namespace vantorel {

// true when the class key exists; the icon comes from its DefaultIcon key.
bool GetClassIcon(IRegistry& registry, const std::string& name, std::string& icon,
                  int32_t& iconIndex, const TEnvLookup& env = ProcessEnvironment);
// true when the class key exists; the icon comes from the DefaultIcon key of
// the class identifier it names.
bool GetClsidIcon(IRegistry& registry, const std::string& name, std::string& icon,
                  int32_t& iconIndex, const TEnvLookup& env = ProcessEnvironment);
// true when the perceived type's key exists.
bool GetPerceivedIcon(IRegistry& registry, const std::string& perceivedType, std::string& icon,
                      int32_t& iconIndex, const TEnvLookup& env = ProcessEnvironment);
// "file,index" split into the file (found as a program would be) and the index.
void ParseIconLocation(const std::string& location, std::string& icon, int32_t& iconIndex,
                       const TEnvLookup& env = ProcessEnvironment);
// The program a command line names, lower-cased, or empty.
std::string ExeFromCommand(const std::string& command, const TEnvLookup& env = ProcessEnvironment);

// The icon of an association: the user's class, the extension's class, its
// perceived type, then the program of its command.
void FindAssociationIcon(IRegistry& registry, const std::string& progId,
                         const std::string& className, const std::string& perceivedType,
                         const std::string& command, std::string& icon, int32_t& iconIndex,
                         const TEnvLookup& env = ProcessEnvironment);

}  // namespace vantorel
