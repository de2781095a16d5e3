#pragma once
// Where the program keeps its own files when the user has not chosen a
// place, and how such a folder is made.
#include <filesystem>
#include <string>

namespace vantorel {

// The folder that takes the default event log, with a trailing delimiter.
// programDir is the executable's folder (with its delimiter), productName the
// program's short name; each system uses what fits it.
std::string DefaultLogFolder(const std::string& programDir, const std::string& productName);

// Makes one folder (its parent must exist), private to the user where the
// system has such a notion; an existing folder is left as it is. True when
// path is a folder afterwards; otherwise reason, when given, is the system's
// reason in words.
bool MakePrivateFolder(const std::filesystem::path& path, std::string* reason = nullptr);

// A path as the program keeps it (the system's 8-bit text) for the file
// system library, whose narrow strings are not that text on every system.
std::filesystem::path NativePath(const std::string& path);

// PATH's value when the variable is not set: the folders a program named
// without one is looked for in all the same.
std::string DefaultProgramSearchPath();

}  // namespace vantorel
