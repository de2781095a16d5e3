#pragma once
// The desktop's file associations: the shared MIME database's globs and
// subclasses, the mimeapps.list files in their ranked folders, the installed
// desktop files and their mimeinfo.cache.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "launch/desktopexec.h"
#include "launch/environment.h"

namespace vantorel {

struct TXdgPaths {
  std::string DataHome;                 // $XDG_DATA_HOME
  std::vector<std::string> DataDirs;    // $XDG_DATA_DIRS, most important first
  std::string ConfigHome;               // $XDG_CONFIG_HOME
  std::vector<std::string> ConfigDirs;  // $XDG_CONFIG_DIRS
  std::vector<std::string> Desktops;    // $XDG_CURRENT_DESKTOP, lower-cased
  std::string MessagesLocale;           // $LC_ALL, $LC_MESSAGES or $LANG: for translated names
};

// The folders named by the environment, with the XDG defaults.
TXdgPaths XdgPathsFromEnvironment();

// The file of a desktop id in one applications folder: each '-' of the id
// may stand for a sub-folder ("kde4-foo.desktop" may be kde4/foo.desktop).
// nullopt for an id that would leave the folder. probes, when given, counts
// the file-system look-ups it made.
std::optional<std::filesystem::path> FindDesktopFile(const std::filesystem::path& folder,
                                                     const std::string& desktopId,
                                                     std::size_t* probes = nullptr);

// An installed desktop file that can be started.
struct TDesktopApp {
  std::string Id;
  std::string Exec;
  TDesktopEntryFacts Facts;
};

// The application that opens a type, and whether the user's own default
// list named it.
struct TXdgChoice {
  std::string Id;
  bool User = false;
};

class TXdgMimeDatabase {
 public:
  // env gives the PATH in which TryExec and Exec programs are looked for.
  explicit TXdgMimeDatabase(TXdgPaths paths, TEnvLookup env = ProcessEnvironment);

  // The MIME type of an extension (with its dot), or empty.
  std::string MimeTypeOf(const std::string& ext) const;
  // The type, then its parent types from the subclass data, nearest first.
  std::vector<std::string> TypeAndParents(const std::string& mimeType) const;
  // The application in effect for the type: for the type and then for each
  // parent, the first usable default of the ranked lists, else the first
  // usable application associated with it.
  std::optional<TXdgChoice> DefaultApplication(const std::string& mimeType) const;
  // DefaultApplication's id when the user's own list chose it, else empty.
  std::string UserDefault(const std::string& mimeType) const;
  // The same choice made without the user's own default lists, or empty.
  std::string SystemDefault(const std::string& mimeType) const;
  // The applications associated with the type itself, most preferred first:
  // the added associations and the desktop files that declare the type, less
  // the removed ones, folder by folder.
  std::vector<std::string> Associations(const std::string& mimeType) const;
  // The desktop file of that id when it can be started: the first file of
  // that id decides; it must be an Application, not Hidden, with an Exec
  // line whose program and TryExec are installed executables, and with a
  // terminal emulator installed when it runs in a terminal.
  std::optional<TDesktopApp> Application(const std::string& desktopId) const;

 private:
  struct TListFile {
    std::string Path;
    bool User;          // written by the user, not by the administrator or distribution
    bool DefaultsOnly;  // <desktop>-mimeapps.list and the older defaults.list
    int Level;          // its applications folder; -1 for the config folders
  };
  // The data folders, most important first, and their applications folders.
  std::vector<std::string> DataFolders() const;
  std::vector<std::string> ApplicationFolders() const;
  // The id's first file and the applications folder that holds it.
  std::optional<std::pair<int, std::filesystem::path>> DesktopFile(
      const std::string& desktopId) const;
  // Every mimeapps.list, most important first, then every defaults.list.
  std::vector<TListFile> ListFiles() const;
  // The applications folder that holds the id's first file, or -1.
  int FolderOf(const std::string& desktopId) const;
  // The ids that declare the type among the desktop files of one folder.
  std::vector<std::string> DeclaredIn(int folder, const std::string& mimeType) const;
  std::optional<TXdgChoice> Choose(const std::string& mimeType, bool userDefaults) const;

  TXdgPaths Paths;
  TEnvLookup Env;
};

}  // namespace vantorel
