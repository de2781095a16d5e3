#pragma once
#include <string>

namespace vantorel {

// Full path of the running executable. Raises std::system_error when the
// system cannot tell it.
std::string ExecutablePath();

}  // namespace vantorel
