// Desktop entry files are outside input, written by any vendor: the reader
// must never fail badly, and what it accepts holds only keys the rules allow,
// each once.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "launch/desktopexec.h"
#include "platform/posix/xdgparse.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool IsKeyChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantorel;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto entry = ParseDesktopEntry(text);
  if (!entry) return 0;
  std::set<std::string> seen;
  for (const auto& pair : entry->Keys) {
    const std::string& key = pair.first;
    Check(!key.empty());
    Check(seen.insert(key).second);
    const std::size_t bracket = key.find('[');
    Check(bracket != 0);
    for (std::size_t i = 0; i < std::min(bracket, key.size()); ++i) Check(IsKeyChar(key[i]));
    if (bracket != std::string::npos) Check(key.back() == ']');
  }
  // What the launcher does with the entry: its name by locale, its Exec line.
  for (const char* locale : {"", "C", "de_DE.UTF-8@euro", "sr@latin", "x_Y"})
    (void)entry->Localized("Name", locale);
  if (auto exec = entry->Value("Exec")) (void)SplitExecArguments(*exec);
  (void)DesktopIds(entry->Value("MimeType").value_or(""));
  return 0;
}
