#pragma once
// regedit's value syntax, line by line: section headers and key names,
// quoted text with its escapes, dword and hex data, and the lines written
// for a value so that regedit reads them back as the same value.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/posix/regfile/regencoding.h"
#include "platform/registry.h"

namespace vantorel::reg {

inline constexpr std::string_view HeaderV5 = "Windows Registry Editor Version 5.00";
inline constexpr std::string_view HeaderV4 = "REGEDIT4";
inline constexpr std::string_view Blanks = " \t";

int HexDigit(char c);
// Up to max hex digits from the front of s, consumed; nullopt when there are
// none or more than max.
std::optional<uint32_t> TakeHex(std::string_view& s, std::size_t max);
// What may end a line after its data: blanks, then nothing or a comment.
bool EndsHere(std::string_view s);

// The key a section names, as the registry would open it: root in capitals,
// empty parts dropped (regedit's "A\\B" is A\B and a trailing "\" is
// nothing). nullopt, with why, for a name regedit cannot open.
std::optional<std::string> NormalKey(std::string_view name, std::string* why = nullptr);
bool IsUnder(std::string_view key, std::string_view ancestor);
bool SameOrUnder(std::string_view key, std::string_view ancestor);

enum class TScan { Done, Failed, Continues };

// A quoted text starting at s[0] == '"', with regedit's escapes. Returns the
// rest after the closing quote; warning tells of an escape regedit does not
// know, which it reads as the character itself.
std::optional<std::string_view> ParseQuoted(std::string_view s, std::string& out,
                                            std::string& error, std::string& warning);
// One line's worth of a hex list, appended to out.
// backslash: where the one that continues the list stands in s.
// strtoulForm is set when a byte has a sign or a 0x, which regedit reads
// (it reads bytes with strtoul) and we do not.
TScan ScanHexList(const std::string_view line, std::vector<uint8_t>& out, std::string& error,
                  std::size_t& backslash, bool& strtoulForm);

// Text the quoted form carries in this encoding (see the .cpp).
bool Quotable(std::string_view text, TRegEncoding form);
std::string Quote(std::string_view text);
std::vector<std::string> FormatHex(std::string head, const std::vector<uint8_t>& bytes);
// The lines of name=value in the file's encoding; nullopt when the encoding
// cannot carry them.
std::optional<std::vector<std::string>> FormatValue(std::string_view name, const TRegValue& value,
                                                    TRegEncoding form);

// The data after '=' of a value line; lines are the file's lines from the
// value's own on, for a hex list that continues. used counts the lines taken.
struct TDataResult {
  bool Ok = false;
  std::optional<TRegValue> Value;
  std::string Error;
  std::size_t Used = 1;
  bool RegeditReads = false;  // not Ok, but regedit takes the line
  std::optional<std::pair<std::size_t, std::string>> OpenEnd;
};

TDataResult ParseData(std::string_view s, const std::vector<TLine>& lines, std::size_t first,
                      TRegEncoding form, std::string& warning);

}  // namespace vantorel::reg
