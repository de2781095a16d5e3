// Splitting of registered command lines, Windows and Desktop Entry forms, and
// the helpers they use: environment expansion, the PATH search and the Exec
// word splitter.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "about/desktopexec.h"
#include "about/extensioninfo.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// The returned function owns the map, so it stays valid after the argument is gone, as when
// EnvOf({}) is written directly in a call.
TEnvLookup EnvOf(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const std::string& name) -> std::optional<std::string> {
    auto it = vars.find(name);
    // An unknown name gives nullopt, a known one its value even if that is empty. ExpandEnvVars
    // needs the difference: %UNKNOWN% stays in the text, %EMPTY% vanishes.
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

// A PATH of real folders in a temp tree, some holding programs.
class TPathFixture {
 public:
  // Has to be constructed while a test is running, since current_test_info returns null otherwise.
  // The test name in the path keeps the trees of different tests apart.
  TPathFixture() {
    Root = fs::temp_directory_path() /
           ("vantorel-split-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears a tree left behind by a run that did not reach the destructor.
    fs::remove_all(Root);
    fs::create_directories(Root / "first");
    fs::create_directories(Root / "second");
    fs::create_directories(Root / "first" / "folderbrowser");  // a folder, not a program
    Touch(Root / "second" / "folderbrowser");
    Touch(Root / "second" / "fakebrowser");
    Touch(Root / "first" / "twice");
    Touch(Root / "second" / "twice");
    Touch(Root / "second" / "winbrowser.exe");
  }
  // Runs also when an ASSERT leaves the test early.
  ~TPathFixture() { fs::remove_all(Root); }
  // The first folder is listed with a trailing slash, yet the expected results have a single
  // separator before the file name.
  std::string Path() const {
    // Empty and relative entries are skipped, whatever they hold.
    return ":relative:" + (Root / "first").string() + "/::" + (Root / "second").string();
  }
  // The temporary stream is closed at the end of the statement, so the file is complete on return.
  // No execute permission is set, and the search has to find the file all the same.
  static void Touch(const fs::path& file) { std::ofstream(file) << "#!/bin/sh\n"; }
  fs::path Root;
};

// Holds no blank, so the tables can use it with and without quotes.
const std::string P = "C:\\Programs\\Browser\\browser.exe";
const std::string A = "http://example.com/page?x=1&y=2";

// Parameters is one text because the Windows form is not divided into words; TExecCase has a
// vector instead.
struct TSplitCase {
  const char* Name;
  std::string Command;
  std::string Executable;
  std::string Parameters;
};

TEST(SplitCommandLineTest, WindowsCommandTable) {
  // A lone address is passed without quotes, but behind other parameters such as -nohome it is
  // appended in quotes. An unquoted marker reaches up to the next quote, so in %1 "x" the blank
  // goes with it and the address touches "x".
  const std::vector<TSplitCase> cases = {
      {"quoted program, -url, quoted marker", "\"" + P + "\" -url \"%1\"", P, "-url \"" + A + "\""},
      {"plain marker", P + " %1", P, A},
      {"marker between switches", P + " -url %1 -new", P, "-url " + A + " -new"},
      {"second marker removed with its quotes", "\"" + P + "\" \"%1\" \"%2\"", P, "\"" + A + "\""},
      {"no marker: address appended quoted", "\"" + P + "\" -nohome", P, "-nohome \"" + A + "\""},
      {"quoted program alone", "\"" + P + "\"", P, A},
      {"program alone", P, P, A},
      {"capitals", "\"C:\\PROGRAMS\\BROWSER\\BROWSER.EXE\" \"%1\"",
       "C:\\PROGRAMS\\BROWSER\\BROWSER.EXE", "\"" + A + "\""},
      {"marker runs to the next quote", "\"" + P + "\" %1 \"x\"", P, A + "\"x\""},
      {"first .exe followed by a dot", "C:\\Tools.exe.d\\browser.exe %1", "", ""},
      {"blanks around", "  " + P + "   %1   ", P, A},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string executable = "stale", parameters = "stale";
    // True is expected even on the row that yields no executable, so the return value alone does
    // not tell whether there is a program to start.
    EXPECT_TRUE(SplitCommandLine(c.Command, A, executable, parameters, EnvOf({})));
    EXPECT_EQ(executable, c.Executable);
    EXPECT_EQ(parameters, c.Parameters);
  }
}

TEST(SplitCommandLineTest, WindowsAddressQuotingAndMarkers) {
  struct TCase {
    const char* Name;
    std::string Command, Address, Parameters;
  };
  const std::vector<TCase> cases = {
      {"quotes doubled when appended", "\"" + P + "\" -nohome", "http://x/?q=\"a b\"",
       "-nohome \"http://x/?q=\"\"a b\"\"\""},
      // The address is put in whole; its own '|' and '%' are no markers.
      {"bar and percent inside the address", "\"" + P + "\" \"%1\" \"%2\"", "http://x/a|b%20c",
       "\"http://x/a|b%20c\""},
      {"bar in the address before later switches", P + " %1 -x %2", "http://x/%1|2",
       "http://x/%1|2 -x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string executable, parameters;
    SplitCommandLine(c.Command, c.Address, executable, parameters, EnvOf({}));
    EXPECT_EQ(executable, P);
    EXPECT_EQ(parameters, c.Parameters);
  }
}

TEST(SplitCommandLineTest, EnvironmentExpandedBeforeSplitting) {
  std::string executable, parameters;
  // Expansion turns %APPS% into C:\Programs and leaves %1 alone, so the marker is still there when
  // the address is put in.
  SplitCommandLine("\"%APPS%\\Browser\\browser.exe\" -url \"%1\"", A, executable, parameters,
                   EnvOf({{"APPS", "C:\\Programs"}}));
  EXPECT_EQ(executable, P);
  EXPECT_EQ(parameters, "-url \"" + A + "\"");
}

TEST(SplitCommandLineTest, WindowsProgramWithoutFolderSearchedInPath) {
  TPathFixture fixture;
  const auto env = EnvOf({{"PATH", fixture.Path()}});
  std::string executable, parameters;
  SplitCommandLine("winbrowser.exe %1", A, executable, parameters, env);
  EXPECT_EQ(executable, (fixture.Root / "second" / "winbrowser.exe").string());
  EXPECT_EQ(parameters, A);
  // The variable executable still holds the path found before, so the empty text expected next
  // shows that a failed search clears it.
  SplitCommandLine("missing.exe %1", A, executable, parameters, env);
  EXPECT_EQ(executable, "");
}

TEST(SplitCommandLineTest, ExecutableAddressWithoutCommand) {
  std::string executable = "x", parameters = "x";
  // With no command, an address that itself ends in .exe, in capitals or not, becomes the program
  // and gets no parameters.
  EXPECT_TRUE(SplitCommandLine("", "C:\\dl\\Setup.EXE", executable, parameters, EnvOf({})));
  EXPECT_EQ(executable, "C:\\dl\\Setup.EXE");
  EXPECT_EQ(parameters, "");
  // Here .exe ends a folder name and not the address, so there is nothing to run: the result is
  // false and executable is cleared.
  EXPECT_FALSE(SplitCommandLine("", "C:\\dl.exe\\readme", executable, parameters, EnvOf({})));
  EXPECT_EQ(executable, "");
}

struct TExecCase {
  const char* Name;
  std::string Command;
  std::string Address;
  std::string Executable;
  std::vector<std::string> Arguments;
};

TEST(SplitCommandLineTest, ExecLineTable) {
  // Carries %u and %% of its own, which have to arrive unchanged. Replacing field codes after the
  // address is put in would damage it.
  const std::string tricky = "https://x.test/a b;c$(touch owned)`id`\"q\"'s'\\z%u%%";
  // The line /b %i %c --a %u %k %f gives --a and one address: %f does not add a second one, and
  // the codes without a value leave no empty words.
  const std::vector<TExecCase> cases = {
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
      {"double percent is one percent", "/b --title=100%% %u", A, "/b", {"--title=100%", A}},
      {"double percent in the program", "/opt/50%%/b %u", A, "/opt/50%/b", {A}},
      {"no code: address appended", "/b --private", A, "/b", {"--private", A}},
      {"percent before a non-letter stays", "/b 50% \"%u\"", A, "/b", {"50%", A}},
      {"percent before a quote stays", "/b %\"x\"", A, "/b", {"%x", A}},
      {"lone trailing percent stays", "/b x%", A, "/b", {"x%", A}},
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
      {"no variables expanded from a shell", "/b $HOME %u", A, "/b", {"$HOME", A}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string executable, parameters;
    EXPECT_TRUE(SplitCommandLine(c.Command, c.Address, executable, parameters, EnvOf({})));
    EXPECT_EQ(executable, c.Executable);
    // The parameters come back as one quoted line. Splitting it again compares the words
    // themselves, whatever quoting was used to build the line.
    auto arguments = SplitExecArguments(parameters);
    // Ends the test if the line cannot be split, because the optional is dereferenced next.
    ASSERT_TRUE(arguments.has_value()) << parameters;
    EXPECT_EQ(*arguments, c.Arguments) << parameters;
  }
}

TEST(SplitCommandLineTest, ExecProgramLookedUpInPath) {
  TPathFixture fixture;
  const auto env = EnvOf({{"PATH", fixture.Path()}});
  struct TCase {
    const char* Name;
    std::string Command, Executable;
  };
  // The program named folderbrowser is a folder in first and a file in second, so the search must
  // go on after the first match by name. An open quote gives no program, although fakebrowser
  // exists.
  const std::vector<TCase> cases = {
      {"found in the second folder", "fakebrowser %u",
       (fixture.Root / "second" / "fakebrowser").string()},
      {"first folder wins", "twice %u", (fixture.Root / "first" / "twice").string()},
      {"a folder of that name is skipped", "folderbrowser %u",
       (fixture.Root / "second" / "folderbrowser").string()},
      {"found nowhere", "nowhere-browser %u", ""},
      {"unterminated quote", "\"fakebrowser %u", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string executable = "stale", parameters;
    SplitCommandLine(c.Command, A, executable, parameters, env);
    EXPECT_EQ(executable, c.Executable);
  }
}

TEST(ExpandEnvVarsTest, Table) {
  const auto env = EnvOf({{"APPS", "C:\\Programs"}, {"V", "v"}, {"EMPTY", ""}});
  struct TCase {
    std::string Text, Expected;
  };
  // A doubled percent sign passes through as it is, and %%V%% is not read as the variable V.
  // Blanks around the whole text are cut off, so "  %V%  " becomes "v".
  const std::vector<TCase> cases = {
      {"%APPS%\\b.exe %1", "C:\\Programs\\b.exe %1"},
      {"%UNKNOWN%\\b", "%UNKNOWN%\\b"},
      {"%1 %V%", "%1 v"},
      {"a%EMPTY%b", "ab"},
      {"100%% %V%", "100%% v"},
      {"%%V%%", "%%V%%"},
      {"  %V%  ", "v"},
      {"trailing %", "trailing %"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(ExpandEnvVars(c.Text, env), c.Expected);
  }
}

TEST(ExpandEnvVarsTest, LongExpansionIsNotCut) {
  // Long enough to show up an expansion that cuts its result at a fixed size.
  const std::string value(3000, 'x');
  const std::string expanded = ExpandEnvVars("%LONG%/end", EnvOf({{"LONG", value}}));
  EXPECT_EQ(expanded, value + "/end");
}

TEST(FindInSystemFoldersTest, Table) {
  TPathFixture fixture;
  struct TCase {
    const char* Name;
    std::map<std::string, std::string> Env;
    std::string File, Expected;
  };
  // The row with relative entries expects nothing, since such folders would depend on the current
  // directory.
  const std::vector<TCase> cases = {
      {"second folder",
       {{"PATH", fixture.Path()}},
       "fakebrowser",
       (fixture.Root / "second" / "fakebrowser").string()},
      {"earlier folder first",
       {{"PATH", fixture.Path()}},
       "twice",
       (fixture.Root / "first" / "twice").string()},
      {"folder is no file", {{"PATH", (fixture.Root / "first").string()}}, "folderbrowser", ""},
      {"missing", {{"PATH", fixture.Path()}}, "nothing-here", ""},
      {"empty name", {{"PATH", fixture.Path()}}, "", ""},
      {"only relative entries", {{"PATH", ".:relative"}}, "fakebrowser", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(FindInSystemFolders(c.File, EnvOf(c.Env)), c.Expected);
  }
}

TEST(ExecWordsTest, SplitTable) {
  struct TCase {
    std::string Text;
    // nullopt means that the text cannot be split; an empty text is valid and gives a vector
    // without words.
    std::optional<std::vector<std::string>> Words;
  };
  // Empty quotes make an empty word, and quotes within a word join its parts: a"b c"d is the
  // single word ab cd. In a "b\" the last quote is escaped, so the quoted part is left open and
  // the result is nullopt.
  const std::vector<TCase> cases = {
      {"a b\tc", std::vector<std::string>{"a", "b", "c"}},
      {"  \"a b\"  c ", std::vector<std::string>{"a b", "c"}},
      {"\"\" x", std::vector<std::string>{"", "x"}},
      {"a\"b c\"d", std::vector<std::string>{"ab cd"}},
      {"\"\\\"\\`\\$\\\\\"", std::vector<std::string>{"\"`$\\"}},
      {"\"\\n\"", std::vector<std::string>{"\\n"}},  // not an escape inside quotes
      {"a\\ b", std::vector<std::string>{"a b"}},
      {"'a b'", std::vector<std::string>{"'a", "b'"}},  // single quotes are plain characters
      {"", std::vector<std::string>{}},
      {"\"open", std::nullopt},
      {"a \"b\\\"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(SplitExecArguments(c.Text), c.Words);
  }
}

TEST(ExecWordsTest, QuotedArgumentRoundTrips) {
  // The empty text is the edge case: unquoted it would vanish, so it has to come back as one empty
  // word.
  const std::vector<std::string> texts = {"",     "plain", "a b",     "\"",   "\\", "$(x)",
                                          "`id`", "a\\\"", "100% %u", "\n\t", "é ü"};
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(SplitExecArguments(QuoteExecArgument(text)), std::vector<std::string>{text});
    // With neighbours on both sides, a quoted text must neither merge with them nor fall apart
    // into further words.
    EXPECT_EQ(SplitExecArguments("x " + QuoteExecArgument(text) + " y"),
              (std::vector<std::string>{"x", text, "y"}));
  }
}

}  // namespace
}  // namespace vantorel
