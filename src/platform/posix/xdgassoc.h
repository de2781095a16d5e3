#pragma once
// The desktop's file associations seen as read-only registry keys:
//   CurrentUser \Software\Microsoft\Windows\CurrentVersion\Explorer\FileExts\<ext>
//       exists when the default in effect for the extension's MIME type is
//       the user's own choice; "ProgID" is its desktop file id.
//   ClassesRoot \<ext>  exists when the system has a default; its default
//       value is the desktop file id.
//   ClassesRoot \<id>.desktop[\shell[\open[\command]]]  exists for an installed
//       desktop file that can be started; the command's default value is its
//       Exec line, and its values "Name", "Icon", "Location" and "Path" are
//       what the line's other field codes and its working folder need;
//       "Terminal" and "TerminalOption", for a program that runs in a
//       terminal, the emulator and the option it takes the program after.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/assocview.h"
#include "platform/posix/xdgmime.h"

namespace vantorel {

class TXdgAssociations final : public IAssociationView {
 public:
  explicit TXdgAssociations(TXdgPaths paths, TEnvLookup env = ProcessEnvironment);

  bool KeyExists(TRootKey root, const std::string& path) override;
  // Only read-only opening succeeds.
  std::unique_ptr<IRegistryKey> OpenKey(TRootKey root, const std::string& path, bool create,
                                        bool readOnly) override;
  // Desktop files hold Exec lines.
  TCommandSyntax CommandSyntax() const override;

  const TXdgMimeDatabase& Database() const { return Mime; }

 private:
  std::optional<std::vector<std::pair<std::string, std::string>>> KeyValues(
      TRootKey root, const std::string& path) const;

  TXdgMimeDatabase Mime;
};

}  // namespace vantorel
