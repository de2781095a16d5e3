#include "about/extensioninfo.h"

#include <optional>

#include "about/extensionicon.h"
#include "launch/desktopexec.h"
#include "launch/wincommandline.h"

namespace vantorel {
namespace {

// Ends in a backslash so that the extension, dot included, can be appended; it is read under the
// current user's root.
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
  // Without a default verb, "open" is preferred to "opennew". A class "htmlfile" with an "open"
  // key thus gives "\htmlfile\shell\open\command".
  if (verb.empty()) {
    if (reg.KeyExists(shell + "\\open"))
      verb = "open";
    else if (reg.KeyExists(shell + "\\opennew"))
      verb = "opennew";
  }
  const std::string key = shell + "\\" + verb + "\\command";
  // An empty verb must be ruled out first, or the path would hold an empty key name between two
  // backslashes.
  return !verb.empty() && reg.KeyExists(key) ? key : std::string();
}

// A class's default-verb command and the key it was read from; the view
// keeps what else it knows of the program beside the command.
struct TShellCommand {
  std::string Command;
  // Empty when no command key could be opened, but set when the key opens and its default value is
  // blank; test Command to learn whether there is something to run.
  std::string Key;
};

TShellCommand FindShellCommand(IRegistry& registry, const std::string& name) {
  TRegistry reg(registry, TRootKey::ClassesRoot);
  TShellCommand found;
  const std::string key = ShellCommandKey(reg, name);
  if (!key.empty() && reg.OpenKeyReadOnly(key)) {
    found.Command = reg.ReadString("");
    found.Key = key;
    reg.CloseKey();
  }
  return found;
}

// The user's choice as Windows 8 and later record it (Settings, Default
// apps), which the older values beside it no longer follow.
TShellCommand UserChoiceCommand(IRegistry& registry, const std::string& ext, std::string& progId) {
  progId.clear();
  TRegistry reg(registry, TRootKey::CurrentUser);
  const std::string key = UserFileExtsKey + ext + "\\UserChoice";
  if (!reg.KeyExists(key) || !reg.OpenKeyReadOnly(key)) return {};
  progId = reg.ReadString("ProgId");
  reg.CloseKey();
  return progId.empty() ? TShellCommand{} : FindShellCommand(registry, progId);
}

bool UserExtInfo(IRegistry& registry, const std::string& ext, std::string& progId,
                 TShellCommand& appCommand, TShellCommand& progIdCommand) {
  // Cleared before the first return, so a missing record leaves nothing from an earlier call.
  progId.clear();
  appCommand = progIdCommand = {};
  TRegistry reg(registry, TRootKey::CurrentUser);
  const std::string key = UserFileExtsKey + ext;
  if (!reg.KeyExists(key)) return false;
  std::string application;
  if (reg.OpenKeyReadOnly(key)) {
    progId = reg.ReadString("ProgID");
    application = reg.ReadString("Application");
    reg.CloseKey();
  }
  // The user's record names only a program or a class; the commands for both are looked up under
  // the classes root, with programs below "Applications".
  if (!application.empty()) appCommand = FindShellCommand(registry, "Applications\\" + application);
  if (!progId.empty()) progIdCommand = FindShellCommand(registry, progId);
  // True means the record exists, even if it led to no command.
  return true;
}

bool ClassExtInfo(IRegistry& registry, const std::string& ext, std::string& className,
                  std::string& perceivedType, TShellCommand& classCommand,
                  TShellCommand& perceivedCommand) {
  className.clear();
  perceivedType.clear();
  classCommand = perceivedCommand = {};
  TRegistry reg(registry, TRootKey::ClassesRoot);
  if (!reg.KeyExists(ext)) return false;
  if (reg.OpenKeyReadOnly(ext)) {
    // The extension key's default value names the class, whose own key holds the verbs.
    className = reg.ReadString("");
    perceivedType = reg.ReadString("PerceivedType");
    reg.CloseKey();
  }
  if (!className.empty()) classCommand = FindShellCommand(registry, className);
  if (!perceivedType.empty())
    perceivedCommand = FindShellCommand(registry, "SystemFileAssociations\\" + perceivedType);
  return true;
}

// GetExtAssociation, with the key its command was read from.
bool ExtAssociation(IRegistry& registry, const std::string& ext, std::string& command,
                    std::string& commandKey, std::string& icon, int32_t& iconIndex,
                    const TEnvLookup& env) {
  command.clear();
  commandKey.clear();
  icon.clear();
  iconIndex = 0;
  std::string choiceProgId, progId, className, perceivedType;
  TShellCommand appCommand, progIdCommand, classCommand, perceivedCommand;
  // A choice whose class has no command (its program removed) gives way to
  // the older rules.
  TShellCommand choiceCommand = UserChoiceCommand(registry, ext, choiceProgId);
  const bool user = UserExtInfo(registry, ext, progId, appCommand, progIdCommand);
  const bool cls =
      ClassExtInfo(registry, ext, className, perceivedType, classCommand, perceivedCommand);
  if (!choiceCommand.Command.empty()) progId = choiceProgId;
  for (const TShellCommand* candidate :
       {&choiceCommand, &appCommand, &progIdCommand, &classCommand, &perceivedCommand}) {
    if (!candidate->Command.empty()) {
      command = candidate->Command;
      commandKey = candidate->Key;
      break;
    }
  }

  FindAssociationIcon(registry, progId, className, perceivedType, command, icon, iconIndex, env);
  return user || cls;
}

// A desktop file's facts beside its Exec line, as the view gives them.
TDesktopEntryFacts ExecFacts(IRegistry& registry, const std::string& commandKey) {
  TDesktopEntryFacts facts;
  TRegistry reg(registry, TRootKey::ClassesRoot);
  if (commandKey.empty() || !reg.OpenKeyReadOnly(commandKey)) return facts;
  facts.Name = reg.ReadString("Name");
  facts.Icon = reg.ReadString("Icon");
  facts.Location = reg.ReadString("Location");
  facts.WorkingFolder = reg.ReadString("Path");
  const std::string terminal = reg.ReadString("Terminal");
  if (!terminal.empty()) facts.Terminal = {terminal, reg.ReadString("TerminalOption")};
  reg.CloseKey();
  return facts;
}

}  // namespace

bool GetShellCommand(IRegistry& registry, const std::string& name, std::string& command) {
  command.clear();
  TRegistry reg(registry, TRootKey::ClassesRoot);
  // Checked here as well because FindShellCommand gives the same empty result for a missing class
  // and for a class without a command.
  if (!reg.KeyExists("\\" + name)) return false;
  command = FindShellCommand(registry, name).Command;
  return true;
}

bool GetUserExtInfo(IRegistry& registry, const std::string& ext, std::string& progId,
                    std::string& appCommand, std::string& progIdCommand) {
  TShellCommand app, prog;
  const bool found = UserExtInfo(registry, ext, progId, app, prog);
  appCommand = app.Command;
  progIdCommand = prog.Command;
  return found;
}

bool GetClassExtInfo(IRegistry& registry, const std::string& ext, std::string& className,
                     std::string& perceivedType, std::string& classCommand,
                     std::string& perceivedCommand) {
  TShellCommand cls, perceived;
  const bool found = ClassExtInfo(registry, ext, className, perceivedType, cls, perceived);
  classCommand = cls.Command;
  perceivedCommand = perceived.Command;
  return found;
}

bool GetExtAssociation(IRegistry& registry, const std::string& ext, std::string& command,
                       std::string& icon, int32_t& iconIndex, const TEnvLookup& env) {
  std::string key;
  return ExtAssociation(registry, ext, command, key, icon, iconIndex, env);
}

bool OpenInBrowser(const std::string& address, IAssociationView& view, ILauncher& launcher,
                   const TEnvLookup& env) {
  std::string command, commandKey, icon;
  int32_t iconIndex = 0;
  // An extension can be registered without a command, so a true result alone is not enough to go
  // on. The icon is fetched along the way but not used here.
  if (!ExtAssociation(view, ".htm", command, commandKey, icon, iconIndex, env) || command.empty())
    return false;
  // The view knows how its commands are written; guessing it from their text
  // would misread any Exec line that happens to name a ".exe".
  switch (view.CommandSyntax()) {
    case TCommandSyntax::DesktopExec: {
      const TDesktopEntryFacts facts = ExecFacts(view, commandKey);
      std::optional<TExecCommand> exec;
      // Only the building step is inside the try block, so errors from the launcher are not
      // reworded as a broken command line.
      try {
        exec = BuildExecCommand(command, address, facts, env);
      } catch (const EExecLineError& error) {
        // Not started, and said so: the user can mend the file.
        const std::string file = facts.Location.empty() ? "" : " in " + facts.Location;
        throw EExecLineError("The browser's command line" + file +
                             " is not valid: " + error.what());
      }
      // No command was built, which counts as not started rather than as an error.
      if (!exec) return false;
      return launcher.LaunchIn(exec->WorkingFolder, exec->Executable, exec->Arguments);
    }
    case TCommandSyntax::WindowsCommandLine: {
      std::string executable, parameters;
      SplitCommandLine(command, address, executable, parameters, env);
      // SplitCommandLine can return true and still leave this empty, when a bare program name is
      // in none of the searched folders. The executable is therefore tested instead of the result.
      if (executable.empty()) return false;
      return launcher.Launch(executable, TWindowsParameters{parameters});
    }
  }
  // Reached only if the view reports a syntax that has no case above.
  return false;
}

}  // namespace vantorel
