#include "platform/posix/regfile/regencoding.h"

#include "support/textconv.h"

namespace vantorel::reg {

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

std::vector<uint8_t> TextOfUnits(std::u16string units) {
  if (!units.empty() && units.back() == 0) units.pop_back();
  std::string text = NarrowKeepingBytes(units);
  return {text.begin(), text.end()};
}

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

}  // namespace vantorel::reg
