#pragma once
// The one place where 8-bit text and UTF-16 meet. 8-bit text is in the
// system's character set: on Linux the current locale's (as set by the
// caller's setlocale), on Windows the ANSI code page.
#include <string>

namespace vantorel {

// Bytes that form no character of the system's set become the replacement
// character.
std::u16string AnsiToWide(const std::string& text);

// Characters the system's set lacks, and unpaired surrogates, become '?'.
std::string WideToAnsi(const std::u16string& text);

// Lower-cases A-Z only, whatever the locale.
std::string AsciiLower(std::string text);

}  // namespace vantorel
