#include "launch/wincommandline.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "launch/commandtext.h"
#include "support/texttools.h"

namespace vantorel {
namespace {

// Parameters with their placeholder positions. Markers are flagged rather than
// written as a character so that an address holding the same character is
// never taken for one.
struct TMarkedText {
  std::string Text;
  std::vector<bool> Marker;

  std::size_t FindMarker(std::size_t from) const {
    for (std::size_t i = from; i < Marker.size(); ++i)
      if (Marker[i]) return i;
    return std::string::npos;
  }
  void Erase(std::size_t at, std::size_t count) {
    count = std::min(count, Text.size() - at);
    Text.erase(at, count);
    Marker.erase(Marker.begin() + static_cast<std::ptrdiff_t>(at),
                 Marker.begin() + static_cast<std::ptrdiff_t>(at + count));
  }
  void Insert(std::size_t at, const std::string& text) {
    Text.insert(at, text);
    Marker.insert(Marker.begin() + static_cast<std::ptrdiff_t>(at), text.size(), false);
  }
};

// The first marker runs to the next double quote (or space, or the end) and
// takes the address; later markers are removed with their quotes.
std::string PlaceAddress(const std::string& parameters, const std::string& address) {
  TMarkedText marked{parameters, std::vector<bool>(parameters.size(), false)};
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i] == '%' || parameters[i] == '|') marked.Marker[i] = true;

  std::size_t i = marked.FindMarker(0);
  if (i == std::string::npos) {
    std::string out = parameters;
    if (out.empty() || out.back() != ' ') out += ' ';
    out += '"';
    for (char c : address) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
    return TrimCommandText(out);
  }
  if (auto q = marked.Text.find('"', i); q != std::string::npos) {
    marked.Erase(i, q - i);
  } else if (auto sp = marked.Text.find(' ', i); sp != std::string::npos) {
    marked.Erase(i, sp - i);
  } else {
    marked.Erase(i, std::string::npos);
  }
  marked.Insert(i, address);
  // The address itself is never searched for markers nor trimmed of quotes.
  const std::size_t addressEnd = i + address.size();
  while ((i = marked.FindMarker(addressEnd)) != std::string::npos) {
    if (auto q = marked.Text.find('"', i); q != std::string::npos) {
      marked.Erase(i, q - i + 1);
    } else if (auto sp = marked.Text.find(' ', i); sp != std::string::npos) {
      marked.Erase(i, sp - i);
    } else {
      marked.Erase(i, std::string::npos);
    }
    if (i > addressEnd && marked.Text[i - 1] == '"') marked.Erase(i - 1, 1);
  }
  return TrimCommandText(marked.Text);
}

}  // namespace

bool SplitCommandLine(const std::string& command, const std::string& address,
                      std::string& executable, std::string& parameters, const TEnvLookup& env) {
  executable.clear();
  parameters.clear();
  bool ok = false;
  std::string line = ExpandEnvVars(command, env);

  const std::size_t p = AsciiLower(line).find(".exe");
  if (p != std::string::npos) {
    const std::size_t e = p + 4;  // just past the ".exe"
    if (line.size() == e) {
      executable = line;
    } else if (line[e] == '"' || line[e] == ' ') {
      executable = line.substr(0, e);
      line.erase(0, e + 1);
      if (!executable.empty() && executable[0] == '"') executable.erase(0, 1);
      if (!line.empty()) parameters = line;
    }
    if (!HasFolderPart(executable))
      executable = TrimCommandText(FindInSystemFolders(executable, env));
    parameters = TrimCommandText(parameters);
    ok = true;
  }

  if (!parameters.empty()) {
    parameters = PlaceAddress(parameters, address);
  } else if (!executable.empty()) {
    parameters = address;
    ok = true;
  } else {
    const std::size_t folder = address.find_last_of("\\:/");
    const std::size_t dot = address.rfind('.');
    if (dot != std::string::npos && (folder == std::string::npos || dot > folder) &&
        AsciiLower(address.substr(dot)) == ".exe") {
      executable = address;
      ok = true;
    }
  }
  return ok;
}

}  // namespace vantorel
