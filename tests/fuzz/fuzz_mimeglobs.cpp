// The shared MIME database's globs2 and subclasses files are outside input:
// reading them must never fail badly, and every glob and link read is made
// of whole fields of one line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/posix/xdgparse.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool OneField(const std::string& field, char separator) {
  return field.find(separator) == std::string::npos && field.find('\n') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantorel;
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const auto& glob : ParseGlobs2(text)) {
    Check(OneField(glob.Type, ':'));
    Check(OneField(glob.Pattern, ':'));
  }
  for (const auto& [child, parent] : ParseSubclasses(text)) {
    Check(!child.empty() && OneField(child, ' '));
    Check(!parent.empty() && parent.find('\n') == std::string::npos);
  }
  return 0;
}
