#include "platform/autostart.h"

#include "platform/win32/regkey.h"
#include "platform/win32/runkey.h"

namespace vantorel {

const char* const RunKeyPath = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

namespace {

class TRunKeyAutostart final : public IAutostart {
 public:
  explicit TRunKeyAutostart(std::string keyPath) : KeyPath(std::move(keyPath)) {}

  bool KeyOpens() override { return Open() != nullptr; }

  bool Exists(const std::string& name) override {
    auto key = Open();
    return key && key->QueryValue(name).has_value();
  }

  bool Remove(const std::string& name) override {
    auto key = Open();
    return key && key->DeleteValue(name);
  }

  bool Write(const std::string& name, const std::string& executablePath) override {
    auto key = Open();
    // A double quote or NUL cannot be in a Windows path, and either would
    // make the line start something else.
    if (!key || executablePath.empty() ||
        executablePath.find_first_of(std::string("\"\0", 2)) != std::string::npos)
      return false;
    const std::string line = "\"" + executablePath + "\" /autorun";
    return key->SetValue(name, {TRegDataType::String, {line.begin(), line.end()}});
  }

  std::string Caption() const override { return "Start with Windows"; }

 private:
  // Logon reads the key where the system made it; a missing one is not ours
  // to make.
  std::unique_ptr<IRegistryKey> Open() {
    return OpenRegistryKey(TRootKey::CurrentUser, KeyPath, false, KEY_ALL_ACCESS);
  }

  std::string KeyPath;
};

}  // namespace

std::unique_ptr<IAutostart> CreateRunKeyAutostart(const std::string& keyPath) {
  return std::make_unique<TRunKeyAutostart>(keyPath);
}

std::unique_ptr<IAutostart> CreateAutostart() {
  return CreateRunKeyAutostart(RunKeyPath);
}

}  // namespace vantorel
