/*
 * Captures a variable at construction and restores it at destruction, removing it if it was unset.
 */
#include "envguard.h"

#include <cstdlib>

namespace vantorel::testfixture {

TEnvGuard::TEnvGuard(std::string name) : Name(std::move(name)) {
  if (const char* value = std::getenv(Name.c_str())) Saved = value;
}

TEnvGuard::TEnvGuard(std::string name, const std::optional<std::string>& value)
    : TEnvGuard(std::move(name)) {
  // The delegated constructor has already saved the old value.
  Set(value);
}

TEnvGuard::~TEnvGuard() {
  SetEnvironmentValue(Name, Saved);
}

void TEnvGuard::Set(const std::optional<std::string>& value) {
  SetEnvironmentValue(Name, value);
}

}  // namespace vantorel::testfixture
