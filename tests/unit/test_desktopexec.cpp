// Desktop Entry "Exec" lines: the program, its arguments as a vector, the
// address put in by the field codes, and the word splitting beneath.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "launch/desktopexec.h"
#include "path_fixture.h"

namespace vantorel {
namespace {

using testfixture::EnvOf;

// The ? and & are reserved characters that an Exec line may not hold unquoted. The address may,
// because it is put in after the line has been split and checked.
const std::string A = "http://example.com/page?x=1&y=2";

TEST(ExecLineTest, Table) {
  // Ends in codes of its own: if the address were expanded again, %u would put it in a second time
  // and %% would shrink to one percent sign.
  const std::string tricky = "https://x.test/a b;c$(touch owned)`id`\"q\"'s'\\z%u%%";
  // A doubled quote and backslashes, which a second splitting would eat.
  const std::string quotes = "http://x.test/?q=\"\"&p=a\\b\\\\c\\\" \"d\"";
  struct TCase {
    const char* Name;
    std::string Command;
    std::string Address;
    std::string Executable;
    std::vector<std::string> Arguments;
  };
  // A code alone in an unquoted word vanishes with its word when it gives nothing, while a quoted
  // one leaves an empty argument. Inside a word only the code goes, so x%dy becomes xy. The
  // address is put in once: in "/b %u %U %f --x" the later two codes are dropped, and with no
  // address code at all it is added at the end.
  const std::vector<TCase> cases = {
      {"url code", "/usr/bin/browser %u", A, "/usr/bin/browser", {A}},
      {"switch then list code",
       "/opt/b/browser --new-window %U",
       A,
       "/opt/b/browser",
       {"--new-window", A}},
      {"file code", "/opt/b/browser %F", A, "/opt/b/browser", {A}},
      {"quoted program with a space",
       "\"/opt/my browser/run\" %u --x",
       A,
       "/opt/my browser/run",
       {A, "--x"}},
      {"other codes removed", "/b %i %c --a %u %k %f", A, "/b", {"--a", A}},
      {"quoted dropped code leaves an empty argument", "/b \"%i\" %u", A, "/b", {"", A}},
      {"double percent is one percent", "/b --title=100%% %u", A, "/b", {"--title=100%", A}},
      {"double percent in the program", "/opt/50%%/b %u", A, "/opt/50%/b", {A}},
      {"no code: address appended", "/b --private", A, "/b", {"--private", A}},
      {"backslash before a percent in quotes is no code", "/b \"\\%u\" %u", A, "/b", {"\\%u", A}},
      {"reserved characters inside quotes",
       "/b \"a;b|c&d<e>f~g*h?i#j(k)l'm\" %u",
       A,
       "/b",
       {"a;b|c&d<e>f~g*h?i#j(k)l'm", A}},
      {"deprecated codes removed", "/b %d %D %n %N %v %m x%dy %u", A, "/b", {"xy", A}},
      {"a second address code is dropped", "/b %u %U %f --x", A, "/b", {A, "--x"}},
      {"program alone", "/b", A, "/b", {A}},
      {"code inside quotes", "/b \"--url=%u\"", A, "/b", {"--url=" + A}},
      {"escapes in quotes kept", "/b \"a\\\"b\\\\c\" %u", A, "/b", {"a\"b\\c", A}},
      {"shell characters stay one argument",
       "/b --new-window %u",
       tricky,
       "/b",
       {"--new-window", tricky}},
      {"shell characters appended", "/b", tricky, "/b", {tricky}},
      {"shell characters inside quotes", "/b \"--url=%u\"", tricky, "/b", {"--url=" + tricky}},
      {"quotes in the address", "/b %u", "http://x/?q=\"a b\"", "/b", {"http://x/?q=\"a b\""}},
      {"doubled quotes and backslashes in the address", "/b %u", quotes, "/b", {quotes}},
      {"doubled quotes and backslashes appended", "/b -x", quotes, "/b", {"-x", quotes}},
      {"no variables expanded from a shell", "/b \"\\$HOME\" %u", A, "/b", {"$HOME", A}},
      // ".exe" means nothing to these rules, wherever it stands.
      {"folder name holding .exe",
       "/opt/web.executor/bin/browser %u",
       A,
       "/opt/web.executor/bin/browser",
       {A}},
      {"program named .exe", "/x/rec.exe %u", "http://x/a b c", "/x/rec.exe", {"http://x/a b c"}},
      {"program named .exe, quoted, with switches",
       "\"/x/my rec.exe\" --new %U --last",
       quotes,
       "/x/my rec.exe",
       {"--new", quotes, "--last"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The environment is empty, so no PATH helps here. The programs are given with their full path
    // and still yield a command.
    auto command = BuildExecCommand(c.Command, c.Address, EnvOf({}));
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(command->Executable, c.Executable);
    EXPECT_EQ(command->Arguments, c.Arguments);
  }
}

// Lines the format calls invalid are refused whole, whatever their program.
TEST(ExecLineTest, InvalidLinesAreRefused) {
  // The lines break different rules: quotes left open, reserved characters outside quotes, a
  // percent sign without a known code after it, and a program word that holds a field code or an
  // equals sign. The last line is sound up to its final, unclosed quote, so the whole line has to
  // be checked.
  const std::vector<std::string> invalid = {
      "\"/b %u",       "/b \"%u",     "/b a\"b",   "/b 'a b'",     "/b a\\ b",
      "/b >x %u",      "/b <x %u",    "/b ~/x %u", "/b a|b %u",    "/b a&b %u",
      "/b a;b %u",     "/b $HOME %u", "/b * %u",   "/b ? %u",      "/b #x %u",
      "/b (x) %u",     "/b `id` %u",  "/b 50% %u", "/b x%",        "/b %\"x\" %u",
      "/b %x",         "/b %z %u",    "/b %1",     "/b \"%q\" %u", "/b \"50% off\" %u",
      "/opt/a=b/b %u", "/b%u x",      "%u",        "/b%",          "/b %u \"",
  };
  for (const auto& line : invalid) {
    SCOPED_TRACE(line);
    // An invalid line raises an exception instead of giving an empty result, so a caller can tell
    // it from a command that could not be built.
    EXPECT_THROW(BuildExecCommand(line, A, EnvOf({})), EExecLineError);
  }
  // Reported even when the program is installed nowhere.
  EXPECT_THROW(BuildExecCommand("nowhere-browser ;x %u", A, EnvOf({{"PATH", "/nonexistent"}})),
               EExecLineError);
  // The program's own word only.
  EXPECT_THROW(ExecProgram("/b;x", EnvOf({})), EExecLineError);
  EXPECT_NO_THROW(ExecProgram("/b ;x", EnvOf({})));
}

TEST(ExecLineTest, FieldCodesFromTheDesktopFile) {
  // By position: the name for %c, the icon for %i, the file's location for %k, the working folder
  // and the words of a terminal, here none.
  const TDesktopEntryFacts facts{
      "Web Browser", "web-browser", "/usr/share/applications/b.desktop", "/srv/work", {}};
  const TDesktopEntryFacts none{};
  // The name itself looks like field codes. It must arrive as the single argument "%u %i", which
  // shows that inserted text is not searched for codes again.
  const TDesktopEntryFacts codes{"%u %i", "", "", "", {}};
  struct TCase {
    const char* Name;
    std::string Command;
    // A reference, so the facts above must live as long as the table.
    const TDesktopEntryFacts& Facts;
    std::vector<std::string> Arguments;
  };
  // %i alone gives two arguments, --icon and the icon's name, but inside a word it gives the name
  // only, since a word can't become two.
  const std::vector<TCase> cases = {
      {"icon as two arguments", "/b %i %u", facts, {"--icon", "web-browser", A}},
      {"no icon, no arguments", "/b %i %u", none, {A}},
      {"icon inside a word", "/b --i=%i %u", facts, {"--i=web-browser", A}},
      {"name", "/b --class %c %u", facts, {"--class", "Web Browser", A}},
      {"name inside quotes", "/b \"%c: %u\"", facts, {"Web Browser: " + A}},
      {"no name, no argument", "/b %c %u", none, {A}},
      {"location", "/b -k %k %u", facts, {"-k", "/usr/share/applications/b.desktop", A}},
      {"no location, no argument", "/b %k %u", none, {A}},
      {"empty quoted name stays an argument", "/b \"%c\" %u", none, {"", A}},
      {"codes expanded once", "/b %c %u", codes, {"%u %i", A}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto command = BuildExecCommand(c.Command, A, c.Facts, EnvOf({}));
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(command->Arguments, c.Arguments);
    EXPECT_EQ(command->WorkingFolder, c.Facts.WorkingFolder);
  }
}

// A program that runs in a terminal is the terminal's argument, never a
// line for a shell: the words stay as they are, the address one of them.
TEST(ExecLineTest, TerminalTakesTheProgramAndItsWords) {
  // Ends in " -e x", which would look like a switch for the terminal if the address were ever
  // split into words.
  const std::string tricky = "http://x.test/a b;c$(id)`id`\"q\"'s' -e x";
  TDesktopEntryFacts facts;
  facts.Terminal = {"/usr/bin/x-terminal-emulator", "-e"};
  facts.WorkingFolder = "/srv/work";
  struct TCase {
    const char* Name;
    std::string Command;
    std::vector<std::string> Arguments;
  };
  // The first word of Terminal becomes the executable. Its other words open the argument list,
  // followed by the program and then the program's own arguments. "/my b" loses its quotes but
  // stays one argument.
  const std::vector<TCase> cases = {
      {"address code", "/b --new %u", {"-e", "/b", "--new", tricky}},
      {"no address code", "/b", {"-e", "/b", tricky}},
      {"quoted words", "\"/my b\" \"a b\" %u", {"-e", "/my b", "a b", tricky}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto command = BuildExecCommand(c.Command, tricky, facts, EnvOf({}));
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(command->Executable, "/usr/bin/x-terminal-emulator");
    EXPECT_EQ(command->Arguments, c.Arguments);
    EXPECT_EQ(command->WorkingFolder, "/srv/work");
  }
}

TEST(ExecLineTest, AddressStaysWhole) {
  // Includes the empty text, which must still arrive as an argument: "/b %u" gives one empty
  // string, not an empty list.
  const std::vector<std::string> texts = {"",     "plain", "a b",     "\"",   "\\",  "$(x)",
                                          "`id`", "a\\\"", "100% %u", "\n\t", "é ü", "\"\"\\\\"};
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    struct TForm {
      std::string Command;
      std::vector<std::string> Arguments;
    };
    // Built anew for each text, because the expected arguments contain it. The four forms cover
    // the address as a word of its own, between other words, inside quotes and appended. In the
    // third, %f adds nothing because %u has already placed the address.
    const std::vector<TForm> forms = {
        {"/b %u", {text}},
        {"/b x %U y", {"x", text, "y"}},
        {"/b \"--u=%u\" %f", {"--u=" + text}},
        {"/b x", {"x", text}},
    };
    for (const auto& form : forms) {
      auto command = BuildExecCommand(form.Command, text, EnvOf({}));
      ASSERT_TRUE(command.has_value()) << form.Command;
      EXPECT_EQ(command->Arguments, form.Arguments) << form.Command;
    }
  }
}

TEST(ExecWordsTest, SplitTable) {
  struct TCase {
    std::string Text;
    // No value means that the text is refused, while an empty list is the valid result for an
    // empty text.
    std::optional<std::vector<std::string>> Words;
  };
  // Quotes may begin in the middle of a word: a"b c"d is the one word "ab cd". Inside them a
  // backslash escapes only the quote, backtick, dollar sign and backslash. In the last case it
  // escapes the closing quote, so the word never ends and the text is refused.
  const std::vector<TCase> cases = {
      {"a b\tc", std::vector<std::string>{"a", "b", "c"}},
      {"  \"a b\"  c ", std::vector<std::string>{"a b", "c"}},
      {"\"\" x", std::vector<std::string>{"", "x"}},
      {"a\"b c\"d", std::vector<std::string>{"ab cd"}},
      {"\"\\\"\\`\\$\\\\\"", std::vector<std::string>{"\"`$\\"}},
      {"\"\\n\"", std::vector<std::string>{"\\n"}},  // not an escape inside quotes
      {"a\\ b", std::nullopt},                       // reserved characters must be quoted
      {"'a b'", std::nullopt},
      {"\"'a b'\"", std::vector<std::string>{"'a b'"}},
      {"%u %% 50%", std::vector<std::string>{"%u", "%%", "50%"}},  // percent signs as written
      {"", std::vector<std::string>{}},
      {"\"open", std::nullopt},
      {"a \"b\\\"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(SplitExecArguments(c.Text), c.Words);
  }
}

}  // namespace
}  // namespace vantorel
