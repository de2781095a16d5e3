#include "platform/posix/xdgassoc.h"

#include "support/texttools.h"

namespace vantorel {
namespace {

using TValues = std::vector<std::pair<std::string, std::string>>;

const std::vector<std::string> FileExtsPath = {"software",       "microsoft", "windows",
                                               "currentversion", "explorer",  "fileexts"};

// Only the segment is lowered, so the word must be given in lower case.
bool SameWord(const std::string& segment, const char* word) {
  return AsciiLower(segment) == word;
}

class TXdgKey final : public IRegistryKey {
 public:
  explicit TXdgKey(TValues values) : Values(std::move(values)) {}
  std::optional<TRegValue> QueryValue(const std::string& name) override {
    // The data is the bytes of the text alone, with no NUL at the end.
    for (const auto& [key, text] : Values)
      if (SameAsciiText(key, name))
        return TRegValue{TRegDataType::String, {text.begin(), text.end()}};
    return std::nullopt;
  }
  bool SetValue(const std::string&, const TRegValue&) override { return false; }
  bool DeleteValue(const std::string&) override { return false; }

 private:
  TValues Values;
};

}  // namespace

std::unique_ptr<IAssociationView> CreateAssociationView() {
  return std::make_unique<TXdgAssociations>(XdgPathsFromEnvironment());
}

TXdgAssociations::TXdgAssociations(TXdgPaths paths, TEnvLookup env)
    : Mime(std::move(paths), std::move(env)) {}

TCommandSyntax TXdgAssociations::CommandSyntax() const {
  return TCommandSyntax::DesktopExec;
}

std::optional<TValues> TXdgAssociations::KeyValues(TRootKey root, const std::string& path) const {
  std::string trimmed = path;
  while (!trimmed.empty() && trimmed[0] == '\\') trimmed.erase(0, 1);
  while (!trimmed.empty() && trimmed.back() == '\\') trimmed.pop_back();
  if (trimmed.empty()) return std::nullopt;
  const auto segments = Split(trimmed, '\\');
  for (const auto& segment : segments)
    if (segment.empty()) return std::nullopt;

  if (root == TRootKey::CurrentUser) {
    if (segments.size() != FileExtsPath.size() + 1) return std::nullopt;
    for (std::size_t i = 0; i < FileExtsPath.size(); ++i)
      if (!SameWord(segments[i], FileExtsPath[i].c_str())) return std::nullopt;
    const std::string id = Mime.UserDefault(Mime.MimeTypeOf(segments.back()));
    if (id.empty()) return std::nullopt;
    return TValues{{"ProgID", id}};
  }

  const std::string& name = segments[0];
  if (name[0] == '.') {
    if (segments.size() != 1) return std::nullopt;
    const std::string id = Mime.SystemDefault(Mime.MimeTypeOf(name));
    if (id.empty()) return std::nullopt;
    return TValues{{"", id}};
  }
  if (segments.size() > 4) return std::nullopt;
  if (segments.size() >= 2 && !SameWord(segments[1], "shell")) return std::nullopt;
  if (segments.size() >= 3 && !SameWord(segments[2], "open")) return std::nullopt;
  if (segments.size() >= 4 && !SameWord(segments[3], "command")) return std::nullopt;
  auto app = Mime.Application(name);
  if (!app) return std::nullopt;
  if (segments.size() <= 3) return TValues{};
  // Beside the Exec line, what its other field codes and the Path key need.
  TValues values{{"", app->Exec},
                 {"Name", app->Facts.Name},
                 {"Icon", app->Facts.Icon},
                 {"Location", app->Facts.Location},
                 {"Path", app->Facts.WorkingFolder}};
  if (app->Facts.Terminal.size() == 2) {
    values.emplace_back("Terminal", app->Facts.Terminal[0]);
    values.emplace_back("TerminalOption", app->Facts.Terminal[1]);
  }
  return values;
}

bool TXdgAssociations::KeyExists(TRootKey root, const std::string& path) {
  return KeyValues(root, path).has_value();
}

std::unique_ptr<IRegistryKey> TXdgAssociations::OpenKey(TRootKey root, const std::string& path,
                                                        bool create, bool readOnly) {
  // Refused before any lookup, even for a key that exists.
  if (create || !readOnly) return nullptr;
  auto values = KeyValues(root, path);
  if (!values) return nullptr;
  return std::make_unique<TXdgKey>(std::move(*values));
}

}  // namespace vantorel
