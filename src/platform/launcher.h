#pragma once
// Starting another program, detached from this one and never through a shell.
#include <memory>
#include <string>
#include <vector>

namespace vantorel {

class ILauncher {
 public:
  virtual ~ILauncher() = default;
  // Starts executable with arguments (not counting the program name). true
  // once the program is running: a file that cannot be executed gives false.
  virtual bool Launch(const std::string& executable, const std::vector<std::string>& arguments) = 0;
};

std::unique_ptr<ILauncher> CreateLauncher();

}  // namespace vantorel
