#pragma once
// The desktop's file associations: the shared MIME database's globs, the
// mimeapps.list files in their ranked folders, mimeinfo.cache and the
// installed desktop files.
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

struct TXdgPaths {
  std::string DataHome;                 // $XDG_DATA_HOME
  std::vector<std::string> DataDirs;    // $XDG_DATA_DIRS, most important first
  std::string ConfigHome;               // $XDG_CONFIG_HOME
  std::vector<std::string> ConfigDirs;  // $XDG_CONFIG_DIRS
  std::vector<std::string> Desktops;    // $XDG_CURRENT_DESKTOP, lower-cased
};

// The folders named by the environment, with the XDG defaults.
TXdgPaths XdgPathsFromEnvironment();

class TXdgMimeDatabase {
 public:
  explicit TXdgMimeDatabase(TXdgPaths paths);

  // The MIME type of an extension (with its dot), or empty.
  std::string MimeTypeOf(const std::string& ext) const;
  // The default application in effect for the type when it comes from one of
  // the user's own lists; empty when there is none or a list of higher rank
  // (the administrator's) decides.
  std::string UserDefault(const std::string& mimeType) const;
  // The installed desktop file id that the administrator's and distribution's
  // lists, the added associations or the cache offer for the type, or empty.
  std::string SystemDefault(const std::string& mimeType) const;
  // The Exec line of an installed, visible desktop file: nullopt when it is
  // missing, hidden or unreadable; empty when it has no Exec key.
  std::optional<std::string> DesktopExec(const std::string& desktopId) const;

 private:
  struct TListFile {
    std::string Path;
    bool User;  // written by the user, not by the administrator or distribution
  };
  // Every mimeapps.list, most important first.
  std::vector<TListFile> ListFiles() const;
  // The first installed id of group's entry for the type, file by file;
  // nullopt when none.
  std::optional<std::pair<std::string, const TListFile*>> FirstInstalled(
      const std::vector<TListFile>& files, const std::string& group, const std::string& mimeType,
      const std::vector<std::string>& removed) const;

  TXdgPaths Paths;
};

}  // namespace vantorel
