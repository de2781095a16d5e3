#pragma once
#include <string>

namespace vantorel {

// Folder of the running executable with its trailing delimiter; empty until
// SetProgramDir runs during start-up.
extern std::string ProgramDir;

// Keeps the folder part of executablePath, up to and including its last
// delimiter by the system's path rules (empty when the path has none).
void SetProgramDir(const std::string& executablePath);

// Empties ProgramDir again at shutdown.
void ClearProgramDir();

}  // namespace vantorel
