#include "app/programdir.h"

#include "platform/base/pathrules.h"

namespace vantorel {

std::string ProgramDir;

void SetProgramDir(const std::string& executablePath) {
  ProgramDir = executablePath.substr(0, FolderPartLength(executablePath));
}

void ClearProgramDir() {
  ProgramDir.clear();
}

}  // namespace vantorel
