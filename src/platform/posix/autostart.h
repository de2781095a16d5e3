#pragma once
// The XDG autostart folder behind the login entries, for a given
// configuration folder (tests point it at a temporary one).
#include <memory>
#include <string>

#include "platform/autostart.h"

namespace vantorel {

// configHome as for the settings store; an empty or relative one opens nothing.
std::unique_ptr<IAutostart> CreateAutostart(const std::string& configHome);

}  // namespace vantorel
