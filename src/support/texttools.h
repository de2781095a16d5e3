#pragma once
// Small text rules that look at ASCII only, so they work the same on any
// locale and on UTF-8 text alike.
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

// Lower-cases A-Z only, whatever the locale.
std::string AsciiLower(std::string text);

// Equal when only the case of A-Z differs, as registry names compare.
bool SameAsciiText(std::string_view a, std::string_view b);
bool StartsWithAsciiText(std::string_view text, std::string_view prefix);

// The characters in chars removed from the start, the end, or both.
std::string_view TrimLeft(std::string_view text, std::string_view chars = " \t");
std::string_view TrimRight(std::string_view text, std::string_view chars = " \t");
std::string_view Trim(std::string_view text, std::string_view chars = " \t");

// Every part between delimiters, empty ones too: "a::b" has three parts and
// "" has one.
std::vector<std::string> Split(std::string_view text, char delimiter);

}  // namespace vantorel
