#pragma once
#include <string>

namespace vantorel {

// Folder of the running executable with a trailing '/'; empty until
// SetProgramDir runs during start-up.
extern std::string ProgramDir;

// Keeps the folder part of executablePath, up to and including its last '/'
// (empty when the path has none).
void SetProgramDir(const std::string& executablePath);

// Empties ProgramDir again at shutdown.
void ClearProgramDir();

}  // namespace vantorel
