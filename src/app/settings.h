#pragma once
// The three per-user options, the rule that keeps the log path usable, and the
// login entry. The live values belong to the main window and are passed by
// reference, so whatever a load got before an error is kept.

#include <string>
#include <vector>

#include "platform/autostart.h"
#include "platform/registry.h"

namespace vantorel {

// Software\<maker>\<product>, decoded from the fixed texts.
std::string SettingsKeyPath();

// Opens the settings key (creating it); writes the default of each missing
// value just before reading it. Does nothing when the key cannot be opened.
// A value that cannot be read (wrong type) or whose default cannot be written
// takes its default and the load goes on; after the first such problem
// nothing more is written, so what could not be read stays as it is. Returns
// the problems' messages, in order.
std::vector<std::string> LoadSettings(IRegistry& registry, const std::string& defaultLogFile,
                                      bool& busyAlert, bool& saveLog, std::string& logFile);

// Stores all three values as one change; silently nothing when the key cannot
// be opened. A failed write raises "Failed to set data for '<name>'".
void SaveSettings(IRegistry& registry, bool busyAlert, bool saveLog, const std::string& logFile);

// Absolute by the system's path rules, not naming a folder itself, and its
// folder part is an existing folder (a symbolic link to one counts).
bool LogPathUsable(const std::string& logFile);

// <default log folder>/<ProductName>.log; the folder is the system's choice
// (platform/folders.h), from ProgramDir where the system keeps it there.
std::string DefaultLogFile();
// Makes the log file's folder (private to the user) when missing. Returns
// why it could not be made, in words for the user, or empty: the log's
// writer sees only a missing folder.
std::string EnsureLogFolder(const std::string& logFile);

// The start-up's settings steps: load, then replace an unusable log path with
// the default, make its folder and store all three values at once (not when
// the load met a problem: the file keeps what could not be read). Never
// raises: returns the text of one error box telling every problem met,
// including those the store found in its file, or empty when all went well.
// logFolderProblem, when given, is set to what EnsureLogFolder returned.
std::string LoadAndCheckSettings(IRegistry& registry, const std::string& defaultLogFile,
                                 bool& busyAlert, bool& saveLog, std::string& logFile,
                                 std::string* logFolderProblem = nullptr);

// Whether the login entry is there; an unreachable place reads as "not there".
bool AutostartCheck(IAutostart& autostart, const std::string& productName);
// Removes the entry if present, then writes it when checked. Raises
// "Failed to set data for '<productName>'" when it cannot be written, and
// "Failed to remove the login entry '<productName>'" when turning it off
// leaves it in place; each followed by ": " and the place's reason where it
// has one.
void AutostartUpdate(IAutostart& autostart, const std::string& productName, bool checked,
                     const std::string& executablePath);

}  // namespace vantorel
