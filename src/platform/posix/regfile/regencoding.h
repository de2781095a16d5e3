#pragma once
// The byte side of regedit's text files: how a file's bytes are text (UTF-16
// or 8-bit), the Windows-1252 code page regedit reads 8-bit files in, and
// registry text as UTF-16 units.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

// How the file's bytes are text. regedit reads a file with the UTF-16LE byte
// order mark as UTF-16 and any other as 8-bit text in the ANSI code page;
// for 8-bit text that is well-formed UTF-8 we take UTF-8, which is what a
// Linux editor writes, and Windows-1252 otherwise.
enum class TRegEncoding { Utf8, Ansi, Utf16 };

namespace reg {

char32_t From1252(unsigned char byte);
std::optional<unsigned char> To1252(char32_t cp);
// UTF-8 text in 1252, or nullopt when a character has no place there.
std::optional<std::string> Utf8To1252(std::string_view text);

// Bytes that are not UTF-8 travel as lone surrogates U+DC80..U+DCFF, so any
// Linux path survives the trip through the UTF-16 form.
std::u16string WidenKeepingBytes(std::string_view s);
std::string NarrowKeepingBytes(std::u16string_view units);
std::vector<uint8_t> LittleEndian(std::u16string_view units);
std::u16string FromLittleEndian(const std::vector<uint8_t>& data);
// Registry text (UTF-16 with its terminating NUL) as the value's 8-bit text.
std::vector<uint8_t> TextOfUnits(std::u16string units);
// The bytes regedit turns into the value's UTF-16 text: UTF-16 in a UTF-16
// file, the ANSI code page in any other.
std::optional<std::vector<uint8_t>> TextBytes(const std::u16string& units, TRegEncoding form);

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
std::string LineEndOf(std::string_view raw, TRegEncoding form);

}  // namespace reg
}  // namespace vantorel
