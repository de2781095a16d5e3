/*
 * Keeps registry values and login entries in maps that tests can fill and inspect directly.
 * OpenKey hands out a key object holding just its owner and a normalised path, so reads and writes
 * through it act on the registry's shared maps at once, and its sets and deletes join the opens in
 * one log. Such a key must be destroyed before its registry. Opens, sets, writes and removals are
 * logged before the failure switches are checked, so failed attempts show too.
 */
#pragma once
// In-memory registry and login-entry place that record what was done to them,
// so tests can check the order of reads and writes and inject failures.

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/autostart.h"
#include "platform/registry.h"

namespace vantorel::testing {

inline std::string Lower(std::string text) {
  // Taken as unsigned char because tolower is undefined for negative values other than EOF.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Stored low byte first: 0x01020304 becomes 04 03 02 01.
inline TRegValue DWordValue(uint32_t n) {
  return {TRegDataType::DWord,
          {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
           static_cast<uint8_t>(n >> 24)}};
}

// Adds no terminating zero, so "ab" is stored as two bytes.
inline TRegValue TextValue(const std::string& text, TRegDataType type = TRegDataType::String) {
  return {type, {text.begin(), text.end()}};
}

class TFakeRegistry : public IRegistry {
 public:
  // Values by lower-cased key path, then lower-cased value name.
  std::map<std::string, std::map<std::string, TRegValue>> Keys;
  std::vector<std::string> Log;  // "open <path> create", "set <name>", "delete <name>"
  bool OpenFails = false;
  std::set<std::string> FailingSets;  // value names whose writes fail
  int OpenKeys = 0;                   // keys not yet closed
  std::string Problems;               // what the store found on its own

  // Reading empties the text, so a second call returns nothing new.
  std::string TakeProblems() override { return std::exchange(Problems, {}); }

  std::optional<TRegValue> Get(const std::string& path, const std::string& name) const {
    auto key = Keys.find(Lower(path));
    if (key == Keys.end()) return std::nullopt;
    auto value = key->second.find(Lower(name));
    if (value == key->second.end()) return std::nullopt;
    return value->second;
  }

  // The root is ignored: one path under two roots is the same key.
  bool KeyExists(TRootKey, const std::string& path) override { return Keys.count(Lower(path)) > 0; }

  std::unique_ptr<IRegistryKey> OpenKey(TRootKey, const std::string& path, bool create,
                                        bool readOnly) override {
    Log.push_back("open " + path + (create ? " create" : "") + (readOnly ? " readonly" : ""));
    if (OpenFails) return nullptr;
    // Drops one leading backslash, so \Software\Demo is stored as software\demo. Get and KeyExists
    // do not strip it and need the path without it.
    std::string id = Lower(path.size() && path[0] == '\\' ? path.substr(1) : path);
    if (!Keys.count(id) && !create) return nullptr;
    // Makes a new key exist even before it holds a value; an existing one is left as it is.
    Keys[id];
    return std::make_unique<TKey>(*this, id);
  }

 private:
  class TKey : public IRegistryKey {
   public:
    TKey(TFakeRegistry& owner, std::string id) : Owner(owner), Id(std::move(id)) {
      ++Owner.OpenKeys;
    }
    ~TKey() override { --Owner.OpenKeys; }
    std::optional<TRegValue> QueryValue(const std::string& name) override {
      return Owner.Get(Id, name);
    }
    bool SetValue(const std::string& name, const TRegValue& value) override {
      Owner.Log.push_back("set " + name);
      // Matched in the exact spelling the caller uses, unlike the stored names.
      if (Owner.FailingSets.count(name)) return false;
      Owner.Keys[Id][Lower(name)] = value;
      return true;
    }
    bool DeleteValue(const std::string& name) override {
      Owner.Log.push_back("delete " + name);
      // False when there was no such value.
      return Owner.Keys[Id].erase(Lower(name)) > 0;
    }

   private:
    TFakeRegistry& Owner;
    std::string Id;
  };
};

class TFakeAutostart : public IAutostart {
 public:
  bool Opens = true;
  bool WriteFails = false;
  bool RemoveFails = false;
  std::map<std::string, std::string> Entries;  // name -> executable path
  std::vector<std::string> Log;

  bool KeyOpens() override { return Opens; }
  bool Exists(const std::string& name) override { return Entries.count(name) > 0; }
  bool Remove(const std::string& name) override {
    Log.push_back("remove " + name);
    // With RemoveFails set, erase is not reached and the entry stays.
    return !RemoveFails && Entries.erase(name) > 0;
  }
  bool Write(const std::string& name, const std::string& executablePath) override {
    Log.push_back("write " + name + " " + executablePath);
    if (WriteFails) return false;
    Entries[name] = executablePath;
    return true;
  }
};

}  // namespace vantorel::testing
