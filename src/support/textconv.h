#pragma once
// The one place where 8-bit text (the current locale's character set, as set
// by the caller's setlocale) and UTF-16 meet.
#include <string>

namespace vantorel {

// Bytes that do not form a character of the locale's charset become U+FFFD.
std::u16string AnsiToWide(const std::string& text);

// Characters the locale's charset lacks, and unpaired surrogates, become '?'.
std::string WideToAnsi(const std::u16string& text);

// Lower-cases A-Z only, whatever the locale.
std::string AsciiLower(std::string text);

}  // namespace vantorel
