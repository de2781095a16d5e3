#include "about/extensioninfo.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <vector>

#include "about/desktopexec.h"

namespace vantorel {
namespace {

const char* const UserFileExtsKey =
    "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";

std::string Trim(const std::string& text) {
  std::size_t first = 0, last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
  return text.substr(first, last - first);
}

std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool StartsWith(const std::string& text, char c) {
  return !text.empty() && text[0] == c;
}

// Windows paths name their folder with '\' or a drive colon, ours with '/'.
bool HasFolderPart(const std::string& text) {
  return text.find_first_of("\\:/") != std::string::npos;
}

std::string ReadDefaultValue(IRegistry& registry, const std::string& key) {
  TRegistry reg(registry, TRootKey::ClassesRoot);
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
    if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(value);
}

void ReadIconKey(IRegistry& registry, const std::string& key, std::string& icon, int32_t& iconIndex,
                 const TEnvLookup& env) {
  std::string text = ExpandEnvVars(Trim(Dequoted(ReadDefaultValue(registry, key))), env);
  if (text.empty()) return;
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
  if (icon.empty()) icon = "%1";
}

// Parameters with their placeholder positions. Markers are flagged rather than
// written as a character so that an address holding the same character is
// never taken for one.
struct TMarkedText {
  std::string Text;
  std::vector<bool> Marker;

  std::size_t FindMarker(std::size_t from) const {
    for (std::size_t i = from; i < Marker.size(); ++i)
      if (Marker[i]) return i;
    return std::string::npos;
  }
  void Erase(std::size_t at, std::size_t count) {
    count = std::min(count, Text.size() - at);
    Text.erase(at, count);
    Marker.erase(Marker.begin() + static_cast<std::ptrdiff_t>(at),
                 Marker.begin() + static_cast<std::ptrdiff_t>(at + count));
  }
  void Insert(std::size_t at, const std::string& text) {
    Text.insert(at, text);
    Marker.insert(Marker.begin() + static_cast<std::ptrdiff_t>(at), text.size(), false);
  }
};

// The placeholder rules of registered Windows commands: the first marker runs
// to the next double quote (or space, or the end) and takes the address; later
// markers are removed with their quotes.
std::string PlaceAddressWindows(const std::string& parameters, const std::string& address) {
  TMarkedText marked{parameters, std::vector<bool>(parameters.size(), false)};
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i] == '%' || parameters[i] == '|') marked.Marker[i] = true;

  std::size_t i = marked.FindMarker(0);
  if (i == std::string::npos) {
    std::string out = parameters;
    if (out.empty() || out.back() != ' ') out += ' ';
    out += '"';
    for (char c : address) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
    return Trim(out);
  }
  if (auto q = marked.Text.find('"', i); q != std::string::npos) {
    marked.Erase(i, q - i);
  } else if (auto sp = marked.Text.find(' ', i); sp != std::string::npos) {
    marked.Erase(i, sp - i);
  } else {
    marked.Erase(i, std::string::npos);
  }
  marked.Insert(i, address);
  // The address itself is never searched for markers nor trimmed of quotes.
  const std::size_t addressEnd = i + address.size();
  while ((i = marked.FindMarker(addressEnd)) != std::string::npos) {
    if (auto q = marked.Text.find('"', i); q != std::string::npos) {
      marked.Erase(i, q - i + 1);
    } else if (auto sp = marked.Text.find(' ', i); sp != std::string::npos) {
      marked.Erase(i, sp - i);
    } else {
      marked.Erase(i, std::string::npos);
    }
    if (i > addressEnd && marked.Text[i - 1] == '"') marked.Erase(i - 1, 1);
  }
  return Trim(marked.Text);
}

bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsAddressFieldCode(char c) {
  return c == 'u' || c == 'U' || c == 'f' || c == 'F';
}

// Field codes of a Desktop Entry "Exec" line: the first %u, %U, %f or %F
// takes the address, quoted so that it stays one argument; the other codes
// are dropped and "%%" is one percent sign.
std::string PlaceAddressExec(const std::string& parameters, const std::string& address) {
  std::string out;
  bool quoted = false, placed = false;
  const std::size_t n = parameters.size();
  for (std::size_t k = 0; k < n; ++k) {
    const char c = parameters[k];
    if (c == '\\' && k + 1 < n) {
      out += c;
      out += parameters[++k];
    } else if (c == '"') {
      quoted = !quoted;
      out += c;
    } else if (c == '%' && k + 1 < n && parameters[k + 1] == '%') {
      out += '%';
      ++k;
    } else if (c == '%' && k + 1 < n && IsAsciiLetter(parameters[k + 1])) {
      const char code = parameters[++k];
      if (!placed && IsAddressFieldCode(code)) {
        out += quoted ? EscapeExecQuoted(address) : QuoteExecArgument(address);
        placed = true;
      }
    } else {
      // A '%' before anything but a letter is no field code and stays, so a
      // following quote keeps its meaning.
      out += c;
    }
  }
  if (!placed) {
    if (!out.empty() && out.back() != ' ') out += ' ';
    out += QuoteExecArgument(address);
  }
  return Trim(out);
}

std::string ReplaceDoublePercent(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') ++i;
  }
  return out;
}

}  // namespace

std::optional<std::string> ProcessEnvironment(const std::string& name) {
  if (const char* value = std::getenv(name.c_str())) return std::string(value);
  return std::nullopt;
}

std::string ExpandEnvVars(const std::string& text, const TEnvLookup& env) {
  // The whole expansion is kept however long: cutting it at a fixed buffer
  // size would start a mangled command line.
  std::string out;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    if (text[i] != '%') {
      out += text[i++];
      continue;
    }
    // An empty name is never a variable, so "%%" (a literal percent sign in an
    // Exec line) passes through whole.
    if (i + 1 < n && text[i + 1] == '%') {
      out += "%%";
      i += 2;
      continue;
    }
    const std::size_t close = text.find('%', i + 1);
    if (close == std::string::npos) {
      out.append(text, i, std::string::npos);
      break;
    }
    const std::string name = text.substr(i + 1, close - i - 1);
    std::optional<std::string> value;
    if (name.find('=') == std::string::npos && name.find('\0') == std::string::npos && env)
      value = env(name);
    if (value) {
      out += *value;
      i = close + 1;
    } else {
      // Unknown: the closing '%' may open the next reference ("%1 %HOME%").
      out += '%';
      ++i;
    }
  }
  return Trim(out);
}

std::string FindInSystemFolders(const std::string& name, const TEnvLookup& env) {
  if (name.empty()) return {};
  std::optional<std::string> path = env ? env("PATH") : std::nullopt;
  // The folders that execvp searches when PATH is unset.
  if (!path) path = "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= path->size()) {
    std::size_t end = path->find(':', start);
    if (end == std::string::npos) end = path->size();
    std::string folder = path->substr(start, end - start);
    start = end + 1;
    // Empty and relative entries would name files in whatever folder we were
    // started from; a browser is never looked up there.
    if (folder.empty() || folder[0] != '/') continue;
    if (folder.back() != '/') folder += '/';
    std::error_code error;
    if (std::filesystem::is_regular_file(folder + name, error)) return folder + name;
  }
  return {};
}

std::string ExeFromCommand(const std::string& command, const TEnvLookup& env) {
  const std::string t = LowerAscii(Trim(command));
  const std::size_t dot = t.find('.');
  if (dot == std::string::npos) return {};
  std::string name;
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
  const std::string t = LowerAscii(Trim(location));
  const std::size_t comma = t.find(',');
  if (comma == std::string::npos) {
    icon = ExeFromCommand(t, env);
    return;
  }
  icon = ExeFromCommand(t.substr(0, comma), env);
  iconIndex = ParseInt32(Trim(t.substr(comma + 1))).value_or(0);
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

bool GetShellCommand(IRegistry& registry, const std::string& name, std::string& command) {
  command.clear();
  TRegistry reg(registry, TRootKey::ClassesRoot);
  if (!reg.KeyExists("\\" + name)) return false;
  const std::string shell = "\\" + name + "\\shell";
  if (reg.KeyExists(shell) && reg.OpenKeyReadOnly(shell)) {
    // The default verb is a key name as it stands, even if it lists several.
    std::string verb = reg.ReadString("");
    reg.CloseKey();
    if (verb.empty()) {
      if (reg.KeyExists(shell + "\\open"))
        verb = "open";
      else if (reg.KeyExists(shell + "\\opennew"))
        verb = "opennew";
    }
    const std::string key = shell + "\\" + verb + "\\command";
    if (!verb.empty() && reg.KeyExists(key) && reg.OpenKeyReadOnly(key)) {
      command = reg.ReadString("");
      reg.CloseKey();
    }
  }
  return true;
}

bool GetUserExtInfo(IRegistry& registry, const std::string& ext, std::string& progId,
                    std::string& appCommand, std::string& progIdCommand) {
  progId.clear();
  appCommand.clear();
  progIdCommand.clear();
  TRegistry reg(registry, TRootKey::CurrentUser);
  const std::string key = UserFileExtsKey + ext;
  if (!reg.KeyExists(key)) return false;
  std::string application;
  if (reg.OpenKeyReadOnly(key)) {
    progId = reg.ReadString("ProgID");
    application = reg.ReadString("Application");
    reg.CloseKey();
  }
  if (!application.empty()) GetShellCommand(registry, "Applications\\" + application, appCommand);
  if (!progId.empty()) GetShellCommand(registry, progId, progIdCommand);
  return true;
}

bool GetClassExtInfo(IRegistry& registry, const std::string& ext, std::string& className,
                     std::string& perceivedType, std::string& classCommand,
                     std::string& perceivedCommand) {
  className.clear();
  perceivedType.clear();
  classCommand.clear();
  perceivedCommand.clear();
  TRegistry reg(registry, TRootKey::ClassesRoot);
  if (!reg.KeyExists(ext)) return false;
  if (reg.OpenKeyReadOnly(ext)) {
    className = reg.ReadString("");
    perceivedType = reg.ReadString("PerceivedType");
    reg.CloseKey();
  }
  if (!className.empty()) GetShellCommand(registry, className, classCommand);
  if (!perceivedType.empty())
    GetShellCommand(registry, "SystemFileAssociations\\" + perceivedType, perceivedCommand);
  return true;
}

bool GetExtAssociation(IRegistry& registry, const std::string& ext, std::string& command,
                       std::string& icon, int32_t& iconIndex, const TEnvLookup& env) {
  command.clear();
  icon.clear();
  iconIndex = 0;
  std::string progId, appCommand, progIdCommand;
  std::string className, perceivedType, classCommand, perceivedCommand;
  const bool user = GetUserExtInfo(registry, ext, progId, appCommand, progIdCommand);
  const bool cls =
      GetClassExtInfo(registry, ext, className, perceivedType, classCommand, perceivedCommand);
  for (const std::string* candidate :
       {&appCommand, &progIdCommand, &classCommand, &perceivedCommand}) {
    if (!candidate->empty()) {
      command = *candidate;
      break;
    }
  }

  for (const std::string* name : {&progId, &className}) {
    if (!icon.empty() || name->empty()) continue;
    GetClassIcon(registry, *name, icon, iconIndex, env);
    if (icon.empty()) GetClsidIcon(registry, *name, icon, iconIndex, env);
    ReplacePercentIcon(icon, command, env);
  }
  if (icon.empty() && !perceivedType.empty()) {
    GetPerceivedIcon(registry, perceivedType, icon, iconIndex, env);
    ReplacePercentIcon(icon, command, env);
  }
  if (icon.empty() && !command.empty()) ParseIconLocation(command, icon, iconIndex, env);
  return user || cls;
}

bool SplitCommandLine(const std::string& command, const std::string& address,
                      std::string& executable, std::string& parameters, const TEnvLookup& env) {
  executable.clear();
  parameters.clear();
  bool ok = false;
  std::string line = ExpandEnvVars(command, env);
  bool exec = false;  // parameters follow the Desktop Entry rules

  const std::size_t p = LowerAscii(line).find(".exe");
  if (p != std::string::npos) {
    const std::size_t e = p + 4;  // just past the ".exe"
    if (line.size() == e) {
      executable = line;
    } else if (line[e] == '"' || line[e] == ' ') {
      executable = line.substr(0, e);
      line.erase(0, e + 1);
      if (StartsWith(executable, '"')) executable.erase(0, 1);
      if (!line.empty()) parameters = line;
    }
    if (!HasFolderPart(executable)) executable = Trim(FindInSystemFolders(executable, env));
    parameters = Trim(parameters);
    ok = true;
  } else {
    // An Exec line: the program is its first word, by the same quoting rules
    // that later split the parameters into arguments.
    std::size_t pos = 0;
    bool malformed = false;
    if (auto word = ReadExecWord(line, pos, malformed)) {
      executable = ReplaceDoublePercent(*word);
      if (!HasFolderPart(executable)) executable = FindInSystemFolders(executable, env);
      parameters = Trim(line.substr(pos));
      exec = true;
      ok = true;
    }
  }

  if (!parameters.empty()) {
    parameters =
        exec ? PlaceAddressExec(parameters, address) : PlaceAddressWindows(parameters, address);
  } else if (!executable.empty()) {
    parameters = exec ? QuoteExecArgument(address) : address;
    ok = true;
  } else {
    const std::size_t folder = address.find_last_of("\\:/");
    const std::size_t dot = address.rfind('.');
    if (dot != std::string::npos && (folder == std::string::npos || dot > folder) &&
        LowerAscii(address.substr(dot)) == ".exe") {
      executable = address;
      ok = true;
    }
  }
  return ok;
}

bool OpenInBrowser(const std::string& address, IRegistry& registry, ILauncher& launcher,
                   const TEnvLookup& env) {
  std::string command, icon;
  int32_t iconIndex = 0;
  if (!GetExtAssociation(registry, ".htm", command, icon, iconIndex, env) || command.empty())
    return false;
  std::string executable, parameters;
  SplitCommandLine(command, address, executable, parameters, env);
  if (executable.empty()) return false;
  auto arguments = SplitExecArguments(parameters);
  if (!arguments) return false;
  return launcher.Launch(executable, *arguments);
}

}  // namespace vantorel
