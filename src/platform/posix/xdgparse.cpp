// The text formats of the desktop's association data, read from strings so
// that each can be tried on any bytes.
#include "platform/posix/xdgparse.h"

#include <algorithm>
#include <cstdlib>

#include "support/texttools.h"

namespace vantorel {
namespace {

// Key files may have CRLF line ends.
std::string TrimLine(std::string_view text) {
  return std::string(Trim(text, " \t\r"));
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines = Split(text, '\n');
  for (auto& line : lines)
    if (!line.empty() && line.back() == '\r') line.pop_back();
  return lines;
}

// The string escapes of desktop files; others stay for the Exec quoting rules.
std::string UnescapeValue(const std::string& value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 >= value.size()) {
      out += value[i];
      continue;
    }
    switch (value[i + 1]) {
      case 's':
        out += ' ';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        out += value[i];
        out += value[i + 1];
        break;
    }
    ++i;
  }
  return out;
}

bool IsKeyChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

}  // namespace

// The entries of one group of a key file (mimeapps.list, mimeinfo.cache).
// These lists are read leniently: a stray line is skipped.
std::optional<std::string> ListValue(const std::string& text, const std::string& group,
                                     const std::string& key) {
  bool inGroup = false;
  for (const auto& raw : Lines(text)) {
    const std::string line = TrimLine(raw);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      inGroup = line == "[" + group + "]";
      continue;
    }
    if (!inGroup) continue;
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos && TrimLine(line.substr(0, eq)) == key)
      return TrimLine(line.substr(eq + 1));
  }
  return std::nullopt;
}

std::vector<std::string> DesktopIds(const std::string& list) {
  std::vector<std::string> ids;
  for (const auto& part : Split(list, ';')) {
    std::string id = TrimLine(part);
    if (!id.empty()) ids.push_back(id);
  }
  return ids;
}

std::optional<std::string> TDesktopEntry::Value(const std::string& key) const {
  for (const auto& [name, value] : Keys)
    if (name == key) return value;
  return std::nullopt;
}

std::string TDesktopEntry::Localized(const std::string& key, const std::string& locale) const {
  std::string lang = locale, country, modifier;
  if (const auto at = lang.find('@'); at != std::string::npos) {
    modifier = lang.substr(at);
    lang.erase(at);
  }
  if (const auto dot = lang.find('.'); dot != std::string::npos) lang.erase(dot);
  if (const auto bar = lang.find('_'); bar != std::string::npos) {
    country = lang.substr(bar);
    lang.erase(bar);
  }
  std::vector<std::string> tries;
  if (!lang.empty() && lang != "C" && lang != "POSIX") {
    if (!country.empty() && !modifier.empty()) tries.push_back(lang + country + modifier);
    if (!country.empty()) tries.push_back(lang + country);
    if (!modifier.empty()) tries.push_back(lang + modifier);
    tries.push_back(lang);
  }
  for (const auto& name : tries)
    if (auto value = Value(key + "[" + name + "]")) return *value;
  return Value(key).value_or("");
}

// Desktop files are read strictly: a line that is neither a comment, a group
// nor a key makes the whole file unusable, as does a first group other than
// [Desktop Entry]. A key whose name has characters the rules do not allow is
// passed over.
std::optional<TDesktopEntry> ParseDesktopEntry(const std::string& text) {
  TDesktopEntry entry;
  bool sawGroup = false, inMain = false;
  for (const auto& raw : Lines(text)) {
    const std::string line = TrimLine(raw);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      if (line.back() != ']') return std::nullopt;
      const std::string group = line.substr(1, line.size() - 2);
      if (!sawGroup && group != "Desktop Entry") return std::nullopt;
      if (sawGroup && group == "Desktop Entry") return std::nullopt;
      sawGroup = true;
      inMain = group == "Desktop Entry";
      continue;
    }
    if (!sawGroup) return std::nullopt;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) return std::nullopt;
    const std::string key = TrimLine(line.substr(0, eq));
    const std::size_t nameEnd = std::min(key.find('['), key.size());
    if (nameEnd == 0) return std::nullopt;
    if (nameEnd < key.size() && key.back() != ']') return std::nullopt;
    // Vendors' files hold names such as "X-Vendor_Flag": the rules restrict
    // the characters of a key, not what becomes of the file, so only the key
    // goes.
    if (!std::all_of(key.begin(), key.begin() + static_cast<std::ptrdiff_t>(nameEnd), IsKeyChar))
      continue;
    if (!inMain) continue;
    // Of two equal keys the later counts.
    std::string value = UnescapeValue(TrimLine(line.substr(eq + 1)));
    const auto same = std::find_if(entry.Keys.begin(), entry.Keys.end(),
                                   [&](const auto& pair) { return pair.first == key; });
    if (same != entry.Keys.end())
      same->second = std::move(value);
    else
      entry.Keys.emplace_back(key, std::move(value));
  }
  if (!sawGroup) return std::nullopt;
  return entry;
}

std::vector<TGlob> ParseGlobs2(const std::string& text) {
  std::vector<TGlob> globs;
  for (const auto& line : Lines(text)) {
    if (line.empty() || line[0] == '#') continue;
    const auto fields = Split(line, ':');
    if (fields.size() < 3) continue;
    char* end = nullptr;
    const long weight = std::strtol(fields[0].c_str(), &end, 10);
    if (end == fields[0].c_str() || *end) continue;
    const bool caseSensitive = fields.size() > 3 && fields[3].find("cs") != std::string::npos;
    globs.push_back({weight, fields[1], fields[2], caseSensitive});
  }
  return globs;
}

std::vector<std::pair<std::string, std::string>> ParseSubclasses(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> links;
  for (const auto& raw : Lines(text)) {
    const std::string line = TrimLine(raw);
    if (line.empty() || line[0] == '#') continue;
    const std::size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    const std::string parent = TrimLine(line.substr(space + 1));
    if (!parent.empty()) links.emplace_back(line.substr(0, space), parent);
  }
  return links;
}

}  // namespace vantorel
