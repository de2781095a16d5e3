#include "platform/posix/xdgmime.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/posix/xdgdirs.h"
#include "support/texttools.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// Key files may have CRLF line ends.
std::string TrimLine(std::string_view text) {
  return std::string(Trim(text, " \t\r"));
}

std::optional<std::string> ReadFile(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines = Split(text, '\n');
  for (auto& line : lines)
    if (!line.empty() && line.back() == '\r') line.pop_back();
  return lines;
}

// The entries of one group of a key file (mimeapps.list, mimeinfo.cache).
// These lists are read leniently: a stray line is skipped.
std::optional<std::string> ListValue(const std::string& file, const std::string& group,
                                     const std::string& key) {
  auto text = ReadFile(file);
  if (!text) return std::nullopt;
  bool inGroup = false;
  for (const auto& raw : Lines(*text)) {
    const std::string line = TrimLine(raw);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      inGroup = line == "[" + group + "]";
      continue;
    }
    if (!inGroup) continue;
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos && TrimLine(line.substr(0, eq)) == key)
      return TrimLine(line.substr(eq + 1));
  }
  return std::nullopt;
}

std::vector<std::string> DesktopIds(const std::string& list) {
  std::vector<std::string> ids;
  for (const auto& part : Split(list, ';')) {
    std::string id = TrimLine(part);
    if (!id.empty()) ids.push_back(id);
  }
  return ids;
}

// Desktop file ids never leave the applications folders: no slashes, no
// dot folders once '-' is read as a folder delimiter.
bool IsSafeDesktopId(const std::string& id) {
  static const std::string suffix = ".desktop";
  if (id.size() <= suffix.size() || id.compare(id.size() - suffix.size(), suffix.size(), suffix))
    return false;
  if (id.find_first_of("/\\") != std::string::npos || id.find('\0') != std::string::npos)
    return false;
  return true;
}

// "kde4-foo.desktop" may be "kde4/foo.desktop": each '-' can stand for a
// sub-folder, tried only where such a folder exists.
std::optional<fs::path> ResolveDesktopFile(const fs::path& folder, const std::string& rest) {
  std::error_code error;
  if (rest.empty() || rest == "." || rest == "..") return std::nullopt;
  if (fs::exists(folder / rest, error)) return folder / rest;
  for (std::size_t dash = rest.find('-'); dash != std::string::npos;
       dash = rest.find('-', dash + 1)) {
    const std::string sub = rest.substr(0, dash);
    if (sub.empty() || sub == "." || sub == "..") continue;
    if (!fs::is_directory(folder / sub, error)) continue;
    if (auto found = ResolveDesktopFile(folder / sub, rest.substr(dash + 1))) return found;
  }
  return std::nullopt;
}

// The string escapes of desktop files; others stay for the Exec quoting rules.
std::string UnescapeValue(const std::string& value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 >= value.size()) {
      out += value[i];
      continue;
    }
    switch (value[i + 1]) {
      case 's':
        out += ' ';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        out += value[i];
        out += value[i + 1];
        break;
    }
    ++i;
  }
  return out;
}

bool IsKeyChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

struct TDesktopEntry {
  bool Hidden = false;
  std::optional<std::string> Type;
  std::optional<std::string> Exec;
};

// Desktop files are read strictly: a line that is neither a comment, a group
// nor a key makes the whole file unusable, as does a first group other than
// [Desktop Entry].
std::optional<TDesktopEntry> ParseDesktopEntry(const std::string& text) {
  TDesktopEntry entry;
  bool sawGroup = false, inMain = false;
  for (const auto& raw : Lines(text)) {
    const std::string line = TrimLine(raw);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      if (line.back() != ']') return std::nullopt;
      const std::string group = line.substr(1, line.size() - 2);
      if (!sawGroup && group != "Desktop Entry") return std::nullopt;
      if (sawGroup && group == "Desktop Entry") return std::nullopt;
      sawGroup = true;
      inMain = group == "Desktop Entry";
      continue;
    }
    if (!sawGroup) return std::nullopt;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) return std::nullopt;
    const std::string key = TrimLine(line.substr(0, eq));
    std::size_t nameEnd = 0;
    while (nameEnd < key.size() && IsKeyChar(key[nameEnd])) ++nameEnd;
    if (nameEnd == 0) return std::nullopt;
    if (nameEnd < key.size() && (key[nameEnd] != '[' || key.back() != ']')) return std::nullopt;
    if (!inMain) continue;
    const std::string value = TrimLine(line.substr(eq + 1));
    if (key == "Hidden") entry.Hidden = value == "true";
    if (key == "Type") entry.Type = value;
    if (key == "Exec") entry.Exec = UnescapeValue(value);
  }
  if (!sawGroup) return std::nullopt;
  return entry;
}

std::optional<std::string> Environment(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

// Relative entries are invalid in the XDG variables and are skipped.
std::vector<std::string> FolderList(const char* name, const char* fallback) {
  std::vector<std::string> folders;
  for (auto& folder : Split(Environment(name).value_or(fallback), ':'))
    if (!folder.empty() && folder[0] == '/') folders.push_back(folder);
  if (folders.empty())
    for (auto& folder : Split(fallback, ':')) folders.push_back(folder);
  return folders;
}

}  // namespace

TXdgPaths XdgPathsFromEnvironment() {
  TXdgPaths paths;
  paths.DataHome = DataHome();
  paths.ConfigHome = ConfigHome();
  paths.DataDirs = FolderList("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
  paths.ConfigDirs = FolderList("XDG_CONFIG_DIRS", "/etc/xdg");
  for (auto& desktop : Split(Environment("XDG_CURRENT_DESKTOP").value_or(""), ':'))
    if (!desktop.empty()) paths.Desktops.push_back(AsciiLower(desktop));
  return paths;
}

TXdgMimeDatabase::TXdgMimeDatabase(TXdgPaths paths) : Paths(std::move(paths)) {}

std::string TXdgMimeDatabase::MimeTypeOf(const std::string& ext) const {
  if (ext.size() < 2 || ext[0] != '.') return {};
  const std::string lowerExt = AsciiLower(ext);
  bool anyDatabase = false;
  std::string best;
  long bestWeight = -1;
  std::vector<std::string> folders;
  if (!Paths.DataHome.empty()) folders.push_back(Paths.DataHome);
  folders.insert(folders.end(), Paths.DataDirs.begin(), Paths.DataDirs.end());
  for (const auto& folder : folders) {
    auto text = ReadFile(fs::path(folder) / "mime" / "globs2");
    if (!text) continue;
    anyDatabase = true;
    for (const auto& line : Lines(*text)) {
      if (line.empty() || line[0] == '#') continue;
      const auto fields = Split(line, ':');
      if (fields.size() < 3) continue;
      const bool caseSensitive = fields.size() > 3 && fields[3].find("cs") != std::string::npos;
      const std::string& glob = fields[2];
      const bool match = caseSensitive ? glob == "*" + ext : AsciiLower(glob) == "*" + lowerExt;
      if (!match) continue;
      char* end = nullptr;
      const long weight = std::strtol(fields[0].c_str(), &end, 10);
      if (end == fields[0].c_str() || *end) continue;
      // Equal weights: the more important folder, then the earlier line.
      if (weight > bestWeight) {
        bestWeight = weight;
        best = fields[1];
      }
    }
  }
  // Without any MIME database the web page types are still known.
  if (!anyDatabase && (lowerExt == ".htm" || lowerExt == ".html")) return "text/html";
  return best;
}

std::optional<std::string> TXdgMimeDatabase::DesktopExec(const std::string& desktopId) const {
  if (!IsSafeDesktopId(desktopId)) return std::nullopt;
  std::vector<std::string> folders;
  if (!Paths.DataHome.empty()) folders.push_back(Paths.DataHome + "/applications");
  for (const auto& dir : Paths.DataDirs) folders.push_back(dir + "/applications");
  for (const auto& folder : folders) {
    auto file = ResolveDesktopFile(folder, desktopId);
    if (!file) continue;
    // The first file found decides, so a hidden copy in the user's folder
    // hides the system's.
    auto text = ReadFile(*file);
    if (!text) return std::nullopt;
    auto entry = ParseDesktopEntry(*text);
    if (!entry || entry->Hidden) return std::nullopt;
    if (entry->Type && *entry->Type != "Application") return std::nullopt;
    return entry->Exec.value_or("");
  }
  return std::nullopt;
}

std::vector<TXdgMimeDatabase::TListFile> TXdgMimeDatabase::ListFiles() const {
  std::vector<TListFile> files;
  // Within one folder the desktop's own lists come before the generic one.
  const auto addFolder = [&](const std::string& folder, bool user) {
    for (const auto& desktop : Paths.Desktops)
      files.push_back({folder + "/" + desktop + "-mimeapps.list", user});
    files.push_back({folder + "/mimeapps.list", user});
  };
  if (!Paths.ConfigHome.empty()) addFolder(Paths.ConfigHome, true);
  for (const auto& dir : Paths.ConfigDirs) addFolder(dir, false);
  // The older place of the user's list ranks below the administrator's.
  if (!Paths.DataHome.empty()) addFolder(Paths.DataHome + "/applications", true);
  for (const auto& dir : Paths.DataDirs) addFolder(dir + "/applications", false);
  return files;
}

std::optional<std::pair<std::string, const TXdgMimeDatabase::TListFile*>>
TXdgMimeDatabase::FirstInstalled(const std::vector<TListFile>& files, const std::string& group,
                                 const std::string& mimeType,
                                 const std::vector<std::string>& removed) const {
  for (const auto& file : files) {
    auto list = ListValue(file.Path, group, mimeType);
    if (!list) continue;
    for (const auto& id : DesktopIds(*list)) {
      if (std::find(removed.begin(), removed.end(), id) != removed.end()) continue;
      if (DesktopExec(id)) return std::make_pair(id, &file);
    }
  }
  return std::nullopt;
}

std::string TXdgMimeDatabase::UserDefault(const std::string& mimeType) const {
  if (mimeType.empty()) return {};
  const auto files = ListFiles();
  auto found = FirstInstalled(files, "Default Applications", mimeType, {});
  return found && found->second->User ? found->first : std::string();
}

std::string TXdgMimeDatabase::SystemDefault(const std::string& mimeType) const {
  if (mimeType.empty()) return {};
  const auto allFiles = ListFiles();
  std::vector<TListFile> systemFiles;
  std::copy_if(allFiles.begin(), allFiles.end(), std::back_inserter(systemFiles),
               [](const TListFile& file) { return !file.User; });
  if (auto found = FirstInstalled(systemFiles, "Default Applications", mimeType, {}))
    return found->first;
  // No default anywhere: the applications that declare the type, less those
  // the lists remove.
  std::vector<std::string> removed;
  for (const auto& file : allFiles)
    if (auto list = ListValue(file.Path, "Removed Associations", mimeType))
      for (auto& id : DesktopIds(*list)) removed.push_back(id);
  if (auto found = FirstInstalled(allFiles, "Added Associations", mimeType, removed))
    return found->first;
  std::vector<TListFile> caches;
  if (!Paths.DataHome.empty())
    caches.push_back({Paths.DataHome + "/applications/mimeinfo.cache", true});
  for (const auto& dir : Paths.DataDirs)
    caches.push_back({dir + "/applications/mimeinfo.cache", false});
  auto found = FirstInstalled(caches, "MIME Cache", mimeType, removed);
  return found ? found->first : std::string();
}

}  // namespace vantorel
