#pragma once
// A .reg file in memory: regedit's text syntax for registry keys and their
// typed values (regsyntax.h, regencoding.h), read the way regedit reads it
// and written so that regedit imports it intact as far as the file's own
// encoding allows (a new file's allows everything). The Linux settings store
// keeps its keys in it; the same files can be imported on Windows.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/regfile/regencoding.h"
#include "platform/registry.h"

namespace vantorel {

struct TRegParseError {
  std::size_t Line = 0;  // 1-based line of the file
  std::string Message;
  bool Skipped = false;  // the line is passed over, as regedit passes over it
};

struct TRegKeyValues {
  std::string Key;
  std::vector<TNamedValue> Values;  // in the order they were first given
};

// One .reg file in memory. Every line it does not change is written back
// byte for byte, so comments, other keys' sections, values of types it does
// not use and lines regedit skips all survive a save.
class TRegFile {
 public:
  // nullopt when regedit would import nothing from the file (no header,
  // big-endian UTF-16); error (if given) says where and why. A file with the
  // UTF-8 mark is read as UTF-8 and keeps its mark, though regedit imports
  // nothing from it. Lines that
  // regedit skips one by one are skipped here too and listed in Skipped.
  // No bytes at all make a new file, which is written as regedit exports:
  // UTF-16LE with its mark, "Windows Registry Editor Version 5.00", CR LF.
  static std::optional<TRegFile> Parse(std::string_view bytes, TRegParseError* error = nullptr);

  // Skipped lines, and lines regedit reads with a warning, with the reason.
  const std::vector<TRegParseError>& Skipped() const { return Problems; }
  TRegEncoding Encoding() const { return Form; }

  // key is the full name as in a section header, e.g.
  // "HKEY_CURRENT_USER\Software\A\B"; keys and value names match without
  // regard to ASCII case, as the registry does. Everything the file says is
  // taken in order, as regedit imports it: a later definition wins, "-"
  // deletes a value and [-key] a key with everything under it.
  bool HasKey(std::string_view key) const;
  std::optional<TRegValue> Query(std::string_view key, std::string_view name) const;
  // Every key the file leaves with a section of its own, and its values.
  std::vector<TRegKeyValues> Keys() const;

  // With replaceUnreadable, a line of the value that regedit skips (its name
  // read, its data not) is replaced too: the value written is the one that
  // counts from now on. false when the file's encoding cannot carry the value (a 1252 file and
  // text beyond 1252; hex(1), hex(2) and hex(7) text beyond 1252, or bytes
  // that are not UTF-8, in any 8-bit file), or when the change would turn a
  // 1252 file into one that reads as UTF-8.
  bool Set(std::string_view key, std::string_view name, const TRegValue& value,
           bool replaceUnreadable = false);
  // true when a value was there.
  bool Remove(std::string_view key, std::string_view name);
  std::string Text() const;

 private:
  struct TEntry {
    // Skipped: a line regedit passes over, where it stands.
    enum TKind { Other, Skipped, Section, Deletion, BadKey, Value } Kind = Other;
    std::vector<std::string> Lines;  // encoded, each with its own line end
    std::string Key;                 // Section, Deletion: normalized
    std::string Name;                // Value
    std::optional<TRegValue> Data;   // Value; nullopt for a "-" deletion mark
    // A hex list whose continuation ran into the end of the file: the line
    // with its text less the backslash, which goes when lines follow it.
    std::optional<std::pair<std::size_t, std::string>> OpenEnd;
    // Skipped: a definition of Name, in the key of its section, that could
    // not be read.
    bool NameRead = false;
  };
  bool Change(std::string_view key, std::string_view name, const TRegValue& value,
              bool replaceUnreadable);
  bool ReadsAsBefore() const;
  std::vector<std::size_t> Live(const std::string& key, std::string_view name) const;
  std::vector<std::size_t> Damaged(const std::string& key, std::string_view name) const;
  std::string Encode(std::string_view text) const;
  void CloseOpenEnds();

  std::vector<TEntry> Entries;
  std::vector<TRegParseError> Problems;
  TRegEncoding Form = TRegEncoding::Utf8;
  std::string Eol = "\n";  // the first line's, for the lines we add
  std::string Tail;        // half a UTF-16 character at the very end
  bool HasHeader = false;
  bool Utf8Mark = false;  // kept on save
};

}  // namespace vantorel
