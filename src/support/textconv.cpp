#include "support/textconv.h"

#include "platform/systemtext.h"

namespace vantorel {

std::u16string AnsiToWide(const std::string& text) {
  return SystemTextToUtf16(text);
}

std::string WideToAnsi(const std::u16string& text) {
  return Utf16ToSystemText(text);
}

std::string AsciiLower(std::string text) {
  for (auto& ch : text)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return text;
}

}  // namespace vantorel
