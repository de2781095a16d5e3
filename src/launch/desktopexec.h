#pragma once
// Desktop Entry "Exec" lines: words are separated by blanks; a double-quoted
// span keeps blanks, and inside it a backslash escapes '"', '`', '$' and '\'.
// Field codes ("%u", "%f"...) stand for the address and for facts about the
// desktop file. The words become the program's argument vector as they are:
// no shell, no second splitting.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "launch/environment.h"

namespace vantorel {

// An Exec line that breaks the format's rules: such a line is not run, since
// any reading of it may start something its writer did not mean.
class EExecLineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What an Exec line's field codes other than the address stand for.
struct TDesktopEntryFacts {
  std::string Name;           // %c: the translated Name
  std::string Icon;           // %i: "--icon" and this, when not empty
  std::string Location;       // %k: the desktop file's path
  std::string WorkingFolder;  // the Path key: where the program runs
  // For a program that runs in a terminal (Terminal=true): the terminal
  // emulator's full path and the option after which it takes a program and
  // its arguments as separate words. Empty otherwise.
  std::vector<std::string> Terminal;
};

struct TExecCommand {
  std::string Executable;
  std::vector<std::string> Arguments;  // not counting the program name
  std::string WorkingFolder;           // empty: ours
};

// The program of an Exec line and its arguments with the address put in.
// The first %u, %U, %f or %F takes the address, as a whole argument or as
// part of its word; later ones are dropped, as are the deprecated codes;
// %i, %c and %k give the facts ("%i" alone as a word: "--icon" and the
// icon, or nothing); "%%" is a percent sign; with no address code the
// address is the last argument. With facts.Terminal the terminal is the
// executable, and its option, the program's full path and the program's
// arguments are its arguments. The program is a full path or a bare name
// looked up in PATH (executable files only). nullopt when there is no
// program or it is found nowhere. Throws EExecLineError for a line the format calls invalid: a
// quote left open, a reserved character outside quotes, a percent sign that
// starts no field code, an unknown field code, '=' in the program's name.
std::optional<TExecCommand> BuildExecCommand(const std::string& execLine,
                                             const std::string& address,
                                             const TDesktopEntryFacts& facts = {},
                                             const TEnvLookup& env = ProcessEnvironment);
std::optional<TExecCommand> BuildExecCommand(const std::string& execLine,
                                             const std::string& address, const TEnvLookup& env);

// The program an Exec line would start, found as BuildExecCommand finds it
// and executable, whatever the rest of the line holds; nullopt when there is
// none. Throws EExecLineError when the program's own word breaks the rules.
std::optional<std::string> ExecProgram(const std::string& execLine,
                                       const TEnvLookup& env = ProcessEnvironment);

// The terminal emulator that a Terminal=true program runs in, as Terminal
// above: x-terminal-emulator, the system's choice on Debian, which takes
// "-e PROGRAM ARGS..."; else the first installed of the emulators known to
// take the program and its arguments as separate words after an option of
// their own (gnome-terminal "--", mate-terminal and xfce4-terminal "-x",
// konsole and the xterm family "-e"). Empty when none is installed.
std::vector<std::string> FindTerminal(const TEnvLookup& env = ProcessEnvironment);

// The first executable regular file of that name in the PATH folders, or
// empty; a name with a '/' is taken as it is when it is absolute.
std::string FindExecutable(const std::string& name, const TEnvLookup& env = ProcessEnvironment);

// All words of text with their quoting removed, percent signs as written;
// nullopt when a quote is left open or a reserved character stands outside
// quotes.
std::optional<std::vector<std::string>> SplitExecArguments(const std::string& text);

}  // namespace vantorel
