/*
 * Compares, trims and splits text byte by byte without asking the locale; bytes above 0x7F are
 * left unchanged. The trimming functions return views into the caller's buffer, which must outlive
 * them, while lower-casing and splitting return copies.
 */
#include "support/texttools.h"

namespace vantorel {
namespace {

char LowerChar(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string AsciiLower(std::string text) {
  for (auto& ch : text) ch = LowerChar(ch);
  return text;
}

bool SameAsciiText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerChar(a[i]) != LowerChar(b[i])) return false;
  return true;
}

bool StartsWithAsciiText(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameAsciiText(text.substr(0, prefix.size()), prefix);
}

std::string_view TrimLeft(std::string_view text, std::string_view chars) {
  const auto first = text.find_first_not_of(chars);
  return first == text.npos ? text.substr(text.size()) : text.substr(first);
}

std::string_view TrimRight(std::string_view text, std::string_view chars) {
  const auto last = text.find_last_not_of(chars);
  // last is an index, so the length kept is one more: "ab " has last 1 and keeps two characters.
  return last == text.npos ? text.substr(0, 0) : text.substr(0, last + 1);
}

std::string_view Trim(std::string_view text, std::string_view chars) {
  return TrimRight(TrimLeft(text, chars), chars);
}

std::vector<std::string> Split(std::string_view text, char delimiter) {
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    const auto end = text.find(delimiter, start);
    // In "a::b" the second search starts and stops at 2, which gives the empty middle part. A
    // delimiter at the very end leaves start equal to the size, which substr allows, and adds a
    // last empty part.
    parts.emplace_back(text.substr(start, end == text.npos ? text.npos : end - start));
    if (end == text.npos) return parts;
    start = end + 1;
  }
}

}  // namespace vantorel
