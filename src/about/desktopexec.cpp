#include "about/desktopexec.h"

namespace vantorel {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsQuotedEscape(char c) {
  return c == '"' || c == '`' || c == '$' || c == '\\';
}

}  // namespace

std::optional<std::string> ReadExecWord(const std::string& text, std::size_t& pos,
                                        bool& malformed) {
  malformed = false;
  const std::size_t n = text.size();
  while (pos < n && IsBlank(text[pos])) ++pos;
  if (pos >= n) return std::nullopt;
  std::string word;
  bool quoted = false;
  while (pos < n) {
    const char c = text[pos];
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\' && pos + 1 < n && IsQuotedEscape(text[pos + 1])) {
        word += text[++pos];
      } else {
        word += c;
      }
    } else if (IsBlank(c)) {
      break;
    } else if (c == '"') {
      quoted = true;
    } else if (c == '\\' && pos + 1 < n) {
      // Unquoted backslashes are not allowed by the format; taking the next
      // character literally is what common launchers do with them.
      word += text[++pos];
    } else {
      word += c;
    }
    ++pos;
  }
  if (quoted) {
    malformed = true;
    return std::nullopt;
  }
  return word;
}

std::optional<std::vector<std::string>> SplitExecArguments(const std::string& text) {
  std::vector<std::string> words;
  std::size_t pos = 0;
  bool malformed = false;
  while (auto word = ReadExecWord(text, pos, malformed)) words.push_back(std::move(*word));
  if (malformed) return std::nullopt;
  return words;
}

std::string EscapeExecQuoted(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (IsQuotedEscape(c)) out += '\\';
    out += c;
  }
  return out;
}

std::string QuoteExecArgument(const std::string& text) {
  return '"' + EscapeExecQuoted(text) + '"';
}

}  // namespace vantorel
