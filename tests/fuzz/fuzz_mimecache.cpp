// mimeinfo.cache is outside input, made by a tool from every desktop file of
// a folder: reading it must never fail badly, any type's entry is one line,
// and every id it gives is a whole, trimmed entry of that line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/posix/xdgparse.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantorel;
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The web page type, and the key of the cache's first line that has one.
  std::string first = "text/html";
  if (const std::size_t eq = text.find('='); eq != std::string::npos) {
    const std::size_t start = text.rfind('\n', eq);
    first = text.substr(start == std::string::npos ? 0 : start + 1,
                        eq - (start == std::string::npos ? 0 : start + 1));
  }
  for (const std::string& type : {std::string("text/html"), first}) {
    const auto value = ListValue(text, "MIME Cache", type);
    if (!value) continue;
    Check(value->find('\n') == std::string::npos);
    for (const auto& id : DesktopIds(*value)) {
      Check(!id.empty() && id.find(';') == std::string::npos);
      Check(id.front() != ' ' && id.front() != '\t' && id.back() != ' ' && id.back() != '\t');
    }
  }
  return 0;
}
