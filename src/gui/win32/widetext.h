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

// Error messages end with a full stop, whoever raised them.
inline std::wstring WithFullStop(std::wstring text) {
  if (text.empty() || text.back() != L'.') text += L'.';
  return text;
}

}  // namespace vantorel
