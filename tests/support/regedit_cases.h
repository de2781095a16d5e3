/*
 * Turns a table of import cases into files to read, and turns what was read into plain text to
 * compare. Bytes puts the case's own key in place of the marker and encodes the text; once a
 * reader has made a TRegFile of it, Dump lists the keys under a root, with the root itself cut
 * from their names. Passing CaseKey as that root gives text in the form of Expected, which
 * therefore never spells out the full key.
 */
#pragma once
// .reg files of every form regedit reads, with what importing them leaves in
// the registry. The reader's tests check our reading against Expected; the
// Wine test feeds the same files to `wine regedit` and checks its reading
// against Expected too, or against Wine where the two knowingly differ.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/regfile/regfile.h"
#include "support/textconv.h"

namespace vantorel::regedit_cases {

// Says how Bytes encodes Text, which the table below writes as UTF-8. Utf8 and Raw come out as the
// same bytes; Raw marks text that brings its own byte order mark, as Utf8Mark does.
enum class TForm {
  Utf8,   // the text as written here
  Ansi,   // the text in Windows-1252
  Utf16,  // the text in UTF-16LE after its byte order mark, as regedit exports
  Raw,    // the bytes as written here
};

// Cases are filled by position, so a new field belongs at the end with a default, or the existing
// cases must change. Name becomes the last part of a registry key, so it has to be unique without
// regard to case and hold no backslash. Wine left at nullopt means no difference from Expected,
// while an empty string means that Wine imported nothing, as in Utf8Mark.
struct TCase {
  const char* Name;
  TForm Form;
  std::string Text;  // "@K@" stands for the case's own key
  // The case's keys and values after the import, as Dump shows them.
  std::string Expected;
  // Lines that are skipped or read with a warning.
  std::vector<std::size_t> Skipped;
  // What Wine's regedit leaves where it differs from us, and why we differ.
  std::optional<std::string> Wine = std::nullopt;
  const char* Verdict = "";
  // Wine imports nothing after this file, so it goes on its own.
  bool StopsWine = false;
};

// With a key of its own, the values of one case cannot show up in the dump of another. KeyLines
// writes this path out by hand in lower case, so a change to the path must be made there as well.
inline std::string CaseKey(const TCase& c) {
  return std::string("HKEY_CURRENT_USER\\Software\\VantorelRegedit\\") + c.Name;
}

inline std::string Utf8To1252(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out += text[i];
    } else if (b == 0xC2 || b == 0xC3) {
      // The lead byte holds the top two bits of the character and the next byte the lower six: C3
      // BC gives C0 | 3C = FC, the u with two dots. C2 81 gives 81, a byte to which Windows-1252
      // assigns no character; the Gap value uses this.
      out += static_cast<char>(((b & 0x03) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F));
    } else if (text.compare(i, 3, "\xE2\x82\xAC") == 0) {  // the euro sign, 0x80
      out += '\x80';
      // Passes two bytes of the three; the loop's own step passes the last.
      i += 2;
    } else {
      out += '?';
    }
  }
  return out;
}

// UTF-8 text as UTF-16LE after its byte order mark, as regedit exports.
inline std::string Utf16(const std::string& text) {
  std::string out = "\xFF\xFE";
  std::u16string units;
  // The loop has no step of its own and relies on NextUtf8 to move i forward. Malformed input
  // becomes U+FFFD. A character above U+FFFF becomes two units, U+1F600 for instance D83D DE00.
  for (std::size_t i = 0; i < text.size();) AppendUtf16(units, NextUtf8(text, i).value_or(0xFFFD));
  // Low byte first, whatever the byte order of the machine: 20AC is written as AC 20.
  for (char16_t u : units) out += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
  return out;
}

// The file as it lies on disk.
inline std::string Bytes(const TCase& c) {
  std::string text = c.Text;
  // The key goes in before the encoding, so that it is encoded with the rest. Each search starts
  // again from the front and the loop ends because CaseKey brings in no new marker, which holds as
  // long as no Name contains one.
  for (auto at = text.find("@K@"); at != text.npos; at = text.find("@K@"))
    text.replace(at, 3, CaseKey(c));
  switch (c.Form) {
    case TForm::Utf8:
    case TForm::Raw:
      return text;
    case TForm::Ansi:
      return Utf8To1252(text);
    case TForm::Utf16:
      return Utf16(text);
  }
  // Reached only by a value outside the enum, since each form returns inside the switch.
  return text;
}

// Keeps a name or value on a single line of the dump and makes zero bytes visible. Quotes and
// backslashes are left alone, so a name written "c\\d" in the .reg text appears as "c\d" in the
// dump.
inline std::string Shown(const std::string& text) {
  std::string out;
  for (char b : text) {
    if (b == 0) {
      out += "\\0";
    } else if (b == '\n') {
      out += "\\n";
    } else if (b == '\r') {
      out += "\\r";
    } else {
      out += b;
    }
  }
  return out;
}

// Writes a value much as regedit exports it, with two differences that Expected depends on: an
// expandable string is readable text after expand:, and binary data shows its type, as
// hex(3):01,ff where the .reg text says hex:01,ff.
inline std::string Render(const TRegValue& value) {
  std::string out;
  auto text = [&](const char* prefix) {
    // Data is printed to its last byte, so a string that kept its terminating zero would show as
    // "A\0" and not match "A".
    out = std::string(prefix) + "\"" + Shown({value.Data.begin(), value.Data.end()}) + "\"";
  };
  // The longest text put here has 14 characters, as in hex(ffffffff): or dword:0000002a, plus the
  // terminating zero. Data bytes are printed one at a time, so their number does not matter.
  char buffer[32];
  if (value.Type == TRegDataType::String) {
    text("");
  } else if (value.Type == TRegDataType::ExpandString) {
    text("expand:");
  } else if (value.Type == TRegDataType::DWord && value.Data.size() == 4) {
    // The data is little-endian, so the last byte is printed first: 2a 00 00 00 gives
    // dword:0000002a. A DWord whose data is not four bytes long takes the hex form below instead.
    std::snprintf(buffer, sizeof buffer, "dword:%02x%02x%02x%02x", value.Data[3], value.Data[2],
                  value.Data[1], value.Data[0]);
    out = buffer;
  } else {
    // The type number is in hex too, so type 11 shows as hex(b):. With no data the text ends after
    // the colon.
    std::snprintf(buffer, sizeof buffer, "hex(%x):", static_cast<unsigned>(value.Type));
    out = buffer;
    for (std::size_t i = 0; i < value.Data.size(); ++i) {
      std::snprintf(buffer, sizeof buffer, i ? ",%02x" : "%02x", value.Data[i]);
      out += buffer;
    }
  }
  return out;
}

// Every key at or under root with its values, sorted as regedit exports them,
// keys that exist only as the parents of others included.
inline std::string Dump(const std::optional<TRegFile>& file, const std::string& root) {
  // A file that could not be read gives the same empty text as one with nothing under root. A key
  // that exists without values still gives "[]", as in HexTypeByStrtoul.
  if (!file) return "";
  // Folds A to Z only, whatever the locale, and keeps the length, so that a match on folded names
  // can be cut from the original by root.size().
  auto lower = [](std::string s) {
    for (char& ch : s)
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return s;
  };
  const std::string base = lower(root);
  using TLines = std::vector<std::pair<std::string, std::string>>;  // name, line
  std::vector<std::pair<std::string, TLines>> keys;
  // Finds a key without regard to case or adds it, keeping the first spelling seen. The reference
  // points into keys, so a later call that adds a key may leave it dangling.
  auto add = [&](const std::string& suffix) -> TLines& {
    for (auto& k : keys)
      if (lower(k.first) == lower(suffix)) return k.second;
    keys.push_back({suffix, {}});
    return keys.back().second;
  };
  for (const auto& key : file->Keys()) {
    std::string name = lower(key.Key);
    // The added backslash keeps neighbours out: under a root ending in \Names, \Names\Sub belongs
    // and \NamesOld does not.
    if (name != base && name.rfind(base + "\\", 0) != 0) continue;
    std::string suffix = key.Key.substr(root.size());
    // Adds the parents, outermost first. The search starts at 1 because the suffix itself begins
    // with a backslash: \Double\Slash adds \Double, which KeyLines expects as a key with no
    // values.
    for (auto slash = suffix.find('\\', 1); slash != suffix.npos;
         slash = suffix.find('\\', slash + 1))
      add(suffix.substr(0, slash));
    if (!suffix.empty()) add("");
    // Taken after the parents are in, so that no call to add runs while this reference is in use.
    auto& lines = add(suffix);
    // The lower-case name goes along as the sort key. The default value has an empty name, shown
    // as @, and so comes first.
    for (const auto& value : key.Values)
      lines.push_back(
          {lower(value.Name), (value.Name.empty() ? "@" : "\"" + Shown(value.Name) + "\"") + "=" +
                                  Render(value.Value)});
  }
  // The suffixes are already unique without regard to case, so no two compare equal and the order
  // is fixed. The root's empty suffix comes first.
  std::sort(keys.begin(), keys.end(),
            [&](const auto& a, const auto& b) { return lower(a.first) < lower(b.first); });
  std::string out;
  for (auto& [suffix, lines] : keys) {
    // Folding to lower case decides some orders: c\d comes before Case because the backslash is 5C
    // and a is 61, while A would be 41.
    std::sort(lines.begin(), lines.end());
    out += "[" + suffix + "]\n";
    for (const auto& line : lines) out += line.second + "\n";
  }
  return out;
}

// A key line that cannot be read leaves the key before it in force, so B and C in KeyLines land in
// []. After an unknown root or an empty key line, the values up to the next key are dropped
// without being listed in Skipped.
inline const std::vector<TCase>& Cases() {
  // Skipped counts lines from 1, and a lone CR ends a line too. A value that runs over several
  // lines is listed at its first: BadNext in HexContinuation starts on 10, goes wrong on 11, and
  // 10 is listed. NoComma has no comma before its backslash, so it does not continue, and 13 and
  // 14 are both listed.
  static const std::vector<TCase> cases = {
      {"Utf16Export",
       TForm::Utf16,
       "Windows Registry Editor Version 5.00\r\n\r\n[@K@]\r\n"
       "\"S\"=\"\xC3\xBC\xE2\x82\xAC \\\"q\\\" \\\\ \xF0\x9F\x98\x80\"\r\n"
       "\"N\"=\"a\\nb\\rc\"\r\n"
       "\"E\"=hex(2):41,00,fc,00,00,00\r\n"
       "\"M\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"
       "\"D\"=dword:0000002a\r\n@=\"d\"\r\n\"B\"=hex:01,ff\r\n"
       "\"Q\"=hex(b):01,00,00,00,00,00,00,00\r\n"
       "\"H1\"=hex(1):3d,d8,00,de,00,00\r\n",
       "[]\n@=\"d\"\n\"B\"=hex(3):01,ff\n\"D\"=dword:0000002a\n\"E\"=expand:\"A\xC3\xBC\"\n"
       "\"H1\"=\"\xF0\x9F\x98\x80\"\n\"M\"=hex(7):61,00,00,00,62,00,00,00,00,00\n"
       "\"N\"=\"a\\nb\\rc\"\n\"Q\"=hex(b):01,00,00,00,00,00,00,00\n"
       "\"S\"=\"\xC3\xBC\xE2\x82\xAC \"q\" \\ \xF0\x9F\x98\x80\"\n",
       {}},
      // An 8-bit file is in the ANSI code page: quoted text, and the text of
      // hex(1), hex(2) and hex(7).
      {"Regedit4Ansi",
       TForm::Ansi,
       "REGEDIT4\r\n\r\n[@K@]\r\n\"S\"=\"u\xC3\xBC\xE2\x82\xAC\"\r\n"
       "\"E\"=hex(2):fc,80,00\r\n\"M\"=hex(7):41,00,fc,00,00\r\n\"H1\"=hex(1):41,00\r\n"
       "\"Gap\"=\"\xC2\x81\"\r\n\"Tab\"=\"a\tb\"\r\n",
       "[]\n\"E\"=expand:\"\xC3\xBC\xE2\x82\xAC\"\n\"Gap\"=\"\xC2\x81\"\n\"H1\"=\"A\"\n"
       "\"M\"=hex(7):41,00,00,00,fc,00,00,00,00,00\n\"S\"=\"u\xC3\xBC\xE2\x82\xAC\"\n"
       "\"Tab\"=\"a\tb\"\n",
       {}},
      {"Version5WithoutMark",
       TForm::Utf8,
       "Windows Registry Editor Version 5.00\n\n[@K@]\n\"E\"=hex(2):fc,00\n"
       "\"H1\"=hex(1):41,42,fc,00\n\"S\"=\"plain\"\n",
       "[]\n\"E\"=expand:\"\xC3\xBC\"\n\"H1\"=\"AB\xC3\xBC\"\n\"S\"=\"plain\"\n",
       {}},
      {"Utf8Text",
       TForm::Utf8,
       "Windows Registry Editor Version 5.00\n\n[@K@]\n\"S\"=\"/home/j\xC3\xBCrgen\"\n",
       "[]\n\"S\"=\"/home/j\xC3\xBCrgen\"\n",
       {},
       "[]\n\"S\"=\"/home/j\xC3\x83\xC2\xBCrgen\"\n",
       "regedit reads every file without the UTF-16 mark in the ANSI code page; a file that is "
       "well-formed UTF-8 is what a Linux editor writes, and was our own form before"},
      {"Utf16Regedit4Header",
       TForm::Utf16,
       "REGEDIT4\r\n\r\n[@K@]\r\n\"E\"=hex(2):41,00,fc,00,00,00\r\n",
       "[]\n\"E\"=expand:\"A\xC3\xBC\"\n",
       {}},
      {"Utf8Mark",
       TForm::Raw,
       "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n[@K@]\r\n\"A\"=\"1\"\r\n"
       "\"S\"=\"j\xC3\xBCrgen\"\r\n",
       "[]\n\"A\"=\"1\"\n\"S\"=\"j\xC3\xBCrgen\"\n",
       {},
       "",
       "regedit imports nothing after a UTF-8 byte order mark; editors on both systems write "
       "it, earlier versions of ours read such files, and the mark says plainly that the text "
       "is UTF-8, so we read it as UTF-8"},
      {"HeaderWithTrailingBlank",
       TForm::Utf8,
       "Windows Registry Editor Version 5.00 \n\n[@K@]\n\"A\"=\"1\"\n",
       "",
       {}},
      {"HeaderWithLeadingBlanksAndLoneCrLineEnds",
       TForm::Utf8,
       " \tREGEDIT4\r[@K@]\r\"A\"=\"1\"\r\"B\"=\"1\r2\"\r\"C\"=\"3\"",
       "[]\n\"A\"=\"1\"\n\"C\"=\"3\"\n",
       {4, 5}},
      // The slips regedit passes over one line at a time.
      {"SlipsSkippedLineByLine",
       TForm::Utf8,
       "Windows Registry Editor Version 5.00\n\n[@K@]\n"
       "\"Comment\"=\"x\" ;comment\n"      // 4
       "\"Spaced\"=dword: 1 ;c\n"          //
       "\"Tab\"=\"a\\tb\"\n"               // 6: read, with a warning
       "\"NineDigits\"=dword:123456789\n"  // 7
       "\"Unclosed\"=\"open\n"             // 8
       "\"AcrossComment\"=hex:01,02,\\\n; note\n\n  03\n"
       "\"Upper\"=DWORD:3\n"                // 13
       "\"Prefixed\"=dword:0x4\n"           // 14
       "\"Junk\"=\"1\"x\n"                  // 15
       "\"BlankBeforeComma\"=hex:01 ,02\n"  // 16
       "\"ThreeDigits\"=hex:100\n"          // 17
       "\"Empty\"=\n"                       // 18
       "\"NoEquals\" \"x\"\n"               // 19
       "\"Sign\"=dword:+1\n"                // 20
       "\"Last\"=dword:ffffffff;c\n"
       "# not a comment to regedit\n",
       "[]\n\"AcrossComment\"=hex(3):01,02,03\n\"Comment\"=\"x\"\n\"Last\"=dword:ffffffff\n"
       "\"Spaced\"=dword:00000001\n\"Tab\"=\"atb\"\n",
       {6, 7, 8, 13, 14, 15, 16, 17, 18, 19, 20, 22}},
      {"HexContinuation",
       TForm::Utf8,
       "Windows Registry Editor Version 5.00\n\n[@K@]\n"
       "\"Spaced\"=hex:01, \\ \n  02,\\;c\n 03,\n"
       "\"Swallows\"=hex:01,\\\n\n\"Lost\"=\"x\"\n"  // 7: the next value is taken into the list
       "\"BadNext\"=hex:01,\\\n  zz\n"               // 10
       "\"Kept\"=\"y\"\n"
       "\"NoComma\"=hex:01\\\n  ,02\n"  // 13, 14
       "\"AtEnd\"=hex:0a,0b,\\\n",
       "[]\n\"AtEnd\"=hex(3):0a,0b\n\"Kept\"=\"y\"\n\"Spaced\"=hex(3):01,02,03\n",
       {7, 10, 13, 14}},
      {"Deletions",
       TForm::Utf8,
       "Windows Registry Editor Version 5.00\n\n[@K@\\Sub]\n\"A\"=\"1\"\n[@K@]\n\"B\"=\"2\"\n"
       "\"C\"=\"3\"\n\"C\"=-\n\"D\"=\"4\"\n\"D\"=- ;gone\n\"E\"=\"5\"\n\"E\"=-x\n"
       "[-@K@\\Sub] ;old\n\"Orphan\"=\"6\"\n[@K@\\Gone]\n\"F\"=\"7\"\n[-@K@\\GONE\\]\n"
       "[@K@]\n@=\"x\"\n@=-\n",
       "[]\n\"B\"=\"2\"\n\"E\"=\"5\"\n",
       {12, 14}},
      {"KeyLines",
       TForm::Utf8,
       "Windows Registry Editor Version 5.00\n\n\"Before\"=\"0\"\n  [@K@]  \n\"A\"=\"1\"\n"
       "[@K@\\Unclosed\n\"B\"=\"2\"\n[ @K@\\Blank]\n\"C\"=\"3\"\n[HKEY_BOGUS\\X]\n\"D\"=\"4\"\n"
       "[@K@\\Trailing\\] junk\n\"E\"=\"5\"\n[@K@\\\\Double\\\\Slash]\n\"F\"=\"6\"\n"
       "[hkey_current_user\\software\\vantorelregedit\\KeyLines\\Lower]\n\"G\"=\"7\"\n"
       "[]\n\"H\"=\"8\"\n\"I\"=\"9\"\n[@K@\\a]b]\n\"J\"=\"10\"\n",
       "[]\n\"A\"=\"1\"\n\"B\"=\"2\"\n\"C\"=\"3\"\n[\\a]b]\n\"J\"=\"10\"\n[\\Double]\n"
       "[\\Double\\Slash]\n\"F\"=\"6\"\n[\\Lower]\n\"G\"=\"7\"\n[\\Trailing]\n\"E\"=\"5\"\n",
       {3, 6, 8, 10, 18}},
      {"Names",
       TForm::Utf8,
       "Windows Registry Editor Version 5.00\n\n[@K@]\n\"a\\\"b\"=\"1\"\n\"c\\\\d\"=\"2\"\n"
       "\"e\\nf\"=\"3\"\n\"g\\th\"=\"4\"\n\"\"=\"default\"\n@ = \"again\"\n\"Case\"=\"x\"\n"
       "\"CASE\"=\"y\"\n  \"Indented\"  =  dword:1\n",
       "[]\n@=\"again\"\n\"a\"b\"=\"1\"\n\"c\\d\"=\"2\"\n\"Case\"=\"y\"\n\"e\\nf\"=\"3\"\n"
       "\"gth\"=\"4\"\n\"Indented\"=dword:00000001\n",
       {7}},
      {"HexTypes",
       TForm::Utf8,
       "Windows Registry Editor Version 5.00\n\n[@K@]\n\"Z\"=hex(0):\n\"Big\"=hex(100):01\n"
       "\"Dw\"=hex(4):01,00,00,00\n\"Short\"=hex:1,2,0a\n\"Upper\"=hex(A):0A,Ff\n"
       "\"Max\"=hex(ffffffff):01\n\"Lead\"=hex(0004):02,00,00,00\n\"Empty\"=hex:\n"
       "\"Odd\"=hex(1):41\n\"Nine\"=hex(123456789):01\n\"HEX\"=HEX:01\n\"Space\"=hex(4) :01\n",
       "[]\n\"Big\"=hex(100):01\n\"Dw\"=dword:00000001\n\"Empty\"=hex(3):\n"
       "\"Lead\"=dword:00000002\n\"Max\"=hex(ffffffff):01\n\"Odd\"=\"A\"\n\"Short\"=hex(3):01,02,"
       "0a\n"
       "\"Upper\"=hex(a):0a,ff\n\"Z\"=hex(0):\n",
       {13, 14, 15}},
      {"EscapeZero",
       TForm::Utf8,
       "Windows Registry Editor Version 5.00\n\n[@K@]\n\"A\"=\"1\"\n\"B\"=\"a\\0b\"\n\"C\"=\"3\"\n",
       "[]\n\"A\"=\"1\"\n\"C\"=\"3\"\n",
       {5},
       "[]\n\"A\"=\"1\"\n",
       "Wine 8 imports nothing after a \\0 escape; we skip only that line, as for any other "
       "line regedit cannot read",
       true},
      {"RootDeletion",
       TForm::Utf8,
       "Windows Registry Editor Version 5.00\n\n[@K@]\n\"A\"=\"1\"\n[-HKEY_CURRENT_USER]\n"
       "\"B\"=\"2\"\n[@K@]\n\"C\"=\"3\"\n",
       "[]\n\"A\"=\"1\"\n\"C\"=\"3\"\n",
       {5},
       "[]\n\"A\"=\"1\"\n",
       "Wine 8 stops the whole import where it cannot delete a key; we skip only that line, as "
       "for any other line regedit cannot act on",
       true},
      {"HexBytesWithLeadingZeros",
       TForm::Utf8,
       "Windows Registry Editor Version 5.00\n\n[@K@]\n\"A\"=hex:001,02\n"
       "\"B\"=hex:0001,\\\n  002\n\"C\"=hex:000000000000000000001\n\"D\"=hex:0ff\n"
       "\"E\"=hex:100\n\"F\"=hex:ff0\n",
       "[]\n\"A\"=hex(3):01,02\n\"B\"=hex(3):01,02\n\"C\"=hex(3):01\n\"D\"=hex(3):ff\n",
       {9, 10}},
      {"HexBytesByStrtoul",
       TForm::Utf8,
       "Windows Registry Editor Version 5.00\n\n[@K@]\n\"A\"=hex:+1\n\"B\"=hex:01,0x1f\n"
       "\"C\"=hex:-0\n\"D\"=hex:-1\n\"E\"=hex:0x\n",
       "[]\n",
       {4, 5, 6, 7, 8},
       "[]\n\"A\"=hex(3):01\n\"B\"=hex(3):01,1f\n\"C\"=hex(3):00\n",
       "Wine reads the bytes with strtoul, which takes a sign and a 0x; a byte is hex digits, so "
       "we skip the line, and say that regedit reads it"},
      {"HexTypeByStrtoul",
       TForm::Utf8,
       "Windows Registry Editor Version 5.00\n\n[@K@]\n\"B\"=hex():02\n",
       "[]\n",
       {4},
       "[]\n\"B\"=hex(0):02\n",
       "Wine reads the type with strtoul, which takes no digits as 0 (and a sign); a type is a "
       "hex number, so we skip the line"},
  };
  return cases;
}

}  // namespace vantorel::regedit_cases
