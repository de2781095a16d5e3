#include "platform/assocview.h"

#include "platform/win32/regkey.h"

namespace vantorel {
namespace {

// The file associations as the system keeps them. Only ever read: a request
// to create a key opens it if it is there and creates nothing.
class TRegistryAssociationView final : public IAssociationView {
 public:
  TCommandSyntax CommandSyntax() const override { return TCommandSyntax::WindowsCommandLine; }
  bool KeyExists(TRootKey root, const std::string& path) override {
    return RegistryKeyExists(root, path);
  }
  std::unique_ptr<IRegistryKey> OpenKey(TRootKey root, const std::string& path, bool /*create*/,
                                        bool /*readOnly*/) override {
    return OpenRegistryKey(root, path, false, KEY_READ);
  }
};

}  // namespace

std::unique_ptr<IAssociationView> CreateAssociationView() {
  return std::make_unique<TRegistryAssociationView>();
}

}  // namespace vantorel
