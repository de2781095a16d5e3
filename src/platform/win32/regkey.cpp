#include "platform/win32/regkey.h"

#include <cstring>
#include <limits>
#include <vector>

#include "platform/base/systemtext.h"

namespace vantorel {
namespace {

// Any root other than ClassesRoot falls to the current user's tree.
HKEY RootHandle(TRootKey root) {
  return root == TRootKey::ClassesRoot ? HKEY_CLASSES_ROOT : HKEY_CURRENT_USER;
}

// Drops one leading backslash, as the API takes paths relative to the root: "\Software\X" becomes
// "Software\X". A second backslash would stay.
std::optional<std::wstring> KeyPath(const std::string& path) {
  return RegistryName(!path.empty() && path.front() == '\\' ? path.substr(1) : path);
}

bool IsText(TRegDataType type) {
  return type == TRegDataType::String || type == TRegDataType::ExpandString;
}

class TWin32RegistryKey final : public IRegistryKey {
 public:
  explicit TWin32RegistryKey(HKEY key) : Key(key) {}
  TWin32RegistryKey(const TWin32RegistryKey&) = delete;
  TWin32RegistryKey& operator=(const TWin32RegistryKey&) = delete;
  ~TWin32RegistryKey() override { RegCloseKey(Key); }

  std::optional<TRegValue> QueryValue(const std::string& name) override {
    const auto wide = RegistryName(name);
    if (!wide) return std::nullopt;
    // Size first, then the data; another program may make the value larger
    // in between, so a short buffer asks again.
    for (int attempt = 0; attempt < 16; ++attempt) {
      // Reset on each attempt, because a read that found the buffer short has overwritten size.
      DWORD type = REG_NONE;
      DWORD size = 0;
      if (RegQueryValueExW(Key, wide->c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
      std::vector<uint8_t> data(size);
      // A value of zero bytes needs no second read and is decoded as empty data of its type.
      if (size > 0) {
        const LONG status =
            RegQueryValueExW(Key, wide->c_str(), nullptr, &type, data.data(), &size);
        if (status == ERROR_MORE_DATA) continue;
        if (status != ERROR_SUCCESS) return std::nullopt;
        // The value may also have shrunk since the size query; size now holds the bytes really
        // read.
        data.resize(size);
      }
      return Decode(static_cast<TRegDataType>(type), std::move(data));
    }
    return std::nullopt;
  }

  bool SetValue(const std::string& name, const TRegValue& value) override {
    const auto wide = RegistryName(name);
    if (!wide) return false;
    std::vector<uint8_t> data = value.Data;
    if (IsText(value.Type)) {
      // Stored as UTF-16 with its terminating NUL counted in the size.
      std::u16string text = AnsiToWide(std::string(value.Data.begin(), value.Data.end()));
      text.push_back(u'\0');
      const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
      data.assign(bytes, bytes + text.size() * sizeof(char16_t));
    }
    if (data.size() > std::numeric_limits<DWORD>::max()) return false;
    return RegSetValueExW(Key, wide->c_str(), 0, static_cast<DWORD>(value.Type),
                          data.empty() ? nullptr : data.data(),
                          static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
  }

  bool DeleteValue(const std::string& name) override {
    const auto wide = RegistryName(name);
    return wide && RegDeleteValueW(Key, wide->c_str()) == ERROR_SUCCESS;
  }

 private:
  static TRegValue Decode(TRegDataType type, std::vector<uint8_t> data) {
    if (!IsText(type)) return {type, std::move(data)};
    // UTF-16 to the code page; an odd last byte is no character, and one
    // terminating NUL is the registry's, not the text's.
    std::u16string text(data.size() / sizeof(char16_t), u'\0');
    if (!text.empty()) std::memcpy(text.data(), data.data(), text.size() * sizeof(char16_t));
    if (!text.empty() && text.back() == u'\0') text.pop_back();
    const std::string narrow = WideToAnsi(text);
    return {type, {narrow.begin(), narrow.end()}};
  }

  // Owned from construction and closed in the destructor; copying is deleted so that it is not
  // closed twice.
  HKEY Key;
};

}  // namespace

std::optional<std::wstring> RegistryName(const std::string& name) {
  if (name.find('\0') != std::string::npos) return std::nullopt;
  const std::u16string wide = AnsiToWide(name);
  return std::wstring(wide.begin(), wide.end());
}

bool RegistryKeyExists(TRootKey root, const std::string& path) {
  const auto wide = KeyPath(path);
  if (!wide) return false;
  HKEY key = nullptr;
  const LONG status = RegOpenKeyExW(RootHandle(root), wide->c_str(), 0, KEY_QUERY_VALUE, &key);
  if (status == ERROR_SUCCESS) RegCloseKey(key);
  // A key we may not read is still there.
  return status == ERROR_SUCCESS || status == ERROR_ACCESS_DENIED;
}

std::unique_ptr<IRegistryKey> OpenRegistryKey(TRootKey root, const std::string& path, bool create,
                                              REGSAM access) {
  const auto wide = KeyPath(path);
  if (!wide) return nullptr;
  HKEY key = nullptr;
  // The create call also opens a key that already exists, leaving its values in place.
  const LONG status = create
                          ? RegCreateKeyExW(RootHandle(root), wide->c_str(), 0, nullptr,
                                            REG_OPTION_NON_VOLATILE, access, nullptr, &key, nullptr)
                          : RegOpenKeyExW(RootHandle(root), wide->c_str(), 0, access, &key);
  if (status != ERROR_SUCCESS) return nullptr;
  return std::make_unique<TWin32RegistryKey>(key);
}

}  // namespace vantorel
