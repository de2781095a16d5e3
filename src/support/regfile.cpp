#include "support/regfile.h"

#include <cstdio>

#include "support/textconv.h"
#include "support/texttools.h"

namespace vantorel {
namespace {

constexpr std::string_view HeaderV5 = "Windows Registry Editor Version 5.00";
constexpr std::string_view HeaderV4 = "REGEDIT4";
// Hex lists are wrapped like regedit does, so lines stay readable.
constexpr std::size_t WrapColumn = 77;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whole text as one hexadecimal number of 1 to 8 digits.
std::optional<uint32_t> ParseHexNumber(std::string_view text) {
  if (text.empty() || text.size() > 8) return std::nullopt;
  uint32_t number = 0;
  for (char c : text) {
    int digit = HexDigit(c);
    if (digit < 0) return std::nullopt;
    number = number * 16 + static_cast<uint32_t>(digit);
  }
  return number;
}

// --- UTF-16 text in hex lists ---------------------------------------------------
// Bytes that are not UTF-8 travel as lone surrogates U+DC80..U+DCFF, so any
// Linux path survives the trip through the UTF-16 form.

std::vector<uint8_t> ToUtf16Le(std::string_view s) {
  std::u16string units;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t at = i;
    if (auto cp = NextUtf8(s, i))
      AppendUtf16(units, *cp);
    else
      units += static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(s[at]));
  }
  std::vector<uint8_t> out;
  for (char16_t u : units) {
    out.push_back(static_cast<uint8_t>(u & 0xFF));
    out.push_back(static_cast<uint8_t>(u >> 8));
  }
  return out;
}

std::vector<uint8_t> FromUtf16Le(const std::vector<uint8_t>& data) {
  std::u16string units;
  for (std::size_t i = 0; i + 1 < data.size(); i += 2)
    units += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  // regedit counts the terminating NUL in the data; the value does not.
  if (!units.empty() && units.back() == 0) units.pop_back();
  std::string out;
  for (std::size_t i = 0; i < units.size();) {
    if (auto cp = NextUtf16(units, i)) {
      AppendUtf8(out, *cp);
    } else if (units[i - 1] >= 0xDC80 && units[i - 1] <= 0xDCFF) {
      out += static_cast<char>(units[i - 1] - 0xDC00);
    } else {
      AppendUtf8(out, 0xFFFD);
    }
  }
  return {out.begin(), out.end()};
}

// --- Lines --------------------------------------------------------------------

// A quoted text starting at s[0] == '"'; only \\ and \" are escapes, as
// regedit writes them. Returns the rest after the closing quote.
std::optional<std::string_view> ParseQuoted(std::string_view s, std::string& out,
                                            std::string& error) {
  out.clear();
  for (std::size_t i = 1; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') return s.substr(i + 1);
    if (c == '\\') {
      if (i + 1 >= s.size()) break;
      char next = s[++i];
      if (next != '\\' && next != '"') {
        error = std::string("unknown escape \\") + next + " in quoted text";
        return std::nullopt;
      }
      out += next;
    } else {
      out += c;
    }
  }
  error = "quoted text without its closing quote";
  return std::nullopt;
}

bool ParseHexList(std::string_view s, std::vector<uint8_t>& out, std::string& error) {
  out.clear();
  s = TrimRight(TrimLeft(s));
  if (s.empty()) return true;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = s.find(',', start);
    std::string_view item = TrimRight(
        TrimLeft(s.substr(start, comma == std::string_view::npos ? s.npos : comma - start)));
    bool last = comma == std::string_view::npos;
    // regedit leaves a comma before a line break; one at the very end is harmless.
    if (item.empty() && last && start > 0) return true;
    if (item.empty() || item.size() > 2) {
      error = "bad byte in hex list";
      return false;
    }
    auto number = ParseHexNumber(item);
    if (!number) {
      error = "bad byte in hex list";
      return false;
    }
    out.push_back(static_cast<uint8_t>(*number));
    if (last) return true;
    start = comma + 1;
  }
}

// The data after '=' of a value line.
bool ParseData(std::string_view s, std::optional<TRegValue>& value, std::string& error) {
  s = TrimRight(s);
  if (s.empty()) {
    error = "value without data";
    return false;
  }
  if (s == "-") {
    value.reset();
    return true;
  }
  if (s.front() == '"') {
    std::string text;
    auto rest = ParseQuoted(s, text, error);
    if (!rest) return false;
    if (!TrimLeft(*rest).empty()) {
      error = "unexpected text after the value";
      return false;
    }
    value = TRegValue{TRegDataType::String, {text.begin(), text.end()}};
    return true;
  }
  if (StartsWithAsciiText(s, "dword:")) {
    auto number = ParseHexNumber(s.substr(6));
    if (!number) {
      error = "dword needs 1 to 8 hex digits";
      return false;
    }
    value = TRegValue{TRegDataType::DWord,
                      {static_cast<uint8_t>(*number), static_cast<uint8_t>(*number >> 8),
                       static_cast<uint8_t>(*number >> 16), static_cast<uint8_t>(*number >> 24)}};
    return true;
  }
  uint32_t type = static_cast<uint32_t>(TRegDataType::Binary);
  std::string_view list;
  if (StartsWithAsciiText(s, "hex:")) {
    list = s.substr(4);
  } else if (StartsWithAsciiText(s, "hex(")) {
    auto close = s.find(')');
    auto number = close == s.npos ? std::nullopt : ParseHexNumber(s.substr(4, close - 4));
    if (!number || close + 1 >= s.size() || s[close + 1] != ':') {
      error = "bad hex(type): prefix";
      return false;
    }
    type = *number;
    list = s.substr(close + 2);
  } else {
    error = "unknown value type";
    return false;
  }
  std::vector<uint8_t> bytes;
  if (!ParseHexList(list, bytes, error)) return false;
  auto dataType = static_cast<TRegDataType>(type);
  if (dataType == TRegDataType::String || dataType == TRegDataType::ExpandString)
    bytes = FromUtf16Le(bytes);
  value = TRegValue{dataType, std::move(bytes)};
  return true;
}

std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + '"';
}

// Text a quoted form can carry: one line, UTF-8, no control characters but tab.
bool Quotable(std::string_view text) {
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 && c != '\t') return false;
  }
  return IsUtf8(text);
}

std::vector<std::string> FormatHex(std::string head, const std::vector<uint8_t>& bytes) {
  static const char Digits[] = "0123456789abcdef";
  std::vector<std::string> lines;
  std::string line = std::move(head);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (line.size() + 3 > WrapColumn && i > 0) {
      lines.push_back(line + "\\");
      line = "  ";
    }
    line += Digits[bytes[i] >> 4];
    line += Digits[bytes[i] & 0xF];
    if (i + 1 < bytes.size()) line += ',';
  }
  lines.push_back(line);
  return lines;
}

std::optional<std::vector<std::string>> FormatValue(std::string_view name, const TRegValue& value) {
  if (!Quotable(name)) return std::nullopt;
  std::string head = (name.empty() ? std::string("@") : Quote(name)) + "=";
  auto type = value.Type;
  auto textOf = [&] {
    return std::string_view(reinterpret_cast<const char*>(value.Data.data()), value.Data.size());
  };
  if (type == TRegDataType::DWord && value.Data.size() == 4) {
    char digits[9];
    uint32_t n = value.Data[0] | (value.Data[1] << 8) | (value.Data[2] << 16) |
                 (static_cast<uint32_t>(value.Data[3]) << 24);
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(n));
    return std::vector<std::string>{head + "dword:" + digits};
  }
  if (type == TRegDataType::String && Quotable(textOf())) {
    return std::vector<std::string>{head + Quote(textOf())};
  }
  std::vector<uint8_t> bytes = value.Data;
  if (type == TRegDataType::String || type == TRegDataType::ExpandString) {
    bytes = ToUtf16Le(textOf());
    bytes.push_back(0), bytes.push_back(0);
  }
  if (type == TRegDataType::Binary) return FormatHex(head + "hex:", bytes);
  char prefix[24];
  std::snprintf(prefix, sizeof prefix, "hex(%x):", static_cast<unsigned>(type));
  return FormatHex(head + prefix, bytes);
}

}  // namespace

// --- TRegFile ------------------------------------------------------------------

std::optional<TRegFile> TRegFile::Parse(std::string_view text, TRegParseError* error) {
  TRegFile file;
  auto fail = [&](std::size_t line, std::string message) -> std::optional<TRegFile> {
    if (error) *error = TRegParseError{line, std::move(message)};
    return std::nullopt;
  };
  if (text.size() >= 2 &&
      ((text[0] == '\xFF' && text[1] == '\xFE') || (text[0] == '\xFE' && text[1] == '\xFF')))
    return fail(1, "UTF-16 text; save the file as UTF-8");
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    file.Bom = true;
    text.remove_prefix(3);
  }

  // raws keep each line's own CR, so lines we do not touch are written back
  // byte for byte; lines is what the parser looks at.
  std::vector<std::string_view> lines, raws;
  for (std::size_t start = 0; start < text.size();) {
    auto end = text.find('\n', start);
    if (end == text.npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    raws.push_back(line);
    if (!line.empty() && line.back() == '\r') {
      if (lines.empty() && end < text.size()) file.Cr = "\r";
      line.remove_suffix(1);
    }
    lines.push_back(line);
    start = end + 1;
  }

  bool allBlank = true;
  for (auto line : lines) allBlank = allBlank && TrimLeft(line).empty();
  if (allBlank) {
    for (auto raw : raws)
      file.Entries.push_back(TEntry{TEntry::Other, {std::string(raw)}, {}, {}, {}});
    return file;
  }
  auto header = TrimRight(lines[0]);
  if (header != HeaderV5 && header != HeaderV4)
    return fail(1, "the first line is not \"" + std::string(HeaderV5) + "\"");
  file.HasHeader = true;

  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t lineNumber = i + 1;
    std::string_view trimmed = TrimLeft(lines[i]);
    TEntry entry;
    entry.Lines.emplace_back(raws[i]);
    if (i == 0 || trimmed.empty() || trimmed.front() == ';') {
      file.Entries.push_back(std::move(entry));
      continue;
    }
    if (trimmed.front() == '[') {
      auto close = trimmed.rfind(']');
      if (close == trimmed.npos) return fail(lineNumber, "key name without its closing ]");
      if (!TrimLeft(trimmed.substr(close + 1)).empty())
        return fail(lineNumber, "unexpected text after the key name");
      entry.Kind = TEntry::Section;
      entry.Key = std::string(trimmed.substr(1, close - 1));
      file.Entries.push_back(std::move(entry));
      continue;
    }
    if (trimmed.front() != '"' && trimmed.front() != '@') {
      file.Entries.push_back(std::move(entry));  // not ours to judge; kept as it is
      continue;
    }

    std::string message;
    std::string_view rest;
    if (trimmed.front() == '@') {
      rest = trimmed.substr(1);
    } else {
      auto after = ParseQuoted(trimmed, entry.Name, message);
      if (!after) return fail(lineNumber, message);
      rest = *after;
    }
    rest = TrimLeft(rest);
    if (rest.empty() || rest.front() != '=') return fail(lineNumber, "value name without '='");
    rest = TrimLeft(rest.substr(1));

    std::string data(rest);
    if (StartsWithAsciiText(rest, "hex")) {
      // A long list continues on the next lines after a trailing backslash.
      while (!TrimRight(data).empty() && TrimRight(data).back() == '\\') {
        data = std::string(TrimRight(data));
        data.pop_back();
        if (i + 1 >= lines.size())
          return fail(lineNumber, "hex list continues past the end of the file");
        ++i;
        entry.Lines.emplace_back(raws[i]);
        data += TrimLeft(lines[i]);
      }
    }
    if (!ParseData(data, entry.Data, message)) return fail(lineNumber, message);
    entry.Kind = TEntry::Value;
    file.Entries.push_back(std::move(entry));
  }
  return file;
}

std::vector<std::size_t> TRegFile::Matches(std::string_view key, std::string_view name) const {
  std::vector<std::size_t> found;
  bool inKey = false;
  for (std::size_t i = 0; i < Entries.size(); ++i) {
    const TEntry& entry = Entries[i];
    if (entry.Kind == TEntry::Section) inKey = SameAsciiText(entry.Key, key);
    if (entry.Kind == TEntry::Value && inKey && SameAsciiText(entry.Name, name)) found.push_back(i);
  }
  return found;
}

bool TRegFile::HasKey(std::string_view key) const {
  for (const TEntry& entry : Entries)
    if (entry.Kind == TEntry::Section && SameAsciiText(entry.Key, key)) return true;
  return false;
}

std::optional<TRegValue> TRegFile::Query(std::string_view key, std::string_view name) const {
  auto found = Matches(key, name);
  if (found.empty()) return std::nullopt;
  return Entries[found.back()].Data;
}

bool TRegFile::Set(std::string_view key, std::string_view name, const TRegValue& value) {
  auto lines = FormatValue(name, value);
  if (!lines) return false;
  for (auto& line : *lines) line += Cr;
  TEntry entry{TEntry::Value, std::move(*lines), {}, std::string(name), value};

  if (!HasHeader) {
    Entries.insert(Entries.begin(),
                   {TEntry{TEntry::Other, {std::string(HeaderV5) + Cr}, {}, {}, {}},
                    TEntry{TEntry::Other, {Cr}, {}, {}, {}}});
    HasHeader = true;
  }
  auto found = Matches(key, name);
  if (!found.empty()) {
    // One definition is left, where the first one was.
    for (auto it = found.rbegin(); it + 1 != found.rend(); ++it)
      Entries.erase(Entries.begin() + static_cast<std::ptrdiff_t>(*it));
    Entries[found.front()] = std::move(entry);
    return true;
  }
  std::optional<std::size_t> at;
  bool inKey = false;
  for (std::size_t i = 0; i < Entries.size(); ++i) {
    if (Entries[i].Kind == TEntry::Section) {
      inKey = SameAsciiText(Entries[i].Key, key);
      if (inKey) at = i + 1;
    } else if (inKey && Entries[i].Kind == TEntry::Value) {
      at = i + 1;
    }
  }
  if (at) {
    Entries.insert(Entries.begin() + static_cast<std::ptrdiff_t>(*at), std::move(entry));
    return true;
  }
  std::string_view last = Entries.back().Lines.back();
  if (!last.empty() && last.back() == '\r') last.remove_suffix(1);
  if (!TrimLeft(last).empty()) Entries.push_back(TEntry{TEntry::Other, {Cr}, {}, {}, {}});
  Entries.push_back(
      TEntry{TEntry::Section, {"[" + std::string(key) + "]" + Cr}, std::string(key), {}, {}});
  Entries.push_back(std::move(entry));
  return true;
}

bool TRegFile::Remove(std::string_view key, std::string_view name) {
  bool had = Query(key, name).has_value();
  auto found = Matches(key, name);
  for (auto it = found.rbegin(); it != found.rend(); ++it)
    Entries.erase(Entries.begin() + static_cast<std::ptrdiff_t>(*it));
  return had;
}

std::string TRegFile::Text() const {
  std::string out = Bom ? "\xEF\xBB\xBF" : "";
  for (const TEntry& entry : Entries)
    for (const std::string& line : entry.Lines) out += line + '\n';
  return out;
}

}  // namespace vantorel
