#pragma once
// File associations of the desktop (the XDG MIME database and the desktop
// files) seen as read-only registry keys:
//   CurrentUser \Software\Microsoft\Windows\CurrentVersion\Explorer\FileExts\<ext>
//       exists when the user chose a default application for the extension's
//       MIME type; "ProgID" is its desktop file id.
//   ClassesRoot \<ext>  exists when the system has a default; its default
//       value is the desktop file id.
//   ClassesRoot \<id>.desktop[\shell[\open[\command]]]  exists for an installed
//       desktop file; the command's default value is its Exec line.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"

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

class TXdgAssociations final : public IRegistry {
 public:
  explicit TXdgAssociations(TXdgPaths paths);

  bool KeyExists(TRootKey root, const std::string& path) override;
  // Only read-only opening succeeds.
  std::unique_ptr<IRegistryKey> OpenKey(TRootKey root, const std::string& path, bool create,
                                        bool readOnly) override;

  // The MIME type of an extension (with its dot), or empty.
  std::string MimeTypeOf(const std::string& ext) const;
  // The installed desktop file id the user chose for the type, or empty.
  std::string UserDefault(const std::string& mimeType) const;
  // The installed desktop file id the system offers for the type, or empty.
  std::string SystemDefault(const std::string& mimeType) const;
  // The Exec line of an installed, visible desktop file: nullopt when it is
  // missing, hidden or unreadable; empty when it has no Exec key.
  std::optional<std::string> DesktopExec(const std::string& desktopId) const;

 private:
  std::optional<std::vector<std::pair<std::string, std::string>>> KeyValues(
      TRootKey root, const std::string& path) const;
  std::vector<std::string> UserListFiles() const;
  std::vector<std::string> SystemListFiles() const;
  std::string FirstInstalled(const std::vector<std::string>& files, const std::string& group,
                             const std::string& mimeType,
                             const std::vector<std::string>& removed) const;

  TXdgPaths Paths;
};

// The view over the folders of the running session's environment.
std::unique_ptr<IRegistry> CreateAssociationView();

}  // namespace vantorel
