#include "platform/posix/regfile/regfile.h"

#include <algorithm>

#include "platform/posix/regfile/regsyntax.h"
#include "support/textconv.h"
#include "support/texttools.h"

namespace vantorel {

using namespace reg;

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
  // Editors on both systems write the UTF-8 mark. regedit imports nothing
  // after it, but the mark leaves no doubt how the text is meant, so it is
  // read as UTF-8 and kept for the file's next save.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    file.Utf8Mark = true;
    bytes.remove_prefix(3);
  }
  if (file.Utf8Mark && bytes.empty()) {
    file.Form = TRegEncoding::Utf8;
    file.Eol = "\r\n";
    return file;
  }
  if (!file.Utf8Mark && bytes.substr(0, 2) == "\xFE\xFF")
    return fail(1, "big-endian UTF-16 text, which regedit does not read");

  std::vector<TLine> lines;
  if (!file.Utf8Mark && bytes.substr(0, 2) == "\xFF\xFE") {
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
    file.Form = file.Utf8Mark || IsUtf8(bytes) ? TRegEncoding::Utf8 : TRegEncoding::Ansi;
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
    file.Problems.push_back({line + 1, std::move(message), skipped});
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
        file.Problems.back().Message += "; the values under it are not read";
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
    const bool nameRead = ok;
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
      entry.NameRead = nameRead && state == KeyOpen;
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

// The lines of (key, name) that regedit skips, in the sections that count now.
std::vector<std::size_t> TRegFile::Damaged(const std::string& key, std::string_view name) const {
  std::vector<std::size_t> found;
  bool inKey = false;
  for (std::size_t i = 0; i < Entries.size(); ++i) {
    const TEntry& entry = Entries[i];
    if (entry.Kind == TEntry::Section) {
      inKey = SameAsciiText(entry.Key, key);
    } else if (entry.Kind == TEntry::Deletion) {
      if (SameOrUnder(key, entry.Key)) found.clear();
      inKey = false;
    } else if (entry.Kind == TEntry::BadKey) {
      inKey = false;
    } else if (entry.Kind == TEntry::Skipped && entry.NameRead && inKey &&
               SameAsciiText(entry.Name, name)) {
      found.push_back(i);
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

bool TRegFile::Change(std::string_view key, std::string_view name, const TRegValue& value,
                      bool replaceUnreadable) {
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
  // A line of this value that could not be read is replaced as well, or it
  // would be told again at every start.
  const auto damaged = replaceUnreadable ? Damaged(*normal, name) : std::vector<std::size_t>();
  if (!found.empty() || !damaged.empty()) {
    // One definition is left, where the first good one was, else where the
    // first damaged one was.
    const std::size_t keep = found.empty() ? damaged.front() : found.front();
    std::vector<std::size_t> gone = found;
    gone.insert(gone.end(), damaged.begin(), damaged.end());
    std::sort(gone.begin(), gone.end());
    std::size_t at = keep;
    for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
      if (*it == keep) continue;
      Entries.erase(Entries.begin() + static_cast<std::ptrdiff_t>(*it));
      if (*it < keep) --at;
    }
    Entries[at] = std::move(entry);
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

bool TRegFile::Set(std::string_view key, std::string_view name, const TRegValue& value,
                   bool replaceUnreadable) {
  TRegFile before = *this;
  if (!Change(key, name, value, replaceUnreadable)) return false;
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
  std::string out = Form == TRegEncoding::Utf16 ? "\xFF\xFE" : Utf8Mark ? "\xEF\xBB\xBF" : "";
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
