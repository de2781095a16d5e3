/*
 * Opens the user registry in the folder that ConfigHome finds.
 */
#include "platform/posix/regstore.h"
#include "platform/registry.h"

namespace vantorel {

std::unique_ptr<IRegistry> CreateUserRegistry() {
  return CreateUserRegistry(ConfigHome());
}

}  // namespace vantorel
