#include "platform/posix/xdgmime.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <tuple>

#include "platform/posix/xdgdirs.h"
#include "platform/posix/xdgparse.h"
#include "support/texttools.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> ReadFile(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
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
// sub-folder, tried only where such a folder exists. Links can make one
// folder reachable under ever longer names, so a folder and a position in
// the id that found nothing once are not searched again; that keeps the work
// within folders x positions x dashes, and the budget keeps even that small
// for a hostile id, where a real one needs a handful of look-ups.
class TDesktopFileSearch {
 public:
  TDesktopFileSearch(const std::string& id, std::size_t& probes) : Id(id), Probes(probes) {}

  std::optional<fs::path> Find(const fs::path& folder) {
    struct stat info {};
    if (!Probe(folder, info) || !S_ISDIR(info.st_mode)) return std::nullopt;
    return Find(folder, info, 0);
  }

 private:
  static constexpr std::size_t Budget = 4096;

  bool Probe(const fs::path& path, struct stat& info) {
    if (Probes >= Budget) return false;
    ++Probes;
    return ::stat(path.c_str(), &info) == 0;
  }

  std::optional<fs::path> Find(const fs::path& folder, const struct stat& here, std::size_t from) {
    if (!Searched.insert({here.st_dev, here.st_ino, from}).second) return std::nullopt;
    const std::string rest = Id.substr(from);
    if (rest.empty() || rest == "." || rest == "..") return std::nullopt;
    struct stat info {};
    if (Probe(folder / rest, info)) return folder / rest;
    for (std::size_t dash = rest.find('-'); dash != std::string::npos;
         dash = rest.find('-', dash + 1)) {
      const std::string sub = rest.substr(0, dash);
      if (sub.empty() || sub == "." || sub == "..") continue;
      if (!Probe(folder / sub, info) || !S_ISDIR(info.st_mode)) continue;
      if (auto found = Find(folder / sub, info, from + dash + 1)) return found;
    }
    return std::nullopt;
  }

  const std::string& Id;
  std::size_t& Probes;
  std::set<std::tuple<dev_t, ino_t, std::size_t>> Searched;
};

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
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

std::optional<fs::path> FindDesktopFile(const fs::path& folder, const std::string& desktopId,
                                        std::size_t* probes) {
  std::size_t count = 0;
  std::optional<fs::path> found;
  if (IsSafeDesktopId(desktopId)) found = TDesktopFileSearch(desktopId, count).Find(folder);
  if (probes) *probes += count;
  return found;
}

TXdgPaths XdgPathsFromEnvironment() {
  TXdgPaths paths;
  paths.DataHome = DataHome();
  paths.ConfigHome = ConfigHome();
  paths.DataDirs = FolderList("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
  paths.ConfigDirs = FolderList("XDG_CONFIG_DIRS", "/etc/xdg");
  for (auto& desktop : Split(Environment("XDG_CURRENT_DESKTOP").value_or(""), ':'))
    if (!desktop.empty()) paths.Desktops.push_back(AsciiLower(desktop));
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (auto locale = Environment(name)) {
      paths.MessagesLocale = *locale;
      break;
    }
  return paths;
}

TXdgMimeDatabase::TXdgMimeDatabase(TXdgPaths paths, TEnvLookup env)
    : Paths(std::move(paths)), Env(std::move(env)) {}

std::string TXdgMimeDatabase::MimeTypeOf(const std::string& ext) const {
  if (ext.size() < 2 || ext[0] != '.') return {};
  const std::string lowerExt = AsciiLower(ext);
  bool anyDatabase = false;
  std::string best;
  long bestWeight = -1;
  for (const auto& folder : DataFolders()) {
    auto text = ReadFile(fs::path(folder) / "mime" / "globs2");
    if (!text) continue;
    anyDatabase = true;
    for (const auto& glob : ParseGlobs2(*text)) {
      const bool match = glob.CaseSensitive ? glob.Pattern == "*" + ext
                                            : AsciiLower(glob.Pattern) == "*" + lowerExt;
      // Equal weights: the more important folder, then the earlier line.
      if (match && glob.Weight > bestWeight) {
        bestWeight = glob.Weight;
        best = glob.Type;
      }
    }
  }
  // Without any MIME database the web page types are still known.
  if (!anyDatabase && (lowerExt == ".htm" || lowerExt == ".html")) return "text/html";
  return best;
}

std::vector<std::string> TXdgMimeDatabase::TypeAndParents(const std::string& mimeType) const {
  std::vector<std::string> types;
  if (mimeType.empty()) return types;
  // "child parent" lines, every folder's, the more important first.
  std::vector<std::pair<std::string, std::string>> links;
  for (const auto& folder : DataFolders()) {
    auto text = ReadFile(fs::path(folder) / "mime" / "subclasses");
    if (!text) continue;
    auto found = ParseSubclasses(*text);
    links.insert(links.end(), found.begin(), found.end());
  }
  // Breadth first: every parent of a type before any grandparent.
  types.push_back(mimeType);
  for (std::size_t i = 0; i < types.size(); ++i)
    for (const auto& [child, parent] : links)
      if (child == types[i] && !parent.empty() && !Contains(types, parent)) types.push_back(parent);
  return types;
}

std::vector<std::string> TXdgMimeDatabase::DataFolders() const {
  std::vector<std::string> folders;
  if (!Paths.DataHome.empty()) folders.push_back(Paths.DataHome);
  folders.insert(folders.end(), Paths.DataDirs.begin(), Paths.DataDirs.end());
  return folders;
}

std::vector<std::string> TXdgMimeDatabase::ApplicationFolders() const {
  auto folders = DataFolders();
  for (auto& folder : folders) folder += "/applications";
  return folders;
}

std::optional<std::pair<int, fs::path>> TXdgMimeDatabase::DesktopFile(
    const std::string& desktopId) const {
  const auto folders = ApplicationFolders();
  for (std::size_t i = 0; i < folders.size(); ++i)
    if (auto file = FindDesktopFile(folders[i], desktopId))
      return std::make_pair(static_cast<int>(i), std::move(*file));
  return std::nullopt;
}

int TXdgMimeDatabase::FolderOf(const std::string& desktopId) const {
  const auto found = DesktopFile(desktopId);
  return found ? found->first : -1;
}

std::optional<TDesktopApp> TXdgMimeDatabase::Application(const std::string& desktopId) const {
  // The first file found decides, so a hidden or broken copy in the user's
  // folder hides the system's.
  const auto found = DesktopFile(desktopId);
  if (!found) return std::nullopt;
  const fs::path& file = found->second;
  auto text = ReadFile(file);
  auto entry = text ? ParseDesktopEntry(*text) : std::nullopt;
  if (!entry) return std::nullopt;
  if (entry->Value("Type") != "Application" || entry->Value("Hidden") == "true")
    return std::nullopt;
  const std::string exec = entry->Value("Exec").value_or("");
  if (exec.empty()) return std::nullopt;
  const std::string tryExec = entry->Value("TryExec").value_or("");
  if (!tryExec.empty()) {
    const std::string found = FindExecutable(tryExec, Env);
    std::error_code error;
    if (found.empty() || !fs::is_regular_file(found, error) || ::access(found.c_str(), X_OK) != 0)
      return std::nullopt;
  }
  // A program that is not installed: the desktop file outlived it. A line
  // that breaks the rules is kept, to be reported when it is started rather
  // than silently passed over.
  try {
    if (!ExecProgram(exec, Env)) return std::nullopt;
  } catch (const EExecLineError&) {
  }
  // A program that needs a terminal and finds none would run unseen, its
  // output in ours: it gives way as if it were not installed.
  std::vector<std::string> terminal;
  if (entry->Value("Terminal") == "true") {
    terminal = FindTerminal(Env);
    if (terminal.empty()) return std::nullopt;
  }
  TDesktopApp app;
  app.Id = desktopId;
  app.Exec = exec;
  app.Facts.Name = entry->Localized("Name", Paths.MessagesLocale);
  app.Facts.Icon = entry->Value("Icon").value_or("");
  app.Facts.Location = file.string();
  app.Facts.WorkingFolder = entry->Value("Path").value_or("");
  app.Facts.Terminal = std::move(terminal);
  return app;
}

std::vector<TXdgMimeDatabase::TListFile> TXdgMimeDatabase::ListFiles() const {
  std::vector<TListFile> files;
  // Within one folder the desktop's own lists come before the generic one.
  const auto addFolder = [&](const std::string& folder, bool user, int level) {
    for (const auto& desktop : Paths.Desktops)
      files.push_back({folder + "/" + desktop + "-mimeapps.list", user, true, level});
    files.push_back({folder + "/mimeapps.list", user, false, level});
  };
  if (!Paths.ConfigHome.empty()) addFolder(Paths.ConfigHome, true, -1);
  for (const auto& dir : Paths.ConfigDirs) addFolder(dir, false, -1);
  // The older place of the user's list ranks below the administrator's.
  const auto folders = ApplicationFolders();
  for (std::size_t i = 0; i < folders.size(); ++i)
    addFolder(folders[i], i == 0 && !Paths.DataHome.empty(), static_cast<int>(i));
  // What some distributions still ship in place of mimeapps.list: defaults
  // only, below every mimeapps.list, which are the files the rules name.
  for (std::size_t i = 0; i < folders.size(); ++i)
    files.push_back({folders[i] + "/defaults.list", i == 0 && !Paths.DataHome.empty(), true,
                     static_cast<int>(i)});
  return files;
}

std::vector<std::string> TXdgMimeDatabase::DeclaredIn(int folder,
                                                      const std::string& mimeType) const {
  const std::string root = ApplicationFolders()[folder];
  // The folder's cache says it when there is one; otherwise its desktop
  // files are read, as the cache would have been made from them.
  if (auto cache = ReadFile(root + "/mimeinfo.cache"))
    return DesktopIds(ListValue(*cache, "MIME Cache", mimeType).value_or(""));
  std::vector<std::string> ids;
  std::error_code error;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().extension() != ".desktop") continue;
    std::string id = it->path().lexically_relative(root).string();
    std::replace(id.begin(), id.end(), '/', '-');
    auto text = ReadFile(it->path());
    auto entry = text ? ParseDesktopEntry(*text) : std::nullopt;
    if (!entry) continue;
    for (const auto& type : DesktopIds(entry->Value("MimeType").value_or("")))
      if (type == mimeType) ids.push_back(id);
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

std::vector<std::string> TXdgMimeDatabase::Associations(const std::string& mimeType) const {
  std::vector<std::string> found, removed;
  if (mimeType.empty()) return found;
  // A list's additions and removals reach the desktop files of its own
  // folder and of less important ones, never a file that a more important
  // folder's copy hides; the config folders come before every data folder.
  const auto reaches = [&](const TListFile& file, const std::string& id) {
    const int folder = FolderOf(id);
    return folder >= 0 && folder >= file.Level;
  };
  auto files = ListFiles();
  std::erase_if(files, [](const TListFile& file) { return file.DefaultsOnly; });
  const int folders = static_cast<int>(ApplicationFolders().size());
  std::size_t next = 0;
  for (int level = -1; level < folders; ++level) {
    for (; next < files.size() && files[next].Level == level; ++next) {
      const TListFile& file = files[next];
      const auto text = ReadFile(file.Path);
      if (!text) continue;
      // What an earlier list added stays: a later one can only keep its own
      // and the desktop files' additions out.
      if (auto list = ListValue(*text, "Added Associations", mimeType))
        for (const auto& id : DesktopIds(*list))
          if (reaches(file, id) && !Contains(removed, id) && !Contains(found, id))
            found.push_back(id);
      if (auto list = ListValue(*text, "Removed Associations", mimeType))
        for (const auto& id : DesktopIds(*list))
          if (reaches(file, id) && !Contains(found, id)) removed.push_back(id);
    }
    if (level < 0) continue;
    for (const auto& id : DeclaredIn(level, mimeType))
      if (FolderOf(id) == level && !Contains(removed, id) && !Contains(found, id))
        found.push_back(id);
  }
  return found;
}

std::optional<TXdgChoice> TXdgMimeDatabase::Choose(const std::string& mimeType,
                                                   bool userDefaults) const {
  const auto files = ListFiles();
  // An application for the type itself beats a default for a parent type.
  for (const auto& type : TypeAndParents(mimeType)) {
    for (const auto& file : files) {
      if (file.User && !userDefaults) continue;
      const auto text = ReadFile(file.Path);
      auto list = text ? ListValue(*text, "Default Applications", type) : std::nullopt;
      if (!list) continue;
      for (const auto& id : DesktopIds(*list))
        if (Application(id)) return TXdgChoice{id, file.User};
    }
    for (const auto& id : Associations(type))
      if (Application(id)) return TXdgChoice{id, false};
  }
  return std::nullopt;
}

std::optional<TXdgChoice> TXdgMimeDatabase::DefaultApplication(const std::string& mimeType) const {
  return Choose(mimeType, true);
}

std::string TXdgMimeDatabase::UserDefault(const std::string& mimeType) const {
  auto choice = Choose(mimeType, true);
  return choice && choice->User ? choice->Id : std::string();
}

std::string TXdgMimeDatabase::SystemDefault(const std::string& mimeType) const {
  auto choice = Choose(mimeType, false);
  return choice ? choice->Id : std::string();
}

}  // namespace vantorel
