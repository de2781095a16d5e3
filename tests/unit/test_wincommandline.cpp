// Splitting of registered Windows command lines, and the environment they are
// read in: variable expansion and the PATH search.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "launch/environment.h"
#include "launch/wincommandline.h"
#include "path_fixture.h"
#include "platform/base/pathrules.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testfixture::EnvOf;
using testfixture::TPathFixture;

const std::string P = "C:\\Programs\\Browser\\browser.exe";
const std::string A = "http://example.com/page?x=1&y=2";

struct TSplitCase {
  const char* Name;
  std::string Command;
  std::string Executable;
  std::string Parameters;
};

TEST(SplitCommandLineTest, WindowsCommandTable) {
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
  SplitCommandLine("missing.exe %1", A, executable, parameters, env);
  EXPECT_EQ(executable, "");
}

TEST(SplitCommandLineTest, ExecutableAddressWithoutCommand) {
  std::string executable = "x", parameters = "x";
  EXPECT_TRUE(SplitCommandLine("", "C:\\dl\\Setup.EXE", executable, parameters, EnvOf({})));
  EXPECT_EQ(executable, "C:\\dl\\Setup.EXE");
  EXPECT_EQ(parameters, "");
  EXPECT_FALSE(SplitCommandLine("", "C:\\dl.exe\\readme", executable, parameters, EnvOf({})));
  EXPECT_EQ(executable, "");
}

TEST(ExpandEnvVarsTest, Table) {
  const auto env = EnvOf({{"APPS", "C:\\Programs"}, {"V", "v"}, {"EMPTY", ""}});
  struct TCase {
    std::string Text, Expected;
  };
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
      {"only relative entries",
       {{"PATH", std::string(".") + PathListSeparator() + "relative"}},
       "fakebrowser",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(FindInSystemFolders(c.File, EnvOf(c.Env)), c.Expected);
  }
}

}  // namespace
}  // namespace vantorel
