#pragma once
// Text for the system's wide-character calls, where wchar_t is a UTF-16
// unit.

#include <string>

#include "platform/base/systemtext.h"

namespace vantorel {

inline std::wstring Wide(const std::u16string& text) {
  return std::wstring(text.begin(), text.end());
}

// From the ANSI code page.
inline std::wstring Wide(const std::string& text) {
  return Wide(AnsiToWide(text));
}

// Back from the system's wide text.
inline std::u16string Utf16(const std::wstring& text) {
  return std::u16string(text.begin(), text.end());
}

}  // namespace vantorel
