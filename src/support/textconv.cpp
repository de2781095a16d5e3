/*
 * Hands both conversions to the platform layer, which decides the character set used.
 */
#include "support/textconv.h"

#include "platform/systemtext.h"

namespace vantorel {

std::u16string AnsiToWide(const std::string& text) {
  return SystemTextToUtf16(text);
}

std::string WideToAnsi(const std::u16string& text) {
  return Utf16ToSystemText(text);
}

}  // namespace vantorel
