#pragma once
// The text formats of the desktop's association data: desktop entry files,
// the key-file lists (mimeapps.list, defaults.list, mimeinfo.cache) and the
// shared MIME database's globs2 and subclasses. Text in, values out; no
// file is touched here.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantorel {

// The value of a key in one group of a key-file list, read leniently: a
// stray line is skipped. nullopt when the group has no such key.
std::optional<std::string> ListValue(const std::string& text, const std::string& group,
                                     const std::string& key);
// The desktop ids of a ';'-separated list, blanks trimmed, empty ones left out.
std::vector<std::string> DesktopIds(const std::string& list);

struct TDesktopEntry {
  // The keys of the [Desktop Entry] group, string escapes undone; localized
  // keys keep their "[locale]" part.
  std::vector<std::pair<std::string, std::string>> Keys;

  std::optional<std::string> Value(const std::string& key) const;
  // A localized key by the locale rules: lang_COUNTRY@MODIFIER, then
  // lang_COUNTRY, lang@MODIFIER, lang, and last the key itself.
  std::string Localized(const std::string& key, const std::string& locale) const;
};

// A desktop entry file; nullopt when it is not one that can be used.
std::optional<TDesktopEntry> ParseDesktopEntry(const std::string& text);

struct TGlob {
  long Weight = 0;
  std::string Type;
  std::string Pattern;
  bool CaseSensitive = false;
};

// The lines "weight:type:glob[:flags]" of a globs2 file that can be read.
std::vector<TGlob> ParseGlobs2(const std::string& text);
// The "child parent" lines of a subclasses file, in their order.
std::vector<std::pair<std::string, std::string>> ParseSubclasses(const std::string& text);

}  // namespace vantorel
