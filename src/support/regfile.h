#pragma once
// The regedit text syntax for registry keys and their typed values, as UTF-8
// text. Needs no system: the Linux settings store keeps its keys in it, and
// the same files can be read and written on Windows.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace vantorel {

struct TRegParseError {
  std::size_t Line = 0;  // 1-based line of the file
  std::string Message;
};

// One .reg text in memory. Every line it does not change is written back as
// it was read, so comments, other keys' sections and values of types it does
// not use survive a save.
class TRegFile {
 public:
  // nullopt when the text cannot be parsed; error (if given) says where and why.
  static std::optional<TRegFile> Parse(std::string_view text, TRegParseError* error = nullptr);

  // key is the full name as in the section header, e.g.
  // "HKEY_CURRENT_USER\Software\A\B"; keys and value names match without
  // regard to ASCII case, as the registry does.
  bool HasKey(std::string_view key) const;
  // The last definition wins, as when the file is imported.
  std::optional<TRegValue> Query(std::string_view key, std::string_view name) const;
  // false when the name cannot be written in this syntax (line breaks).
  bool Set(std::string_view key, std::string_view name, const TRegValue& value);
  // true when a value was there.
  bool Remove(std::string_view key, std::string_view name);
  std::string Text() const;

 private:
  struct TEntry {
    enum TKind { Other, Section, Value } Kind = Other;
    std::vector<std::string> Lines;  // as read, without the line feed
    std::string Key;                 // Section
    std::string Name;                // Value
    std::optional<TRegValue> Data;   // Value; nullopt for a "-" deletion mark
  };
  std::vector<std::size_t> Matches(std::string_view key, std::string_view name) const;

  std::vector<TEntry> Entries;
  std::string Cr;  // "\r" in a file with CRLF line ends, for the lines we add
  bool Bom = false;
  bool HasHeader = false;
};

}  // namespace vantorel
