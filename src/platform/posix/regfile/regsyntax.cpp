#include "platform/posix/regfile/regsyntax.h"

#include <algorithm>
#include <cstdio>

#include "support/textconv.h"
#include "support/texttools.h"

namespace vantorel::reg {
namespace {

// Hex lists are wrapped like regedit does, so lines stay readable.
constexpr std::size_t WrapColumn = 77;

}  // namespace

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
std::optional<std::string> NormalKey(std::string_view name, std::string* why) {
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

namespace {

// A byte of a hex list: hex digits, as many as there are (regedit reads
// "001" as 01), worth at most ff. What strtoul takes beside them, a sign and
// a 0x, is read too, so that the caller can tell regedit's reading from ours.
std::optional<uint8_t> TakeByte(std::string_view& s, bool& strtoulForm) {
  std::string_view t = s;
  bool sign = false, negative = false, prefix = false;
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    sign = true;
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X') && HexDigit(t[2]) >= 0) {
    prefix = true;
    t.remove_prefix(2);
  }
  std::size_t n = 0;
  uint32_t value = 0;
  for (; n < t.size() && HexDigit(t[n]) >= 0; ++n)
    value = std::min<uint32_t>(value * 16 + static_cast<uint32_t>(HexDigit(t[n])), 0x100);
  // strtoul wraps a negative number round, so only "-0" stays a byte.
  if (n == 0 || value > 0xFF || (negative && value != 0)) return std::nullopt;
  if (sign || prefix) strtoulForm = true;
  s = t.substr(n);
  return static_cast<uint8_t>(value);
}

}  // namespace

// One line's worth of a hex list, appended to out.
// backslash: where the one that continues the list stands in s.
TScan ScanHexList(const std::string_view line, std::vector<uint8_t>& out, std::string& error,
                  std::size_t& backslash, bool& strtoulForm) {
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
    auto byte = TakeByte(s, strtoulForm);
    if (!byte) {
      error = "bad byte in hex list";
      return TScan::Failed;
    }
    out.push_back(*byte);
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
  bool strtoulForm = false;
  for (;;) {
    std::size_t backslash = 0;
    auto scan = ScanHexList(line, bytes, result.Error, backslash, strtoulForm);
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
  if (strtoulForm) {
    result.RegeditReads = true;
    return fail(
        "a byte with a sign or 0x in the hex list, which regedit reads as a number and "
        "we do not");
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

}  // namespace vantorel::reg
