#include "launch/desktopexec.h"

#include <cstddef>
#include <filesystem>
#include <iterator>

#include "platform/base/folders.h"

namespace vantorel {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsQuotedEscape(char c) {
  return c == '"' || c == '`' || c == '$' || c == '\\';
}

// Characters that only a quoted argument may hold: unquoted, a shell would
// read them, and a line that needs one to mean itself is not well formed.
bool IsReserved(char c) {
  switch (c) {
    case '\'':
    case '\\':
    case '>':
    case '<':
    case '~':
    case '|':
    case '&':
    case ';':
    case '$':
    case '*':
    case '?':
    case '#':
    case '(':
    case ')':
    case '`':
      return true;
    default:
      return false;
  }
}

bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsAddressFieldCode(char c) {
  return c == 'u' || c == 'U' || c == 'f' || c == 'F';
}

bool IsDeprecatedFieldCode(char c) {
  return c == 'd' || c == 'D' || c == 'n' || c == 'N' || c == 'v' || c == 'm';
}

// What a percent sign means in the word being read.
enum class TPercent {
  Plain,    // an ordinary character
  Program,  // "%%" is one percent sign; field codes have no place here
  Codes,    // "%%" is one percent sign and "%<letter>" a field code
};

struct TWord {
  std::string Text;
  // A word made only of field codes that expand to nothing is no argument
  // at all; quotes, any other character or the address make it one, even
  // when empty.
  bool Kept = false;
  // The word is "%i" alone: "--icon" and the icon, or nothing.
  bool IconPair = false;
};

// Field codes are recognised in the raw text, before quotes are removed, so
// a percent sign escaped by a backslash inside quotes is never one.
class TExecReader {
 public:
  TExecReader(const std::string& text, const std::string* address = nullptr,
              const TDesktopEntryFacts* facts = nullptr)
      : Text(text), Address(address), Facts(facts) {}

  // The word that starts at or after the current position; nullopt when only
  // blanks remain. Throws EExecLineError where the line breaks the rules.
  std::optional<TWord> Next(TPercent percent) {
    const std::size_t n = Text.size();
    while (Pos < n && IsBlank(Text[Pos])) ++Pos;
    if (Pos >= n) return std::nullopt;
    TWord word;
    if (percent == TPercent::Codes && Text.compare(Pos, 2, "%i") == 0 &&
        (Pos + 2 == n || IsBlank(Text[Pos + 2]))) {
      Pos += 2;
      word.IconPair = true;
      return word;
    }
    bool quoted = false;
    for (; Pos < n; ++Pos) {
      const char c = Text[Pos];
      if (!quoted && IsBlank(c)) break;
      if (c == '"') {
        quoted = !quoted;
        word.Kept = true;
      } else if (quoted && c == '\\' && Pos + 1 < n && IsQuotedEscape(Text[Pos + 1])) {
        Add(word, Text[++Pos]);
      } else if (quoted && c == '\\' && Pos + 1 < n) {
        // Not an escape: both characters stay, and the second is no start
        // of a field code.
        Add(word, c);
        Add(word, Text[++Pos]);
      } else if (!quoted && IsReserved(c)) {
        throw EExecLineError(std::string("the character '") + c + "' must be quoted");
      } else if (c == '%' && percent != TPercent::Plain) {
        Percent(word, percent);
      } else {
        Add(word, c);
      }
    }
    if (quoted) throw EExecLineError("a quote is left open");
    return word;
  }

  bool Placed = false;  // the address has found its field code

 private:
  static void Add(TWord& word, char c) {
    word.Text += c;
    word.Kept = true;
  }
  static void Append(TWord& word, const std::string& text) {
    word.Text += text;
    if (!text.empty()) word.Kept = true;
  }

  // Pos is on a percent sign; leaves it on the last character it used.
  void Percent(TWord& word, TPercent percent) {
    if (Pos + 1 >= Text.size())
      throw EExecLineError("a percent sign ends the line; \"%%\" is a literal one");
    const char code = Text[++Pos];
    if (code == '%') {
      Add(word, '%');
      return;
    }
    if (!IsAsciiLetter(code))
      throw EExecLineError(std::string("a percent sign stands before '") + code +
                           "'; \"%%\" is a literal one");
    if (percent == TPercent::Program)
      throw EExecLineError(std::string("the field code %") + code + " stands in the program");
    const TDesktopEntryFacts none;
    const TDesktopEntryFacts& facts = Facts ? *Facts : none;
    if (IsAddressFieldCode(code)) {
      if (!Placed && Address) {
        word.Text += *Address;
        word.Kept = true;
        Placed = true;
      }
    } else if (code == 'i') {
      Append(word, facts.Icon);
    } else if (code == 'c') {
      Append(word, facts.Name);
    } else if (code == 'k') {
      Append(word, facts.Location);
    } else if (!IsDeprecatedFieldCode(code)) {
      throw EExecLineError(std::string("%") + code + " is no field code");
    }
  }

  const std::string& Text;
  const std::string* Address;
  const TDesktopEntryFacts* Facts;
  std::size_t Pos = 0;
};

// A file that someone may execute; whether we may is the kernel's to say
// when it is started.
bool IsExecutableFile(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (error || !fs::is_regular_file(status)) return false;
  const auto any = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  return (status.permissions() & any) != fs::perms::none;
}

}  // namespace

std::string FindExecutable(const std::string& name, const TEnvLookup& env) {
  // A full path, or a bare name looked up in PATH; anything else would name
  // a file relative to whatever folder we were started from. A file that no
  // one may execute is no program: the search goes on, as a shell's would.
  if (name.find('/') != std::string::npos) return name[0] == '/' ? name : std::string();
  return FindInSystemFolders(name, env, IsExecutableFile);
}

std::optional<TExecCommand> BuildExecCommand(const std::string& execLine,
                                             const std::string& address,
                                             const TDesktopEntryFacts& facts,
                                             const TEnvLookup& env) {
  TExecReader reader(execLine, &address, &facts);
  auto program = reader.Next(TPercent::Program);
  if (!program) return std::nullopt;
  if (program->Text.find('=') != std::string::npos)
    throw EExecLineError("the program's name holds '='");
  TExecCommand command;
  while (auto word = reader.Next(TPercent::Codes)) {
    if (word->IconPair) {
      if (!facts.Icon.empty()) {
        command.Arguments.push_back("--icon");
        command.Arguments.push_back(facts.Icon);
      }
    } else if (word->Kept) {
      command.Arguments.push_back(std::move(word->Text));
    }
  }
  if (!reader.Placed) command.Arguments.push_back(address);
  if (program->Text.empty()) return std::nullopt;
  command.Executable = FindExecutable(program->Text, env);
  if (command.Executable.empty()) return std::nullopt;
  command.WorkingFolder = facts.WorkingFolder;
  if (!facts.Terminal.empty()) {
    // The program's full path: the one found here is the one that runs,
    // whatever PATH the terminal's own start-up makes, and it can never be
    // read as one of the terminal's options.
    std::vector<std::string> words(facts.Terminal.begin() + 1, facts.Terminal.end());
    words.push_back(std::move(command.Executable));
    words.insert(words.end(), std::make_move_iterator(command.Arguments.begin()),
                 std::make_move_iterator(command.Arguments.end()));
    command.Executable = facts.Terminal.front();
    command.Arguments = std::move(words);
  }
  return command;
}

std::vector<std::string> FindTerminal(const TEnvLookup& env) {
  static const char* const Known[][2] = {
      {"x-terminal-emulator", "-e"},
      {"gnome-terminal", "--"},
      {"mate-terminal", "-x"},
      {"xfce4-terminal", "-x"},
      {"konsole", "-e"},
      {"nxterm", "-e"},
      {"color-xterm", "-e"},
      {"rxvt", "-e"},
      {"dtterm", "-e"},
      {"xterm", "-e"},
  };
  for (const auto& [name, option] : Known) {
    const std::string found = FindExecutable(name, env);
    if (!found.empty()) return {found, option};
  }
  return {};
}

std::optional<TExecCommand> BuildExecCommand(const std::string& execLine,
                                             const std::string& address, const TEnvLookup& env) {
  return BuildExecCommand(execLine, address, TDesktopEntryFacts{}, env);
}

std::optional<std::string> ExecProgram(const std::string& execLine, const TEnvLookup& env) {
  TExecReader reader(execLine);
  auto program = reader.Next(TPercent::Program);
  if (!program || program->Text.empty()) return std::nullopt;
  const std::string found = FindExecutable(program->Text, env);
  if (found.empty() || !IsExecutableFile(NativePath(found))) return std::nullopt;
  return found;
}

std::optional<std::vector<std::string>> SplitExecArguments(const std::string& text) {
  TExecReader reader(text);
  std::vector<std::string> words;
  try {
    while (auto word = reader.Next(TPercent::Plain)) words.push_back(std::move(word->Text));
  } catch (const EExecLineError&) {
    return std::nullopt;
  }
  return words;
}

}  // namespace vantorel
