#pragma once
// Registered Windows command lines: the program is the text up to the first
// ".exe", the rest are its parameters, and the first "%1" style marker takes
// the address. The parameters stay one string, for the program to split.
#include <string>

#include "launch/environment.h"

namespace vantorel {

// Splits a registered command into the executable and its parameters with the
// address put in place of the first marker (or appended in double quotes).
// Environment references are expanded first. false when no ".exe" was found
// and the address does not name one either.
bool SplitCommandLine(const std::string& command, const std::string& address,
                      std::string& executable, std::string& parameters,
                      const TEnvLookup& env = ProcessEnvironment);

}  // namespace vantorel
