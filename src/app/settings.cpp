#include "app/settings.h"

#include <filesystem>
#include <system_error>

#include "app/programdir.h"
#include "platform/base/folders.h"
#include "platform/base/pathrules.h"
#include "support/codec.h"
#include "support/fixedtexts.h"

namespace vantorel {
namespace {

const std::string BusyAlertName = "BusyAlert";
const std::string SaveLogName = "SaveLog";
const std::string LogFileName = "LogFile";

}  // namespace

std::string SettingsKeyPath() {
  return DecodeText(SettingsKeyBase) + DecodeText(SettingsKeyName);
}

std::vector<std::string> LoadSettings(IRegistry& registry, const std::string& defaultLogFile,
                                      bool& busyAlert, bool& saveLog, std::string& logFile) {
  std::vector<std::string> problems;
  TRegistry reg(registry);
  if (!reg.OpenKey(SettingsKeyPath(), true)) return problems;
  // Each value on its own: one bad value must not cost the others. Once
  // something went wrong nothing more is written, so the file keeps what
  // could not be read.
  auto value = [&](const std::string& name, auto writeDefault, auto read, auto& target,
                   const auto& fallback) {
    try {
      if (!reg.ValueExists(name)) {
        if (!problems.empty()) {
          target = fallback;
          return;
        }
        writeDefault();
      }
      target = read();
    } catch (const ERegistryException& error) {
      problems.emplace_back(error.what());
      target = fallback;
    }
  };
  value(
      BusyAlertName, [&] { reg.WriteBool(BusyAlertName, true); },
      [&] { return reg.ReadBool(BusyAlertName); }, busyAlert, true);
  value(
      SaveLogName, [&] { reg.WriteBool(SaveLogName, false); },
      [&] { return reg.ReadBool(SaveLogName); }, saveLog, false);
  value(
      LogFileName, [&] { reg.WriteString(LogFileName, defaultLogFile); },
      [&] { return reg.ReadString(LogFileName); }, logFile, defaultLogFile);
  reg.CloseKey();
  return problems;
}

void SaveSettings(IRegistry& registry, bool busyAlert, bool saveLog, const std::string& logFile) {
  TRegistry reg(registry);
  if (!reg.OpenKey(SettingsKeyPath(), true)) return;
  // One replace of the file, so a reader never sees a half-saved set.
  reg.WriteValues({{BusyAlertName, TRegistry::BoolValue(busyAlert)},
                   {SaveLogName, TRegistry::BoolValue(saveLog)},
                   {LogFileName, TRegistry::StringValue(logFile)}});
  reg.CloseKey();
}

bool LogPathUsable(const std::string& logFile) {
  // A relative path would depend on wherever the program happened to start.
  if (logFile.empty() || !IsAbsolutePath(logFile)) return false;
  const std::size_t folder = FolderPartLength(logFile);
  if (folder == logFile.size()) return false;  // a folder, not a file
  std::error_code error;
  if (std::filesystem::is_directory(NativePath(logFile), error)) return false;
  return std::filesystem::is_directory(NativePath(logFile.substr(0, folder)), error);
}

std::string DefaultLogFile() {
  const std::string product = DecodeText(ProductName);
  return DefaultLogFolder(ProgramDir, product) + product + ".log";
}

std::string EnsureLogFolder(const std::string& logFile) {
  namespace fs = std::filesystem;
  const std::size_t length = FolderPartLength(logFile);
  if (length == 0) return {};
  const fs::path folder = NativePath(logFile.substr(0, length));
  std::error_code error;
  // Made one level at a time so that each new folder is private; the root
  // (drive, share) is never made.
  fs::path partial = folder.root_path();
  for (const auto& part : folder.relative_path()) {
    if (part.empty()) continue;
    partial /= part;
    if (fs::is_directory(partial, error)) continue;
    std::string reason;
    if (!MakePrivateFolder(partial, &reason)) {
      std::string name = logFile.substr(0, length);
      if (name.size() > 1 && (name.back() == '/' || name.back() == '\\')) name.pop_back();
      return "its folder '" + name + "' cannot be created (" + reason + ")";
    }
  }
  return {};
}

std::string LoadAndCheckSettings(IRegistry& registry, const std::string& defaultLogFile,
                                 bool& busyAlert, bool& saveLog, std::string& logFile,
                                 std::string* logFolderProblem) {
  auto problems = LoadSettings(registry, defaultLogFile, busyAlert, saveLog, logFile);
  // Problems the store found in its file count too: a save now would
  // replace a line the user has not been told of yet.
  const std::string store = registry.TakeProblems();
  if (!LogPathUsable(logFile)) {
    logFile = defaultLogFile;
    std::string folderProblem = EnsureLogFolder(logFile);
    if (logFolderProblem) *logFolderProblem = std::move(folderProblem);
    if (problems.empty() && store.empty()) {
      try {
        SaveSettings(registry, busyAlert, saveLog, logFile);
      } catch (const ERegistryException& error) {
        problems.emplace_back(error.what());
      }
    }
  }
  std::string text;
  for (const auto& problem : problems) {
    if (!text.empty()) text += ".\n";
    text += problem;
  }
  if (!store.empty()) {
    if (!text.empty()) text += ".\n";
    text += store;
  }
  return text;
}

bool AutostartCheck(IAutostart& autostart, const std::string& productName) {
  return autostart.KeyOpens() && autostart.Exists(productName);
}

namespace {

std::string WithReason(std::string text, const IAutostart& autostart) {
  if (std::string why = autostart.FailureReason(); !why.empty()) text += ": " + why;
  return text;
}

}  // namespace

void AutostartUpdate(IAutostart& autostart, const std::string& productName, bool checked,
                     const std::string& executablePath) {
  const bool opened = autostart.KeyOpens();
  bool removed = true;
  if (opened && autostart.Exists(productName)) removed = autostart.Remove(productName);
  if (checked) {
    if (!opened || !autostart.Write(productName, executablePath))
      throw ERegistryException(
          WithReason("Failed to set data for '" + productName + "'", autostart));
  } else if (opened && autostart.Exists(productName)) {
    // Otherwise the item would show off while the program still starts at login.
    std::string text = "Failed to remove the login entry '" + productName + "'";
    throw ERegistryException(removed ? text : WithReason(std::move(text), autostart));
  }
}

}  // namespace vantorel
