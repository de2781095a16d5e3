#pragma once
// 8-bit text in the system's own character set, and UTF-16. On Linux the
// character set is the C library locale's (normally UTF-8), on Windows the
// ANSI code page, which the program's manifest makes UTF-8. Pure UTF-8 and
// UTF-16 transcoding is in support/textconv.h.
#include <string>

namespace vantorel {

// Bytes that form no character of the system's set become the replacement
// character (U+FFFD on Linux; Windows uses the code page's default).
std::u16string AnsiToWide(const std::string& text);

// Characters the system's set lacks, and unpaired surrogates, become '?';
// no look-alike is ever put in their place.
std::string WideToAnsi(const std::u16string& text);

}  // namespace vantorel
