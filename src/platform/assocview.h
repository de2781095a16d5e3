#pragma once
// The read-only file associations that the browser launcher walks: registry
// keys as the registry service shows them, plus the rules in which their
// registered commands are written, so that each command is split by the
// rules it was written for and by no others.
#include <memory>

#include "platform/registry.h"

namespace vantorel {

enum class TCommandSyntax {
  DesktopExec,         // a Desktop Entry "Exec" line and its field codes
  WindowsCommandLine,  // a Windows command line with "%1" style markers
};

class IAssociationView : public IRegistry {
 public:
  // The syntax of every command this view returns.
  virtual TCommandSyntax CommandSyntax() const = 0;
};

// The associations in effect for the user running the program.
std::unique_ptr<IAssociationView> CreateAssociationView();

}  // namespace vantorel
