#include <cstdlib>

#include "envguard.h"

namespace vantorel::testfixture {

void SetEnvironmentValue(const std::string& name, const std::optional<std::string>& value) {
  // Also updates the process's Windows environment, which child processes
  // and GetEnvironmentVariable see.
  ::_putenv_s(name.c_str(), value ? value->c_str() : "");
}

}  // namespace vantorel::testfixture
