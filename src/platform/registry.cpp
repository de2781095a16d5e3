/*
 * Wraps one open key of a registry store and converts between C++ values and the store's typed
 * bytes. An open call must succeed before values can be reached. With no key open, reads give
 * false or empty text and deletes give false, while writing a value raises ERegistryException.
 * KeyExists asks the store directly and leaves the open key alone.
 */
#include "platform/registry.h"

#include <cstring>

namespace vantorel {
namespace {

std::string Quoted(const char* format, const std::string& name) {
  std::string text = format;
  // The format must contain %s, or replace raises std::out_of_range. Only that one place is
  // filled, so a %s inside the name stays as it is.
  text.replace(text.find("%s"), 2, name);
  return text;
}

// The fixed words, then why, where the store can tell.
ERegistryException SetFailure(const IRegistryKey* key, const std::string& name) {
  // The key is null when a write was tried with no key open; the message then has no reason.
  std::string text = Quoted("Failed to set data for '%s'", name);
  if (key) {
    if (std::string why = key->FailureReason(); !why.empty()) text += ": " + why;
  }
  return ERegistryException(text);
}

bool IsText(TRegDataType type) {
  return type == TRegDataType::String || type == TRegDataType::ExpandString;
}

}  // namespace

TRegistry::TRegistry(IRegistry& registry, TRootKey root) : Registry(registry), Root(root) {}

TRegistry::~TRegistry() = default;

bool TRegistry::OpenKey(const std::string& path, bool canCreate) {
  // The old key is closed before the store is asked for the new one, so a failed open leaves no
  // key open rather than the previous one.
  CloseKey();
  Key = Registry.OpenKey(Root, path, canCreate, false);
  return Key != nullptr;
}

bool TRegistry::OpenKeyReadOnly(const std::string& path) {
  CloseKey();
  Key = Registry.OpenKey(Root, path, false, true);
  return Key != nullptr;
}

bool TRegistry::KeyExists(const std::string& path) {
  return Registry.KeyExists(Root, path);
}

void TRegistry::CloseKey() {
  Key.reset();
}

bool TRegistry::ValueExists(const std::string& name) {
  return Key && Key->QueryValue(name).has_value();
}

bool TRegistry::ReadBool(const std::string& name) {
  auto value = Key ? Key->QueryValue(name) : std::nullopt;
  // A missing value reads as false, as a zero-filled number would.
  if (!value) return false;
  if (value->Type != TRegDataType::DWord)
    throw ERegistryException(Quoted("Invalid data type for '%s'", name));
  // This limit keeps the copy below within the four bytes of number.
  if (value->Data.size() > 4) throw ERegistryException(Quoted("Failed to get data for '%s'", name));
  uint32_t number = 0;
  // Shorter data reads as if zero-filled.
  if (!value->Data.empty()) std::memcpy(&number, value->Data.data(), value->Data.size());
  return number != 0;
}

std::string TRegistry::ReadString(const std::string& name) {
  auto value = Key ? Key->QueryValue(name) : std::nullopt;
  if (!value) return {};
  if (!IsText(value->Type)) throw ERegistryException(Quoted("Invalid data type for '%s'", name));
  std::string text(value->Data.begin(), value->Data.end());
  // Bytes "ab", NUL, "cd" read as "ab".
  if (auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  return text;
}

TRegValue TRegistry::BoolValue(bool value) {
  return {TRegDataType::DWord, {static_cast<uint8_t>(value ? 1 : 0), 0, 0, 0}};
}

TRegValue TRegistry::StringValue(const std::string& value) {
  return {TRegDataType::String, {value.begin(), value.end()}};
}

void TRegistry::WriteBool(const std::string& name, bool value) {
  if (!Key || !Key->SetValue(name, BoolValue(value))) throw SetFailure(Key.get(), name);
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
  if (!Key || !Key->SetValue(name, StringValue(value))) throw SetFailure(Key.get(), name);
}

void TRegistry::WriteValues(const std::vector<TNamedValue>& values) {
  if (values.empty()) return;
  const std::size_t stored = Key ? Key->SetValues(values) : 0;
  // The count stored is also the index of the first value that failed: 1 of 3 stored names
  // values[1].
  if (stored < values.size()) throw SetFailure(Key.get(), values[stored].Name);
}

bool TRegistry::DeleteValue(const std::string& name) {
  return Key && Key->DeleteValue(name);
}

}  // namespace vantorel
