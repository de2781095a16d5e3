// Registered command lines and addresses are outside input: splitting them
// must never fail badly, and an Exec line must keep the address whole in one
// argument whatever either text holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "about/desktopexec.h"
#include "about/extensioninfo.h"

namespace {

std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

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

  // Quoting round-trips for any text.
  auto words = SplitExecArguments(QuoteExecArgument(address));
  if (!words || words->size() != 1 || (*words)[0] != address) std::abort();

  const std::string line = ExpandEnvVars(command, env);
  if (LowerAscii(line).find(".exe") != std::string::npos) return 0;
  if (!SplitExecArguments(line)) return 0;  // malformed Exec line
  std::size_t pos = 0;
  bool malformed = false;
  if (!ReadExecWord(line, pos, malformed)) return 0;
  // No parameters only when the program was found nowhere and had nothing
  // after it; then only an address naming a program is taken as one.
  if (parameters.empty()) {
    if (!executable.empty() && executable != address) std::abort();
    return 0;
  }
  // A well-formed Exec line gives parameters that split, and one argument
  // holds the address whole.
  auto arguments = SplitExecArguments(parameters);
  if (!arguments) std::abort();
  bool found = false;
  for (const auto& argument : *arguments)
    found = found || argument.find(address) != std::string::npos;
  if (!found) std::abort();
  return 0;
}
