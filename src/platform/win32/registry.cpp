#include "platform/registry.h"

#include "platform/win32/regkey.h"

namespace vantorel {
namespace {

// The user's own registry: settings keys under HKEY_CURRENT_USER, opened with
// full access unless asked for reading only.
class TUserRegistry final : public IRegistry {
 public:
  bool KeyExists(TRootKey root, const std::string& path) override {
    return RegistryKeyExists(root, path);
  }
  std::unique_ptr<IRegistryKey> OpenKey(TRootKey root, const std::string& path, bool create,
                                        bool readOnly) override {
    return OpenRegistryKey(root, path, create, readOnly ? KEY_READ : KEY_ALL_ACCESS);
  }
};

}  // namespace

std::unique_ptr<IRegistry> CreateUserRegistry() {
  return std::make_unique<TUserRegistry>();
}

}  // namespace vantorel
