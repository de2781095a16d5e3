// mimeapps.list and defaults.list are outside input, edited by hand and by
// tools: the lenient reader must never fail badly, and every desktop id it
// gives is a whole, trimmed list entry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/posix/xdgparse.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckIds(const std::string& list) {
  for (const auto& id : vantorel::DesktopIds(list)) {
    Check(!id.empty());
    Check(id.find(';') == std::string::npos);
    Check(id.find('\n') == std::string::npos);
    Check(id.front() != ' ' && id.front() != '\t' && id.back() != ' ' && id.back() != '\t');
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantorel;
  const std::string input(reinterpret_cast<const char*>(data), size);
  // The type looked up, then a NUL and the file; without a NUL the file
  // alone and the web page type.
  const std::size_t cut = input.find('\0');
  const std::string type = cut == std::string::npos ? "text/html" : input.substr(0, cut);
  const std::string text = cut == std::string::npos ? input : input.substr(cut + 1);
  for (const char* group : {"Default Applications", "Added Associations", "Removed Associations"})
    if (auto value = ListValue(text, group, type)) {
      Check(value->find('\n') == std::string::npos);
      CheckIds(*value);
    }
  return 0;
}
