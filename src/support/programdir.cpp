#include "support/programdir.h"

namespace vantorel {

std::string ProgramDir;

void SetProgramDir(const std::string& executablePath) {
  const auto slash = executablePath.rfind('/');
  ProgramDir = slash == std::string::npos ? std::string() : executablePath.substr(0, slash + 1);
}

void ClearProgramDir() {
  ProgramDir.clear();
}

}  // namespace vantorel
