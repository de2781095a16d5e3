// Registered command lines and addresses are outside input: splitting them by
// either rule set must never fail badly, and an Exec line must keep the
// address whole whatever either text holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "launch/desktopexec.h"
#include "launch/wincommandline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantorel;
  const std::string input(reinterpret_cast<const char*>(data), size);
  // Command and address are separated by the first NUL.
  const std::size_t cut = input.find('\0');
  const std::string command = input.substr(0, cut);
  const std::string address =
      cut == std::string::npos ? "http://example.com/" : input.substr(cut + 1);

  const TEnvLookup env = [](const std::string& name) -> std::optional<std::string> {
    if (name == "PATH") return "/nonexistent-vantorel-fuzz";
    if (name == "X") return "/opt/x";
    return std::nullopt;
  };
  std::string executable, parameters;
  SplitCommandLine(command, address, executable, parameters, env);

  // Exec lines: whenever a program comes out, exactly one argument holds the
  // address, and the whole of it. A line that breaks the rules is refused
  // whole, and its words then do not split either.
  std::optional<TExecCommand> exec;
  try {
    exec = BuildExecCommand(command, address, env);
  } catch (const EExecLineError&) {
    if (command.find_first_of("%=") == std::string::npos && SplitExecArguments(command))
      std::abort();
    return 0;
  }
  if (!exec) return 0;
  if (exec->Executable.empty() || exec->Executable[0] != '/') std::abort();
  bool found = false;
  for (const auto& argument : exec->Arguments)
    found = found || argument.find(address) != std::string::npos;
  if (!found) std::abort();
  // Without field codes the words are the line's own words plus the address.
  if (command.find('%') == std::string::npos) {
    auto words = SplitExecArguments(command);
    if (!words || words->empty()) std::abort();
    words->erase(words->begin());
    words->push_back(address);
    if (*words != exec->Arguments) std::abort();
  }
  return 0;
}
