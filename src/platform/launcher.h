#pragma once
// Starting another program, detached from this one and never through a shell.
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace vantorel {

// One word per argument, as a Desktop Entry "Exec" line gives them.
using TArgumentVector = std::vector<std::string>;

// A Windows parameter string, built by the Windows command-line rules; the
// program's own start-up code splits it.
struct TWindowsParameters {
  std::string Text;
};

// The parameters exactly as the command's rules built them. A launcher hands
// them on as they are and never splits or joins them again.
using TLaunchParameters = std::variant<TArgumentVector, TWindowsParameters>;

class ILauncher {
 public:
  virtual ~ILauncher() = default;
  // Starts executable with parameters (not counting the program name). true
  // once the program is running: a file that cannot be executed gives false,
  // as do parameters of a form this platform cannot pass on unchanged.
  virtual bool Launch(const std::string& executable, const TLaunchParameters& parameters) = 0;
  // The same, the program running in folder; an empty folder is ours. A
  // launcher that cannot choose the folder starts nothing for another one.
  virtual bool LaunchIn(const std::string& folder, const std::string& executable,
                        const TLaunchParameters& parameters) {
    return folder.empty() && Launch(executable, parameters);
  }
};

std::unique_ptr<ILauncher> CreateLauncher();

}  // namespace vantorel
