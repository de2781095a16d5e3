#include "about/desktopexec.h"

#include <cstddef>

namespace vantorel {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsQuotedEscape(char c) {
  return c == '"' || c == '`' || c == '$' || c == '\\';
}

bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsAddressFieldCode(char c) {
  return c == 'u' || c == 'U' || c == 'f' || c == 'F';
}

// What a percent sign means in the word being read.
enum class TPercent {
  Plain,    // an ordinary character
  Program,  // "%%" is one percent sign; field codes have no place here
  Codes,    // "%%" is one percent sign and "%<letter>" a field code
};

struct TWord {
  std::string Text;
  // A word made only of dropped field codes is no argument at all; quotes,
  // any other character or the address make it one, even when empty.
  bool Kept = false;
};

// Field codes are recognised in the raw text, before quotes are removed, so
// a percent sign before a quote or after a backslash is never one.
class TExecReader {
 public:
  TExecReader(const std::string& text, const std::string* address = nullptr)
      : Text(text), Address(address) {}

  // The word that starts at or after the current position; nullopt when only
  // blanks remain or a quote is left open (then Malformed is set).
  std::optional<TWord> Next(TPercent percent) {
    const std::size_t n = Text.size();
    while (Pos < n && IsBlank(Text[Pos])) ++Pos;
    if (Pos >= n) return std::nullopt;
    TWord word;
    bool quoted = false;
    for (; Pos < n; ++Pos) {
      const char c = Text[Pos];
      if (!quoted && IsBlank(c)) break;
      if (c == '"') {
        quoted = !quoted;
        word.Kept = true;
      } else if (c == '\\' && Pos + 1 < n && (!quoted || IsQuotedEscape(Text[Pos + 1]))) {
        // Unquoted backslashes are not allowed by the format; taking the next
        // character literally is what common launchers do with them.
        Add(word, Text[++Pos]);
      } else if (c == '\\' && Pos + 1 < n) {
        // Not an escape inside quotes: both characters stay, and the second
        // is no start of a field code.
        Add(word, c);
        Add(word, Text[++Pos]);
      } else if (c == '%' && percent != TPercent::Plain && Pos + 1 < n && Text[Pos + 1] == '%') {
        Add(word, '%');
        ++Pos;
      } else if (c == '%' && percent == TPercent::Codes && Pos + 1 < n &&
                 IsAsciiLetter(Text[Pos + 1])) {
        const char code = Text[++Pos];
        if (!Placed && IsAddressFieldCode(code) && Address) {
          word.Text += *Address;
          word.Kept = true;
          Placed = true;
        }
      } else {
        Add(word, c);
      }
    }
    if (quoted) {
      Malformed = true;
      return std::nullopt;
    }
    return word;
  }

  bool Malformed = false;
  bool Placed = false;  // the address has found its field code

 private:
  static void Add(TWord& word, char c) {
    word.Text += c;
    word.Kept = true;
  }

  const std::string& Text;
  const std::string* Address;
  std::size_t Pos = 0;
};

}  // namespace

std::optional<TExecCommand> BuildExecCommand(const std::string& execLine,
                                             const std::string& address, const TEnvLookup& env) {
  TExecReader reader(execLine, &address);
  auto program = reader.Next(TPercent::Program);
  if (!program || program->Text.empty()) return std::nullopt;
  TExecCommand command;
  while (auto word = reader.Next(TPercent::Codes))
    if (word->Kept) command.Arguments.push_back(std::move(word->Text));
  if (reader.Malformed) return std::nullopt;
  if (!reader.Placed) command.Arguments.push_back(address);

  // A full path, or a bare name looked up in PATH; anything else would name
  // a file relative to whatever folder we were started from.
  command.Executable = program->Text;
  if (command.Executable.find('/') == std::string::npos)
    command.Executable = FindInSystemFolders(command.Executable, env);
  else if (command.Executable[0] != '/')
    return std::nullopt;
  if (command.Executable.empty()) return std::nullopt;
  return command;
}

std::optional<std::vector<std::string>> SplitExecArguments(const std::string& text) {
  TExecReader reader(text);
  std::vector<std::string> words;
  while (auto word = reader.Next(TPercent::Plain)) words.push_back(std::move(word->Text));
  if (reader.Malformed) return std::nullopt;
  return words;
}

}  // namespace vantorel
