#include "about/extensionicon.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "launch/commandtext.h"
#include "support/texttools.h"

namespace vantorel {
namespace {

bool StartsWith(const std::string& text, char c) {
  return !text.empty() && text[0] == c;
}

std::string ReadDefaultValue(IRegistry& registry, const std::string& key) {
  TRegistry reg(registry, TRootKey::ClassesRoot);
  // A key that cannot be opened reads as empty, so callers treat it like a blank value.
  if (!reg.OpenKeyReadOnly(key)) return {};
  return reg.ReadString("");
}

// An enclosing pair of double quotes removed; "" inside stands for one quote.
std::string Dequoted(const std::string& text) {
  if (!StartsWith(text, '"')) return text;
  std::string out;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] == '"') {
      if (i + 1 < text.size() && text[i + 1] == '"') {
        out += '"';
        ++i;
        continue;
      }
      // The first quote that is not doubled ends the text and the rest is dropped; without one,
      // the text runs to its end.
      break;
    }
    out += text[i];
  }
  return out;
}

// Decimal integer with an optional sign; nullopt for anything else or overflow.
std::optional<int32_t> ParseInt32(const std::string& text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
    // Checking after each digit keeps value small enough that the next multiplication cannot
    // overflow. The limit is one above the maximum so that "-2147483648" passes; the test after
    // the sign is applied turns away "2147483648".
    if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(value);
}

void ReadIconKey(IRegistry& registry, const std::string& key, std::string& icon, int32_t& iconIndex,
                 const TEnvLookup& env) {
  std::string text = ExpandEnvVars(TrimCommandText(Dequoted(ReadDefaultValue(registry, key))), env);
  // Leaves icon and iconIndex as they are, so the callers reset both first.
  if (text.empty()) return;
  // Expansion keeps unknown references, so "%1" arrives here intact. It is stored whole rather
  // than searched for as a file, and ReplacePercentIcon settles it later.
  if (StartsWith(text, '%')) {
    icon = text;
    return;
  }
  ParseIconLocation(text, icon, iconIndex, env);
}

// An icon that names the document itself ("%1") stands for the program.
void ReplacePercentIcon(std::string& icon, const std::string& command, const TEnvLookup& env) {
  if (!StartsWith(icon, '%')) return;
  icon = ExeFromCommand(command, env);
  // The non-empty fallback also ends the search in FindAssociationIcon.
  if (icon.empty()) icon = "%1";
}

}  // namespace

std::string ExeFromCommand(const std::string& command, const TEnvLookup& env) {
  const std::string t = AsciiLower(TrimCommandText(command));
  const std::size_t dot = t.find('.');
  if (dot == std::string::npos) return {};
  std::string name;
  // Cutting at the first space after the first dot keeps spaces in the folders before it: "c:\my
  // apps\a.exe /x" gives "c:\my apps\a.exe".
  if (auto sp = t.find(' ', dot); sp != std::string::npos) {
    name = t.substr(0, sp);
  } else if (auto q = t.find('"', dot); q != std::string::npos) {
    name = t.substr(0, q + 1);
  } else {
    name = t;
  }
  std::erase(name, '"');
  if (name.empty()) return {};
  name = ExpandEnvVars(name, env);
  if (HasFolderPart(name)) return name;
  std::string found = FindInSystemFolders(name, env);
  return found.empty() ? name : found;
}

void ParseIconLocation(const std::string& location, std::string& icon, int32_t& iconIndex,
                       const TEnvLookup& env) {
  icon.clear();
  iconIndex = 0;
  const std::string t = AsciiLower(TrimCommandText(location));
  const std::size_t comma = t.find(',');
  if (comma == std::string::npos) {
    icon = ExeFromCommand(t, env);
    return;
  }
  icon = ExeFromCommand(t.substr(0, comma), env);
  // An index that is missing, not a number or out of range becomes 0; "a.dll,-5" gives -5.
  iconIndex = ParseInt32(TrimCommandText(t.substr(comma + 1))).value_or(0);
}

bool GetClassIcon(IRegistry& registry, const std::string& name, std::string& icon,
                  int32_t& iconIndex, const TEnvLookup& env) {
  icon.clear();
  iconIndex = 0;
  TRegistry reg(registry, TRootKey::ClassesRoot);
  if (!reg.KeyExists("\\" + name)) return false;
  if (reg.KeyExists("\\" + name + "\\DefaultIcon"))
    ReadIconKey(registry, "\\" + name + "\\DefaultIcon", icon, iconIndex, env);
  return true;
}

bool GetClsidIcon(IRegistry& registry, const std::string& name, std::string& icon,
                  int32_t& iconIndex, const TEnvLookup& env) {
  icon.clear();
  iconIndex = 0;
  TRegistry reg(registry, TRootKey::ClassesRoot);
  if (!reg.KeyExists("\\" + name)) return false;
  if (!reg.KeyExists("\\" + name + "\\CLSID")) return true;
  const std::string id = ReadDefaultValue(registry, "\\" + name + "\\CLSID");
  // True reports the class key alone; icon stays empty when no identifier is named.
  if (id.empty()) return true;
  const std::string key = "\\CLSID\\" + id;
  if (reg.KeyExists(key) && reg.KeyExists(key + "\\DefaultIcon"))
    ReadIconKey(registry, key + "\\DefaultIcon", icon, iconIndex, env);
  return true;
}

bool GetPerceivedIcon(IRegistry& registry, const std::string& perceivedType, std::string& icon,
                      int32_t& iconIndex, const TEnvLookup& env) {
  icon.clear();
  iconIndex = 0;
  TRegistry reg(registry, TRootKey::ClassesRoot);
  const std::string key = "\\SystemFileAssociations\\" + perceivedType;
  if (!reg.KeyExists(key)) return false;
  if (reg.KeyExists(key + "\\DefaultIcon"))
    ReadIconKey(registry, key + "\\DefaultIcon", icon, iconIndex, env);
  return true;
}

void FindAssociationIcon(IRegistry& registry, const std::string& progId,
                         const std::string& className, const std::string& perceivedType,
                         const std::string& command, std::string& icon, int32_t& iconIndex,
                         const TEnvLookup& env) {
  icon.clear();
  iconIndex = 0;
  for (const std::string* name : {&progId, &className}) {
    if (!icon.empty() || name->empty()) continue;
    // The result is ignored because a class can exist without an icon; only icon tells whether to
    // go on.
    GetClassIcon(registry, *name, icon, iconIndex, env);
    if (icon.empty()) GetClsidIcon(registry, *name, icon, iconIndex, env);
    ReplacePercentIcon(icon, command, env);
  }
  if (icon.empty() && !perceivedType.empty()) {
    GetPerceivedIcon(registry, perceivedType, icon, iconIndex, env);
    ReplacePercentIcon(icon, command, env);
  }
  if (icon.empty() && !command.empty()) ParseIconLocation(command, icon, iconIndex, env);
}

}  // namespace vantorel
