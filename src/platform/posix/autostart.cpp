#include "platform/posix/autostart.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/posix/fileops.h"
#include "platform/posix/regstore.h"
#include "support/textconv.h"
#include "support/texttools.h"

namespace vantorel {
namespace {

constexpr std::size_t MaxEntrySize = 1024 * 1024;

// The string level of a desktop file: backslash escapes for the characters a
// value line cannot hold.
std::string EscapeValue(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case ' ':
        out += i == 0 ? "\\s" : " ";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// One quoted argument of an Exec line, before the string level is applied.
std::string QuoteArgument(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    out += c;
    if (c == '%') out += '%';  // a lone % would start a field code
  }
  return out + '"';
}

bool SafeName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == name.npos &&
         name.find('\0') == name.npos;
}

// Blanks around, and the CR of a CRLF line end.
std::string_view TrimEntry(std::string_view s) {
  return TrimRight(TrimLeft(s), " \t\r");
}

// A desktop's own switch for a login entry: Hidden=true means the entry is to
// be treated as absent, and GNOME's enabled flag set to false turns it off.
bool SwitchedOff(std::string_view text) {
  bool inMain = false;
  for (std::size_t start = 0; start < text.size();) {
    auto end = text.find('\n', start);
    if (end == text.npos) end = text.size();
    std::string_view line = TrimEntry(text.substr(start, end - start));
    start = end + 1;
    if (!line.empty() && line.front() == '[') {
      inMain = line == "[Desktop Entry]";
      continue;
    }
    auto equals = line.find('=');
    if (!inMain || equals == line.npos) continue;
    auto key = TrimEntry(line.substr(0, equals));
    auto value = TrimEntry(line.substr(equals + 1));
    if (key == "Hidden" && value == "true") return true;
    if (key == "X-GNOME-Autostart-enabled" && value == "false") return true;
  }
  return false;
}

class TDesktopAutostart final : public IAutostart {
 public:
  explicit TDesktopAutostart(const std::string& configHome) {
    if (!configHome.empty() && configHome.front() == '/')
      Folder = configHome + (configHome.back() == '/' ? "" : "/") + "autostart";
  }

  bool KeyOpens() override { return !Folder.empty(); }

  bool Exists(const std::string& name) override {
    if (Folder.empty() || !SafeName(name)) return false;
    std::string text;
    switch (ReadWholeFile(EntryFile(name), MaxEntrySize, text)) {
      case TReadStatus::Ok:
        return !SwitchedOff(text);
      // There, though its switches cannot be read.
      case TReadStatus::TooLarge:
      case TReadStatus::Failed:
        return IsFile(EntryFile(name));
      default:
        return false;
    }
  }

  bool Remove(const std::string& name) override {
    Failure.clear();
    if (Folder.empty() || !SafeName(name)) return false;
    if (::unlink(EntryFile(name).c_str()) == 0) return true;
    Failure = CannotText("remove", EntryFile(name), errno);
    return false;
  }

  bool Write(const std::string& name, const std::string& executablePath) override {
    Failure.clear();
    // Desktop files are UTF-8 and an entry must name the program absolutely.
    if (Folder.empty() || !SafeName(name) || !IsUtf8(name) || executablePath.empty() ||
        executablePath.front() != '/' || executablePath.find('\0') != executablePath.npos ||
        !IsUtf8(executablePath))
      return false;
    std::string text = "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Name=" + EscapeValue(name) + "\n";
    text += "Comment=Shows the processor load in the notification area\n";
    text += "Exec=" + EscapeValue(QuoteArgument(executablePath) + " /autorun") + "\n";
    // Desktops skip the entry once the program is gone (removed by the package).
    text += "TryExec=" + EscapeValue(executablePath) + "\n";
    text += "Icon=vantorel\n";
    text += "Terminal=false\n";
    text += "X-GNOME-Autostart-enabled=true\n";
    return MakeFolders(Folder, 0700, &Failure) &&
           ReplaceFile(EntryFile(name), text, 0644, {}, &Failure);
  }

  std::string FailureReason() const override { return Failure; }
  std::string Caption() const override { return "Start at login"; }

 private:
  std::string EntryFile(const std::string& name) const { return Folder + "/" + name + ".desktop"; }

  static bool IsFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  }

  std::string Folder;
  std::string Failure;
};

}  // namespace

std::unique_ptr<IAutostart> CreateAutostart(const std::string& configHome) {
  return std::make_unique<TDesktopAutostart>(configHome);
}

std::unique_ptr<IAutostart> CreateAutostart() {
  return CreateAutostart(ConfigHome());
}

}  // namespace vantorel
