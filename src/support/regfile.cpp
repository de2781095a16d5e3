#include "support/regfile.h"

#include <algorithm>
#include <cstdio>

#include "support/textconv.h"
#include "support/texttools.h"

namespace vantorel {
namespace {

constexpr std::string_view HeaderV5 = "Windows Registry Editor Version 5.00";
constexpr std::string_view HeaderV4 = "REGEDIT4";
// Hex lists are wrapped like regedit does, so lines stay readable.
constexpr std::size_t WrapColumn = 77;
constexpr std::string_view Blanks = " \t";

// --- Windows-1252 ----------------------------------------------------------------
// regedit reads a file without the UTF-16 mark in the ANSI code page. On
// Linux there is none; Wine takes 1252 for Western locales, and the files
// that reach us from Windows are mostly Western too. Kept here rather than in
// textconv: it is this file format's code page, not the system's.

constexpr char16_t High1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                   0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t From1252(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? High1252[byte - 0x80] : byte;
}

std::optional<unsigned char> To1252(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<unsigned char>(cp);
  for (unsigned i = 0; i < 32; ++i)
    if (High1252[i] == cp) return static_cast<unsigned char>(0x80 + i);
  return std::nullopt;
}

// UTF-8 text in 1252, or nullopt when a character has no place there.
std::optional<std::string> Utf8To1252(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    auto cp = NextUtf8(text, i);
    auto byte = cp ? To1252(*cp) : std::nullopt;
    if (!byte) return std::nullopt;
    out += static_cast<char>(*byte);
  }
  return out;
}

// --- UTF-16 ---------------------------------------------------------------------
// Bytes that are not UTF-8 travel as lone surrogates U+DC80..U+DCFF, so any
// Linux path survives the trip through the UTF-16 form.

std::u16string WidenKeepingBytes(std::string_view s) {
  std::u16string units;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t at = i;
    if (auto cp = NextUtf8(s, i))
      AppendUtf16(units, *cp);
    else
      units += static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(s[at]));
  }
  return units;
}

std::string NarrowKeepingBytes(std::u16string_view units) {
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
  return out;
}

std::vector<uint8_t> LittleEndian(std::u16string_view units) {
  std::vector<uint8_t> out;
  for (char16_t u : units) {
    out.push_back(static_cast<uint8_t>(u & 0xFF));
    out.push_back(static_cast<uint8_t>(u >> 8));
  }
  return out;
}

std::u16string FromLittleEndian(const std::vector<uint8_t>& data) {
  std::u16string units;
  for (std::size_t i = 0; i + 1 < data.size(); i += 2)
    units += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  // An odd last byte is the low half of one more character, as regedit shows it.
  if (data.size() % 2) units += static_cast<char16_t>(data.back());
  return units;
}

// Registry text (UTF-16 with its terminating NUL) as the value's 8-bit text.
std::vector<uint8_t> TextOfUnits(std::u16string units) {
  if (!units.empty() && units.back() == 0) units.pop_back();
  std::string text = NarrowKeepingBytes(units);
  return {text.begin(), text.end()};
}

// --- Numbers --------------------------------------------------------------------

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Up to max hex digits from the front of s, consumed; nullopt when there are
// none or more than max.
std::optional<uint32_t> TakeHex(std::string_view& s, std::size_t max) {
  std::size_t n = 0;
  uint32_t number = 0;
  while (n < s.size() && HexDigit(s[n]) >= 0) {
    if (++n > max) return std::nullopt;
    number = number * 16 + static_cast<uint32_t>(HexDigit(s[n - 1]));
  }
  if (n == 0) return std::nullopt;
  s.remove_prefix(n);
  return number;
}

// What may end a line after its data: blanks, then nothing or a comment.
bool EndsHere(std::string_view s) {
  s = TrimLeft(s, Blanks);
  return s.empty() || s.front() == ';';
}

// --- Keys -----------------------------------------------------------------------

constexpr std::string_view Roots[] = {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER",
                                      "HKEY_CLASSES_ROOT", "HKEY_USERS", "HKEY_CURRENT_CONFIG"};

// The key a section names, as the registry would open it: root in capitals,
// empty parts dropped (regedit's "A\\B" is A\B and a trailing "\" is
// nothing). nullopt, with why, for a name regedit cannot open.
std::optional<std::string> NormalKey(std::string_view name, std::string* why = nullptr) {
  auto fail = [&](const char* reason) -> std::optional<std::string> {
    if (why) *why = reason;
    return std::nullopt;
  };
  auto slash = name.find('\\');
  std::string_view root = name.substr(0, slash);
  std::string out;
  for (auto known : Roots)
    if (SameAsciiText(root, known)) out = known;
  if (out.empty()) return fail("unknown root key");
  if (slash == name.npos) return out;
  std::string_view rest = name.substr(slash + 1);
  if (!rest.empty() && rest.front() == '\\') return fail("key name with an empty part");
  for (const std::string& part : Split(rest, '\\'))
    if (!part.empty()) out += "\\" + part;
  return out;
}

bool IsUnder(std::string_view key, std::string_view ancestor) {
  return key.size() > ancestor.size() && key[ancestor.size()] == '\\' &&
         SameAsciiText(key.substr(0, ancestor.size()), ancestor);
}

bool SameOrUnder(std::string_view key, std::string_view ancestor) {
  return SameAsciiText(key, ancestor) || IsUnder(key, ancestor);
}

// --- Quoted text ------------------------------------------------------------------

enum class TScan { Done, Failed, Continues };

// A quoted text starting at s[0] == '"', with regedit's escapes. Returns the
// rest after the closing quote; warning tells of an escape regedit does not
// know, which it reads as the character itself.
std::optional<std::string_view> ParseQuoted(std::string_view s, std::string& out,
                                            std::string& error, std::string& warning) {
  out.clear();
  for (std::size_t i = 1; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') return s.substr(i + 1);
    if (c != '\\') {
      out += c;
      continue;
    }
    if (i + 1 >= s.size()) break;
    char next = s[++i];
    switch (next) {
      case '\\':
      case '"':
        out += next;
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case '0':
        // Wine 8 imports nothing more from the file after this one.
        error = "escape \\0 in quoted text";
        return std::nullopt;
      default:
        if (warning.empty())
          warning = std::string("unknown escape \\") + next + ", read as " + next;
        out += next;
    }
  }
  error = "quoted text without its closing quote";
  return std::nullopt;
}

// One line's worth of a hex list, appended to out.
// backslash: where the one that continues the list stands in s.
TScan ScanHexList(const std::string_view line, std::vector<uint8_t>& out, std::string& error,
                  std::size_t& backslash) {
  std::string_view s = line;
  for (;;) {
    s = TrimLeft(s, Blanks);
    if (s.empty() || s.front() == ';') return TScan::Done;
    if (s.front() == '\\') {
      backslash = line.size() - s.size();
      if (EndsHere(s.substr(1))) return TScan::Continues;
      error = "text after the \\ that continues a hex list";
      return TScan::Failed;
    }
    auto byte = TakeHex(s, 2);
    if (!byte) {
      error = "bad byte in hex list";
      return TScan::Failed;
    }
    out.push_back(static_cast<uint8_t>(*byte));
    if (!s.empty() && s.front() == ',') {
      s.remove_prefix(1);
      continue;
    }
    if (EndsHere(s)) return TScan::Done;
    error = "bad byte in hex list";
    return TScan::Failed;
  }
}

// --- Writing ----------------------------------------------------------------------

// Text the quoted form carries in this encoding: one line of characters the
// encoding has, with no control character but tab and the line breaks that
// \n and \r stand for. regedit reads an 8-bit file in the ANSI code page, so
// it takes anything but ASCII in a UTF-8 file otherwise than we do; the
// file's own encoding is kept all the same (a new file is UTF-16).
bool Quotable(std::string_view text, TRegEncoding form) {
  if (!IsUtf8(text)) return false;
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
  }
  return form != TRegEncoding::Ansi || Utf8To1252(text).has_value();
}

std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      if (c == '\\' || c == '"') out += '\\';
      out += c;
    }
  }
  return out + '"';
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

// The bytes regedit turns into the value's UTF-16 text: UTF-16 in a UTF-16
// file, the ANSI code page in any other.
std::optional<std::vector<uint8_t>> TextBytes(const std::u16string& units, TRegEncoding form) {
  if (form == TRegEncoding::Utf16) return LittleEndian(units);
  std::vector<uint8_t> out;
  for (char16_t u : units) {
    auto byte = To1252(u);
    if (!byte || (u >= 0xD800 && u <= 0xDFFF)) return std::nullopt;
    out.push_back(*byte);
  }
  return out;
}

std::optional<std::vector<std::string>> FormatValue(std::string_view name, const TRegValue& value,
                                                    TRegEncoding form) {
  if (!name.empty() && !Quotable(name, form)) return std::nullopt;
  std::string head = (name.empty() ? std::string("@") : Quote(name)) + "=";
  auto type = value.Type;
  const std::string_view text(reinterpret_cast<const char*>(value.Data.data()), value.Data.size());
  if (type == TRegDataType::DWord && value.Data.size() == 4) {
    char digits[9];
    uint32_t n = value.Data[0] | (value.Data[1] << 8) | (value.Data[2] << 16) |
                 (static_cast<uint32_t>(value.Data[3]) << 24);
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(n));
    return std::vector<std::string>{head + "dword:" + digits};
  }
  if (type == TRegDataType::String && Quotable(text, form))
    return std::vector<std::string>{head + Quote(text)};

  std::vector<uint8_t> bytes = value.Data;
  if (type == TRegDataType::String || type == TRegDataType::ExpandString) {
    auto converted = TextBytes(WidenKeepingBytes(text) + u'\0', form);
    if (!converted) return std::nullopt;
    bytes = *converted;
  } else if (type == TRegDataType::MultiString && form != TRegEncoding::Utf16) {
    if (bytes.size() % 2) return std::nullopt;
    auto converted = TextBytes(FromLittleEndian(bytes), form);
    if (!converted) return std::nullopt;
    bytes = *converted;
  }
  if (type == TRegDataType::Binary) return FormatHex(head + "hex:", bytes);
  char prefix[24];
  std::snprintf(prefix, sizeof prefix, "hex(%x):", static_cast<unsigned>(type));
  return FormatHex(head + prefix, bytes);
}

// --- Reading ----------------------------------------------------------------------

struct TLine {
  std::string Raw;   // as in the file, with its line end
  std::string Text;  // decoded to UTF-8, without the line end
};

// Lines end at CR LF, LF or a lone CR, as regedit splits them.
template <typename TUnit, typename TDecode>
std::vector<TLine> SplitLines(std::basic_string_view<TUnit> units, TDecode decode,
                              std::size_t unitSize, std::string_view bytes) {
  std::vector<TLine> lines;
  for (std::size_t start = 0; start < units.size();) {
    std::size_t end = start;
    while (end < units.size() && units[end] != TUnit('\n') && units[end] != TUnit('\r')) ++end;
    std::size_t next = end;
    if (next < units.size() && units[next] == TUnit('\r')) ++next;
    if (next < units.size() && units[next] == TUnit('\n') && (next == end || next == end + 1))
      ++next;
    lines.push_back({std::string(bytes.substr(start * unitSize, (next - start) * unitSize)),
                     decode(units.substr(start, end - start))});
    start = next;
  }
  return lines;
}

// The line end of an encoded line, as text.
std::string LineEndOf(std::string_view raw, TRegEncoding form) {
  std::size_t unit = form == TRegEncoding::Utf16 ? 2 : 1;
  std::string out;
  while (raw.size() >= unit && (raw[raw.size() - unit] == '\n' || raw[raw.size() - unit] == '\r') &&
         (unit == 1 || raw.back() == '\0')) {
    out.insert(out.begin(), raw[raw.size() - unit]);
    raw.remove_suffix(unit);
  }
  return out;
}

// The data after '=' of a value line; lines are the file's lines from the
// value's own on, for a hex list that continues. used counts the lines taken.
struct TDataResult {
  bool Ok = false;
  std::optional<TRegValue> Value;
  std::string Error;
  std::size_t Used = 1;
  std::optional<std::pair<std::size_t, std::string>> OpenEnd;
};

TDataResult ParseData(std::string_view s, const std::vector<TLine>& lines, std::size_t first,
                      TRegEncoding form, std::string& warning) {
  TDataResult result;
  s = TrimLeft(s, Blanks);
  auto fail = [&](std::string message) {
    result.Error = std::move(message);
    return result;
  };
  if (s.empty()) return fail("value without data");
  if (s.front() == '-') {
    if (!EndsHere(s.substr(1))) return fail("unexpected text after the deletion mark");
    result.Ok = true;
    return result;
  }
  if (s.front() == '"') {
    std::string text;
    auto rest = ParseQuoted(s, text, result.Error, warning);
    if (!rest) return result;
    if (!EndsHere(*rest)) return fail("unexpected text after the value");
    result.Ok = true;
    result.Value = TRegValue{TRegDataType::String, {text.begin(), text.end()}};
    return result;
  }
  if (s.substr(0, 6) == "dword:") {
    s = TrimLeft(s.substr(6), Blanks);
    auto number = TakeHex(s, 8);
    if (!number || !EndsHere(s)) return fail("dword needs 1 to 8 hex digits");
    result.Ok = true;
    result.Value =
        TRegValue{TRegDataType::DWord,
                  {static_cast<uint8_t>(*number), static_cast<uint8_t>(*number >> 8),
                   static_cast<uint8_t>(*number >> 16), static_cast<uint8_t>(*number >> 24)}};
    return result;
  }
  uint32_t type = static_cast<uint32_t>(TRegDataType::Binary);
  if (s.substr(0, 4) == "hex:") {
    s.remove_prefix(4);
  } else if (s.substr(0, 4) == "hex(") {
    s.remove_prefix(4);
    auto number = TakeHex(s, 8);
    if (!number || s.substr(0, 2) != "):") return fail("bad hex(type): prefix");
    type = *number;
    s.remove_prefix(2);
  } else {
    return fail("unknown value type");
  }
  std::vector<uint8_t> bytes;
  std::size_t at = first;
  std::string_view line = s;
  for (;;) {
    std::size_t backslash = 0;
    auto scan = ScanHexList(line, bytes, result.Error, backslash);
    if (scan == TScan::Failed) return result;
    if (scan == TScan::Done) break;
    // The list goes on past blank lines and comments, into whatever line
    // comes next; at the end of the file it ends where it is.
    const std::string& text = lines[at].Text;
    const std::size_t cut = static_cast<std::size_t>(line.data() - text.data()) + backslash;
    std::size_t next = at + 1;
    while (next < lines.size()) {
      auto t = TrimLeft(lines[next].Text, Blanks);
      if (!t.empty() && t.front() != ';') break;
      ++next;
    }
    if (next >= lines.size()) {
      result.OpenEnd = std::make_pair(at - first, text.substr(0, cut) + text.substr(cut + 1));
      result.Used = next - first;
      break;
    }
    at = next;
    result.Used = at - first + 1;
    line = lines[at].Text;
  }
  auto dataType = static_cast<TRegDataType>(type);
  if (dataType == TRegDataType::String || dataType == TRegDataType::ExpandString ||
      dataType == TRegDataType::MultiString) {
    // regedit takes these as ANSI text in an 8-bit file, as UTF-16 in a UTF-16 one.
    std::u16string units;
    if (form == TRegEncoding::Utf16) {
      units = FromLittleEndian(bytes);
    } else {
      for (uint8_t b : bytes) units += static_cast<char16_t>(From1252(b));
    }
    bytes = dataType == TRegDataType::MultiString ? LittleEndian(units) : TextOfUnits(units);
  }
  result.Ok = true;
  result.Value = TRegValue{dataType, std::move(bytes)};
  return result;
}

}  // namespace

// --- TRegFile ------------------------------------------------------------------

std::optional<TRegFile> TRegFile::Parse(std::string_view bytes, TRegParseError* error) {
  TRegFile file;
  auto fail = [&](std::size_t line, std::string message) -> std::optional<TRegFile> {
    if (error) *error = TRegParseError{line, std::move(message)};
    return std::nullopt;
  };
  if (bytes.empty()) {
    // A new file takes the form regedit exports: every value in it reaches
    // regedit intact, whatever its text, and editors read it as text.
    file.Form = TRegEncoding::Utf16;
    file.Eol = "\r\n";
    return file;
  }
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
    return fail(1, "starts with a UTF-8 byte order mark, after which regedit imports nothing");
  if (bytes.substr(0, 2) == "\xFE\xFF")
    return fail(1, "big-endian UTF-16 text, which regedit does not read");

  std::vector<TLine> lines;
  if (bytes.substr(0, 2) == "\xFF\xFE") {
    file.Form = TRegEncoding::Utf16;
    bytes.remove_prefix(2);
    if (bytes.size() % 2) {
      file.Tail = std::string(bytes.substr(bytes.size() - 1));
      bytes.remove_suffix(1);
    }
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
      units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                     (static_cast<unsigned char>(bytes[i + 1]) << 8));
    lines = SplitLines<char16_t>(
        std::u16string_view(units), [](std::u16string_view u) { return NarrowKeepingBytes(u); }, 2,
        bytes);
  } else {
    file.Form = IsUtf8(bytes) ? TRegEncoding::Utf8 : TRegEncoding::Ansi;
    const bool ansi = file.Form == TRegEncoding::Ansi;
    lines = SplitLines<char>(
        bytes,
        [ansi](std::string_view s) {
          if (!ansi) return std::string(s);
          std::string out;
          for (char c : s) AppendUtf8(out, From1252(static_cast<unsigned char>(c)));
          return out;
        },
        1, bytes);
  }
  if (!lines.empty()) {
    file.Eol = LineEndOf(lines[0].Raw, file.Form);
    if (file.Eol.empty()) file.Eol = "\n";
  }

  bool allBlank = true;
  for (const auto& line : lines) allBlank = allBlank && TrimLeft(line.Text, Blanks).empty();
  if (allBlank) {
    for (auto& line : lines)
      file.Entries.push_back(TEntry{TEntry::Other, {line.Raw}, {}, {}, {}, {}});
    return file;
  }
  // regedit allows blanks before the header, nothing after it.
  auto header = TrimLeft(lines[0].Text, Blanks);
  if (header != HeaderV5 && header != HeaderV4)
    return fail(1, "the first line is not \"" + std::string(HeaderV5) + "\" or \"" +
                       std::string(HeaderV4) + "\"");
  file.HasHeader = true;
  file.Entries.push_back(TEntry{TEntry::Other, {lines[0].Raw}, {}, {}, {}, {}});

  // Lines regedit passes over are told as such; a warning reads the line.
  auto skip = [&](std::size_t line, std::string message, bool skipped = true) {
    if (skipped) message += "; regedit skips the line, and so do we";
    file.Problems.push_back({line + 1, std::move(message)});
  };
  // Values go to the key of the last section; after a key regedit cannot
  // open, or a deletion, they go nowhere.
  enum { NoKey, KeyOpen, KeyFailed } state = NoKey;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::string_view trimmed = TrimLeft(lines[i].Text, Blanks);
    TEntry entry;
    entry.Lines.push_back(lines[i].Raw);
    if (trimmed.empty() || trimmed.front() == ';') {
      file.Entries.push_back(std::move(entry));
      continue;
    }
    if (trimmed.front() == '[') {
      auto close = trimmed.rfind(']');
      // regedit passes over these and keeps the key it had.
      if (close == trimmed.npos ||
          (trimmed.size() > 1 && (trimmed[1] == ' ' || trimmed[1] == '\t'))) {
        skip(i, close == trimmed.npos ? "key name without its closing ]"
                                      : "blank before the key name");
        entry.Kind = TEntry::Skipped;
        file.Entries.push_back(std::move(entry));
        continue;
      }
      std::string_view name = trimmed.substr(1, close - 1);
      const bool deletion = !name.empty() && name.front() == '-';
      if (deletion) name.remove_prefix(1);
      std::string why;
      auto key = NormalKey(name, &why);
      if (key && deletion && key->find('\\') == key->npos)
        key.reset(), why = "a root key cannot be deleted";
      if (!key) {
        skip(i,
             (name.empty() ? std::string("empty key name")
                           : why + " in [" + std::string(trimmed.substr(1, close - 1)) + "]"),
             false);
        file.Problems.back().Message += "; regedit skips the values under it, and so do we";
        entry.Kind = TEntry::BadKey;
        state = KeyFailed;
      } else {
        entry.Kind = deletion ? TEntry::Deletion : TEntry::Section;
        entry.Key = *key;
        state = deletion ? NoKey : KeyOpen;
      }
      file.Entries.push_back(std::move(entry));
      continue;
    }
    if (trimmed.front() != '"' && trimmed.front() != '@') {
      skip(i, "line not understood");
      entry.Kind = TEntry::Skipped;
      file.Entries.push_back(std::move(entry));
      continue;
    }

    std::string message, warning;
    std::string_view rest;
    bool ok = true;
    if (trimmed.front() == '@') {
      rest = trimmed.substr(1);
    } else if (auto after = ParseQuoted(trimmed, entry.Name, message, warning)) {
      rest = *after;
    } else {
      ok = false;
    }
    if (ok) {
      rest = TrimLeft(rest, Blanks);
      if (rest.empty() || rest.front() != '=') {
        ok = false;
        message = "value name without '='";
      }
    }
    TDataResult data;
    if (ok) {
      data = ParseData(rest.substr(1), lines, i, file.Form, warning);
      ok = data.Ok;
      message = data.Error;
    }
    for (std::size_t k = 1; k < data.Used; ++k) entry.Lines.push_back(lines[i + k].Raw);
    if (!ok) {
      skip(i, message);
      entry.Kind = TEntry::Skipped;
    } else if (state != KeyOpen) {
      if (state == NoKey) skip(i, "value outside any key");
      entry.Kind = TEntry::Skipped;
      entry.OpenEnd = data.OpenEnd;
    } else {
      if (!warning.empty()) skip(i, warning, false);
      entry.Kind = TEntry::Value;
      entry.Data = std::move(data.Value);
      entry.OpenEnd = data.OpenEnd;
    }
    file.Entries.push_back(std::move(entry));
    i += data.Used - 1;
  }
  return file;
}

// The value entries that decide (key, name) now: those after the last
// deletion of the key or a key above it.
std::vector<std::size_t> TRegFile::Live(const std::string& key, std::string_view name) const {
  std::vector<std::size_t> found;
  bool inKey = false;
  for (std::size_t i = 0; i < Entries.size(); ++i) {
    const TEntry& entry = Entries[i];
    switch (entry.Kind) {
      case TEntry::Section:
        inKey = SameAsciiText(entry.Key, key);
        break;
      case TEntry::Deletion:
        if (SameOrUnder(key, entry.Key)) found.clear();
        inKey = false;
        break;
      case TEntry::BadKey:
        inKey = false;
        break;
      case TEntry::Value:
        if (inKey && SameAsciiText(entry.Name, name)) found.push_back(i);
        break;
      case TEntry::Other:
      case TEntry::Skipped:
        break;
    }
  }
  return found;
}

bool TRegFile::HasKey(std::string_view key) const {
  auto normal = NormalKey(key);
  if (!normal) return false;
  bool exists = false;
  for (const TEntry& entry : Entries) {
    if (entry.Kind == TEntry::Section && SameOrUnder(entry.Key, *normal)) exists = true;
    if (entry.Kind == TEntry::Deletion && SameOrUnder(*normal, entry.Key)) exists = false;
  }
  return exists;
}

std::optional<TRegValue> TRegFile::Query(std::string_view key, std::string_view name) const {
  auto normal = NormalKey(key);
  if (!normal) return std::nullopt;
  auto found = Live(*normal, name);
  if (found.empty()) return std::nullopt;
  return Entries[found.back()].Data;
}

std::vector<TRegKeyValues> TRegFile::Keys() const {
  std::vector<TRegKeyValues> keys;
  TRegKeyValues* current = nullptr;
  for (const TEntry& entry : Entries) {
    if (entry.Kind == TEntry::Section) {
      auto it = std::find_if(keys.begin(), keys.end(),
                             [&](const auto& k) { return SameAsciiText(k.Key, entry.Key); });
      if (it == keys.end()) it = keys.insert(keys.end(), TRegKeyValues{entry.Key, {}});
      current = &*it;
    } else if (entry.Kind == TEntry::Deletion) {
      std::erase_if(keys, [&](const auto& k) { return SameOrUnder(k.Key, entry.Key); });
      current = nullptr;
    } else if (entry.Kind == TEntry::BadKey) {
      current = nullptr;
    } else if (entry.Kind == TEntry::Value && current) {
      auto& values = current->Values;
      auto it = std::find_if(values.begin(), values.end(),
                             [&](const auto& v) { return SameAsciiText(v.Name, entry.Name); });
      if (!entry.Data) {
        if (it != values.end()) values.erase(it);
      } else if (it != values.end()) {
        it->Value = *entry.Data;
      } else {
        values.push_back({entry.Name, *entry.Data});
      }
    }
  }
  return keys;
}

std::string TRegFile::Encode(std::string_view text) const {
  switch (Form) {
    case TRegEncoding::Utf16: {
      auto bytes = LittleEndian(WidenKeepingBytes(text));
      return {bytes.begin(), bytes.end()};
    }
    case TRegEncoding::Ansi:
      // Only lines that Quotable let through, so every character has its byte.
      return Utf8To1252(text).value_or(std::string(text));
    case TRegEncoding::Utf8:
      break;
  }
  return std::string(text);
}

// A hex list that ran into the end of the file would swallow the lines we
// add after it; its trailing backslash goes, which keeps its bytes.
void TRegFile::CloseOpenEnds() {
  for (std::size_t i = 0; i + 1 < Entries.size(); ++i) {
    TEntry& entry = Entries[i];
    if (!entry.OpenEnd) continue;
    std::string& raw = entry.Lines[entry.OpenEnd->first];
    std::string end = LineEndOf(raw, Form);
    raw = Encode(entry.OpenEnd->second + (end.empty() ? Eol : end));
    entry.OpenEnd.reset();
  }
}

bool TRegFile::Change(std::string_view key, std::string_view name, const TRegValue& value) {
  auto normal = NormalKey(key);
  if (!normal) return false;
  auto lines = FormatValue(name, value, Form);
  if (!lines) return false;
  TEntry entry{TEntry::Value, {}, {}, std::string(name), value, {}};
  for (auto& line : *lines) entry.Lines.push_back(Encode(line + Eol));

  if (!HasHeader) {
    Entries.insert(Entries.begin(),
                   {TEntry{TEntry::Other, {Encode(std::string(HeaderV5) + Eol)}, {}, {}, {}, {}},
                    TEntry{TEntry::Other, {Encode(Eol)}, {}, {}, {}, {}}});
    HasHeader = true;
  }
  auto found = Live(*normal, name);
  if (!found.empty()) {
    // One definition is left, where the first one was.
    for (auto it = found.rbegin(); it + 1 != found.rend(); ++it)
      Entries.erase(Entries.begin() + static_cast<std::ptrdiff_t>(*it));
    Entries[found.front()] = std::move(entry);
    CloseOpenEnds();
    return true;
  }
  // After the last value of the key's last section that no deletion follows.
  std::optional<std::size_t> at;
  bool inKey = false;
  for (std::size_t i = 0; i < Entries.size(); ++i) {
    const TEntry& e = Entries[i];
    if (e.Kind == TEntry::Section) {
      inKey = SameAsciiText(e.Key, *normal);
      if (inKey) at = i + 1;
    } else if (e.Kind == TEntry::Deletion) {
      if (SameOrUnder(*normal, e.Key)) at.reset();
      inKey = false;
    } else if (e.Kind == TEntry::BadKey) {
      inKey = false;
    } else if (inKey && (e.Kind == TEntry::Value || e.Kind == TEntry::Skipped)) {
      // After skipped lines too, so that their numbers stay as told.
      at = i + 1;
    }
  }
  if (at) {
    Entries.insert(Entries.begin() + static_cast<std::ptrdiff_t>(*at), std::move(entry));
    CloseOpenEnds();
    return true;
  }
  bool blankLast = true;
  if (!Entries.empty()) {
    const TEntry& last = Entries.back();
    blankLast =
        last.Kind == TEntry::Other && last.Lines.size() == 1 &&
        last.Lines.back().find_first_not_of(std::string("\r\n\0 \t", 5)) == std::string::npos;
  }
  if (!blankLast) Entries.push_back(TEntry{TEntry::Other, {Encode(Eol)}, {}, {}, {}, {}});
  Entries.push_back(
      TEntry{TEntry::Section, {Encode("[" + *normal + "]" + Eol)}, *normal, {}, {}, {}});
  Entries.push_back(std::move(entry));
  CloseOpenEnds();
  return true;
}

// A 1252 file is one that is not well-formed UTF-8. Had a change made it so
// while it holds more than ASCII, it would be read as UTF-8 next time and its
// text would change; such a change is not made.
bool TRegFile::ReadsAsBefore() const {
  if (Form != TRegEncoding::Ansi) return true;
  const std::string text = Text();
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return ascii || !IsUtf8(text);
}

bool TRegFile::Set(std::string_view key, std::string_view name, const TRegValue& value) {
  TRegFile before = *this;
  if (!Change(key, name, value)) return false;
  if (ReadsAsBefore()) return true;
  *this = std::move(before);
  return false;
}

bool TRegFile::Remove(std::string_view key, std::string_view name) {
  auto normal = NormalKey(key);
  if (!normal) return false;
  TRegFile before = *this;
  auto found = Live(*normal, name);
  // The last definition decides; a "-" mark there is no value.
  const bool had = !found.empty() && Entries[found.back()].Data.has_value();
  for (auto it = found.rbegin(); it != found.rend(); ++it)
    Entries.erase(Entries.begin() + static_cast<std::ptrdiff_t>(*it));
  if (ReadsAsBefore()) return had;
  *this = std::move(before);
  return false;
}

std::string TRegFile::Text() const {
  std::string out = Form == TRegEncoding::Utf16 ? "\xFF\xFE" : "";
  const std::string eol = Encode(Eol);
  std::size_t total = 0;
  for (const TEntry& entry : Entries) total += entry.Lines.size();
  std::size_t n = 0;
  for (const TEntry& entry : Entries)
    for (const std::string& line : entry.Lines) {
      out += line;
      // Only the file's last line may lack its line end.
      if (++n < total && LineEndOf(line, Form).empty()) out += eol;
    }
  return out + Tail;
}

}  // namespace vantorel
