#pragma once
// The one in-memory registry of the tests: keys by root and path, typed
// values, both found without regard to ASCII case as the registry finds them.
// A key's parents exist with it. It records what was done to it, counts the
// keys left open, and fails opens or writes on request.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/assocview.h"
#include "platform/registry.h"

namespace vantorel::testing {

inline TRegValue DWordValue(uint32_t n) {
  return {TRegDataType::DWord,
          {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
           static_cast<uint8_t>(n >> 24)}};
}

inline TRegValue TextValue(const std::string& text, TRegDataType type = TRegDataType::String) {
  return {type, {text.begin(), text.end()}};
}

class TMemoryRegistry : public IAssociationView {
 public:
  // Values as they were stored, names spelled as first written.
  using TValues = std::map<std::string, TRegValue>;
  using TLog = std::vector<std::string>;

  // A read-only association view: opening a key to create it or for writing
  // is a test failure.
  enum TUse { ReadWrite, AssociationView };

  explicit TMemoryRegistry(TUse use = ReadWrite)
      : Log(OwnLog), ReadOnlyView(use == AssociationView) {}
  // The log goes to a journal shared with other fakes.
  explicit TMemoryRegistry(TLog& journal) : Log(journal) {}
  TMemoryRegistry(const TMemoryRegistry&) = delete;
  TMemoryRegistry& operator=(const TMemoryRegistry&) = delete;

  // The values of a CurrentUser key (by default), created with its parents.
  TValues& Values(const std::string& path, TRootKey root = TRootKey::CurrentUser) {
    AddKey(root, path);
    return Keys[Id(root, path)];
  }
  void AddKey(TRootKey root, const std::string& path) {
    std::string id = Id(root, path);
    for (;;) {
      Keys[id];
      const auto slash = id.rfind('\\');
      if (slash <= RootLength) break;
      id.resize(slash);
    }
  }
  void SetRaw(TRootKey root, const std::string& path, const std::string& name, TRegValue value) {
    Put(Values(path, root), name, std::move(value));
  }
  void SetText(TRootKey root, const std::string& path, const std::string& name,
               const std::string& text) {
    SetRaw(root, path, name, TextValue(text));
  }
  std::optional<TRegValue> Get(const std::string& path, const std::string& name,
                               TRootKey root = TRootKey::CurrentUser) const {
    const auto key = Keys.find(Id(root, path));
    if (key == Keys.end()) return std::nullopt;
    const auto value = Find(key->second, name);
    if (value == key->second.end()) return std::nullopt;
    return value->second;
  }

  bool KeyExists(TRootKey root, const std::string& path) override {
    return Keys.count(Id(root, path)) > 0;
  }
  std::unique_ptr<IRegistryKey> OpenKey(TRootKey root, const std::string& path, bool create,
                                        bool readOnly) override {
    Log.push_back("open " + path + (create ? " create" : "") + (readOnly ? " readonly" : ""));
    if (ReadOnlyView) {
      EXPECT_FALSE(create) << path;
      EXPECT_TRUE(readOnly) << path;
    }
    if (OpenFails || Unopenable.count(Lower(Trimmed(path)))) return nullptr;
    const std::string id = Id(root, path);
    if (!create && !Keys.count(id)) return nullptr;
    if (!Keys.count(id)) AddKey(root, path);
    return std::make_unique<TKey>(*this, Keys[id]);
  }
  TCommandSyntax CommandSyntax() const override { return Syntax; }
  std::string TakeProblems() override { return std::exchange(Problems, {}); }

  // By Id(): root, then the lower-cased path.
  std::map<std::string, TValues> Keys;
  TLog OwnLog;
  TLog& Log;  // "open <path>[ create][ readonly]", "set <name>", "delete <name>"
  bool OpenFails = false;
  std::set<std::string> Unopenable;   // lower-case paths whose opens fail
  bool FailWrites = false;            // every write fails, unlogged
  std::set<std::string> FailingSets;  // value names whose writes fail, logged
  int OpenKeys = 0;                   // keys not yet closed
  std::string Problems;               // what the store found on its own
  TCommandSyntax Syntax = TCommandSyntax::WindowsCommandLine;

  static std::string Lower(std::string text) {
    for (char& c : text)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
  }
  static std::string Id(TRootKey root, const std::string& path) {
    return (root == TRootKey::CurrentUser ? "HKCU\\" : "HKCR\\") + Lower(Trimmed(path));
  }

 private:
  static constexpr std::size_t RootLength = 4;  // "HKCU" before the first backslash
  static std::string Trimmed(std::string path) {
    while (!path.empty() && path.front() == '\\') path.erase(0, 1);
    return path;
  }
  static TValues::const_iterator Find(const TValues& values, const std::string& name) {
    return std::find_if(values.begin(), values.end(),
                        [&](const auto& entry) { return Lower(entry.first) == Lower(name); });
  }
  static void Put(TValues& values, const std::string& name, TRegValue value) {
    const auto found = Find(values, name);
    if (found != values.end())
      values.at(found->first) = std::move(value);
    else
      values.emplace(name, std::move(value));
  }

  class TKey final : public IRegistryKey {
   public:
    TKey(TMemoryRegistry& owner, TValues& values) : Owner(owner), Values(values) {
      ++Owner.OpenKeys;
    }
    ~TKey() override { --Owner.OpenKeys; }
    std::optional<TRegValue> QueryValue(const std::string& name) override {
      const auto found = Find(Values, name);
      if (found == Values.end()) return std::nullopt;
      return found->second;
    }
    bool SetValue(const std::string& name, const TRegValue& value) override {
      if (Owner.ReadOnlyView || Owner.FailWrites) return false;
      Owner.Log.push_back("set " + name);
      if (Owner.FailingSets.count(name)) return false;
      Put(Values, name, value);
      return true;
    }
    bool DeleteValue(const std::string& name) override {
      if (Owner.ReadOnlyView) return false;
      Owner.Log.push_back("delete " + name);
      const auto found = Find(Values, name);
      if (found == Values.end()) return false;
      Values.erase(found);
      return true;
    }

   private:
    TMemoryRegistry& Owner;
    TValues& Values;
  };

  bool ReadOnlyView = false;
};

}  // namespace vantorel::testing
