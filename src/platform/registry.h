#pragma once
// The registry service: typed values under named keys. On Linux the keys are
// backed by a text file store (per-user settings) and read-only views of the
// desktop's configuration (file associations); see platform/posix.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantorel {

enum class TRootKey { CurrentUser, ClassesRoot };

// Value types numbered as the Windows registry numbers them.
enum class TRegDataType : uint32_t {
  None = 0,
  String = 1,        // REG_SZ
  ExpandString = 2,  // REG_EXPAND_SZ
  Binary = 3,        // REG_BINARY
  DWord = 4,         // REG_DWORD
  MultiString = 7,   // REG_MULTI_SZ
  QWord = 11,        // REG_QWORD
};

// Raw value. Text (String, ExpandString) is held as 8-bit bytes in the
// system's code page (UTF-8 on Linux), without a terminating NUL; a DWord is
// four little-endian bytes.
struct TRegValue {
  TRegDataType Type = TRegDataType::None;
  std::vector<uint8_t> Data;
  bool operator==(const TRegValue&) const = default;
};

class ERegistryException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TNamedValue {
  std::string Name;
  TRegValue Value;
};

// One open key. Destroying it closes the key.
class IRegistryKey {
 public:
  virtual ~IRegistryKey() = default;
  // nullopt when the value does not exist. The empty name is the key's default value.
  virtual std::optional<TRegValue> QueryValue(const std::string& name) = 0;
  // false when the value cannot be stored.
  virtual bool SetValue(const std::string& name, const TRegValue& value) = 0;
  // false when there was nothing to delete or it could not be deleted.
  virtual bool DeleteValue(const std::string& name) = 0;
  // Stores several values as one change where the store can; returns how many
  // were stored, in order (a store that writes them at once stores all or none).
  virtual std::size_t SetValues(const std::vector<TNamedValue>& values) {
    std::size_t stored = 0;
    while (stored < values.size() && SetValue(values[stored].Name, values[stored].Value)) ++stored;
    return stored;
  }
  // Why the last change failed, in words for the user (the file and the
  // system's reason), where the store knows; empty otherwise.
  virtual std::string FailureReason() const { return {}; }
};

class IRegistry {
 public:
  virtual ~IRegistry() = default;
  // Paths use backslashes as delimiters; a leading backslash is ignored.
  virtual bool KeyExists(TRootKey root, const std::string& path) = 0;
  // nullptr when the key cannot be opened (or, with create, created).
  virtual std::unique_ptr<IRegistryKey> OpenKey(TRootKey root, const std::string& path, bool create,
                                                bool readOnly) = 0;
  // Problems the store met on its own (a damaged or unreadable file), one
  // sentence a line, that nobody has been told of yet; taking them clears them.
  virtual std::string TakeProblems() { return {}; }
};

// The per-user settings keys (the CurrentUser root) of the user running the
// program.
std::unique_ptr<IRegistry> CreateUserRegistry();

// The short-lived wrapper that every registry access creates for itself and
// drops at its end: its destructor closes the open key on every path.
class TRegistry {
 public:
  explicit TRegistry(IRegistry& registry, TRootKey root = TRootKey::CurrentUser);
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;
  ~TRegistry();

  bool OpenKey(const std::string& path, bool canCreate);
  bool OpenKeyReadOnly(const std::string& path);
  bool KeyExists(const std::string& path);
  void CloseKey();

  bool ValueExists(const std::string& name);
  // Readers raise "Invalid data type for '<name>'" for a value of another
  // type and "Failed to get data for '<name>'" for data of the wrong size.
  bool ReadBool(const std::string& name);
  // Text ends at its first NUL; a missing value reads as empty text.
  std::string ReadString(const std::string& name);
  // Writers raise "Failed to set data for '<name>'", followed by ": " and the
  // store's reason where it has one.
  void WriteBool(const std::string& name, bool value);
  void WriteString(const std::string& name, const std::string& value);
  // All in one change; raises "Failed to set data for '<name>'" naming the
  // first value that was not stored.
  void WriteValues(const std::vector<TNamedValue>& values);
  static TRegValue BoolValue(bool value);
  static TRegValue StringValue(const std::string& value);
  bool DeleteValue(const std::string& name);

 private:
  IRegistry& Registry;
  TRootKey Root;
  std::unique_ptr<IRegistryKey> Key;
};

}  // namespace vantorel
