#include "about/extensioninfo.h"

#include <optional>
#include <vector>

#include "about/desktopexec.h"
#include "about/extensionicon.h"
#include "about/wincommandline.h"

namespace vantorel {
namespace {

const char* const UserFileExtsKey =
    "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";

// The key of the command that GetShellCommand finds for a class, or empty.
std::string ShellCommandKey(TRegistry& reg, const std::string& name) {
  if (!reg.KeyExists("\\" + name)) return {};
  const std::string shell = "\\" + name + "\\shell";
  if (!reg.KeyExists(shell) || !reg.OpenKeyReadOnly(shell)) return {};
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
  return !verb.empty() && reg.KeyExists(key) ? key : std::string();
}

// The key whose command GetExtAssociation chose, in its order, so that the
// view's other values beside that command can be read; empty when none.
std::string ChosenCommandKey(IRegistry& registry, const std::string& ext) {
  std::vector<std::string> classes;
  TRegistry user(registry, TRootKey::CurrentUser);
  if (user.KeyExists(UserFileExtsKey + ext) && user.OpenKeyReadOnly(UserFileExtsKey + ext)) {
    const std::string progId = user.ReadString("ProgID");
    const std::string application = user.ReadString("Application");
    user.CloseKey();
    if (!application.empty()) classes.push_back("Applications\\" + application);
    if (!progId.empty()) classes.push_back(progId);
  }
  TRegistry reg(registry, TRootKey::ClassesRoot);
  if (reg.KeyExists(ext) && reg.OpenKeyReadOnly(ext)) {
    const std::string className = reg.ReadString("");
    const std::string perceivedType = reg.ReadString("PerceivedType");
    reg.CloseKey();
    if (!className.empty()) classes.push_back(className);
    if (!perceivedType.empty()) classes.push_back("SystemFileAssociations\\" + perceivedType);
  }
  for (const auto& name : classes) {
    const std::string key = ShellCommandKey(reg, name);
    if (key.empty() || !reg.OpenKeyReadOnly(key)) continue;
    const bool hasCommand = !reg.ReadString("").empty();
    reg.CloseKey();
    if (hasCommand) return key;
  }
  return {};
}

// A desktop file's facts beside its Exec line, as the view gives them.
TDesktopEntryFacts ExecFacts(IRegistry& registry, const std::string& ext) {
  TDesktopEntryFacts facts;
  TRegistry reg(registry, TRootKey::ClassesRoot);
  const std::string key = ChosenCommandKey(registry, ext);
  if (key.empty() || !reg.OpenKeyReadOnly(key)) return facts;
  facts.Name = reg.ReadString("Name");
  facts.Icon = reg.ReadString("Icon");
  facts.Location = reg.ReadString("Location");
  facts.WorkingFolder = reg.ReadString("Path");
  reg.CloseKey();
  return facts;
}

}  // namespace

bool GetShellCommand(IRegistry& registry, const std::string& name, std::string& command) {
  command.clear();
  TRegistry reg(registry, TRootKey::ClassesRoot);
  if (!reg.KeyExists("\\" + name)) return false;
  const std::string key = ShellCommandKey(reg, name);
  if (!key.empty() && reg.OpenKeyReadOnly(key)) {
    command = reg.ReadString("");
    reg.CloseKey();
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

  FindAssociationIcon(registry, progId, className, perceivedType, command, icon, iconIndex, env);
  return user || cls;
}

bool OpenInBrowser(const std::string& address, IAssociationView& view, ILauncher& launcher,
                   const TEnvLookup& env) {
  std::string command, icon;
  int32_t iconIndex = 0;
  if (!GetExtAssociation(view, ".htm", command, icon, iconIndex, env) || command.empty())
    return false;
  // The view knows how its commands are written; guessing it from their text
  // would misread any Exec line that happens to name a ".exe".
  switch (view.CommandSyntax()) {
    case TCommandSyntax::DesktopExec: {
      const TDesktopEntryFacts facts = ExecFacts(view, ".htm");
      std::optional<TExecCommand> exec;
      try {
        exec = BuildExecCommand(command, address, facts, env);
      } catch (const EExecLineError& error) {
        // Not started, and said so: the user can mend the file.
        const std::string file = facts.Location.empty() ? "" : " in " + facts.Location;
        throw EExecLineError("The browser's command line" + file +
                             " is not valid: " + error.what());
      }
      if (!exec) return false;
      return launcher.LaunchIn(exec->WorkingFolder, exec->Executable, exec->Arguments);
    }
    case TCommandSyntax::WindowsCommandLine: {
      std::string executable, parameters;
      SplitCommandLine(command, address, executable, parameters, env);
      if (executable.empty()) return false;
      return launcher.Launch(executable, TWindowsParameters{parameters});
    }
  }
  return false;
}

}  // namespace vantorel
