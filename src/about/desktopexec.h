#pragma once
// Desktop Entry "Exec" lines: words are separated by blanks; a double-quoted
// span keeps blanks, and inside it a backslash escapes '"', '`', '$' and '\'.
// Field codes ("%u", "%f"...) stand for the address. The words become the
// program's argument vector as they are: no shell, no second splitting.
#include <optional>
#include <string>
#include <vector>

#include "about/environment.h"

namespace vantorel {

struct TExecCommand {
  std::string Executable;
  std::vector<std::string> Arguments;  // not counting the program name
};

// The program of an Exec line and its arguments with the address put in.
// The first %u, %U, %f or %F takes the address, as a whole argument or as
// part of its word; other field codes are dropped, "%%" is a percent sign;
// with no such code the address is the last argument. The program is a full
// path or a bare name looked up in PATH. nullopt when a quote is left open,
// there is no program, or it is found nowhere.
std::optional<TExecCommand> BuildExecCommand(const std::string& execLine,
                                             const std::string& address,
                                             const TEnvLookup& env = ProcessEnvironment);

// All words of text with their quoting removed, percent signs as written;
// nullopt when a quote is left open.
std::optional<std::vector<std::string>> SplitExecArguments(const std::string& text);

}  // namespace vantorel
