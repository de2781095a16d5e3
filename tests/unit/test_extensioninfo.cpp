// Association lookup, icon information and the browser start over an
// in-memory registry.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "about/extensionicon.h"
#include "about/extensioninfo.h"
#include "memory_registry.h"

namespace vantorel {
namespace {

using testing::TMemoryRegistry;

// Brings a key path to the spelling that the Unopenable set is filled with: leading backslashes
// are cut off, then Lower is applied. UserKey begins with a backslash and has to pass through here
// first, while "classprog\shell" is already written in that form.
std::string Normal(const std::string& path) {
  std::string text = path;
  while (!text.empty() && text[0] == '\\') text.erase(0, 1);
  return TMemoryRegistry::Lower(text);
}

// A class with one verb and its command; the shell default names the verb
// when verb is given.
void AddClass(TMemoryRegistry& reg, const std::string& name, const std::string& verb,
              const std::string& command, const std::string& defaultVerb = "") {
  reg.AddKey(TRootKey::ClassesRoot, name + "\\shell");
  // Without a defaultVerb the default value of shell is left unset, which is a different state
  // from an empty text stored there.
  if (!defaultVerb.empty()) reg.SetText(TRootKey::ClassesRoot, name + "\\shell", "", defaultVerb);
  // The command line is the default value of the command key, hence the empty value name. An empty
  // command is still stored as a value.
  reg.SetText(TRootKey::ClassesRoot, name + "\\shell\\" + verb + "\\command", "", command);
}

// Ends in a backslash so that an extension can be put straight behind it. TRegistrySetup has a
// flag of the same name; the flag is reached through setup, the path by its bare name.
const std::string UserKey = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";

// Answers nullopt for whatever name is asked, PATH included, so results do not depend on the
// variables of the machine that runs the tests.
std::optional<std::string> NoEnv(const std::string&) {
  return std::nullopt;
}

// What the table's cases switch on, each adding one layer of association.
struct TRegistrySetup {
  // While this is false, Build leaves UserProgId and UserApplication unused. True with both of
  // them empty gives a user record that exists but holds no values.
  bool UserKey = false;
  std::string UserProgId, UserApplication;
  // Works the same way for ClassName and PerceivedType: true with both texts empty makes a bare
  // .htm key.
  bool ClassKey = false;
  std::string ClassName, PerceivedType;
  // Being last, it can be left out of a row, as the rows with six values do. Build writes it
  // whatever the UserKey flag says.
  std::string UserChoice = "";  // the ProgId of FileExts\.htm\UserChoice
};

// Registers the same classes for each setup and then adds the references to them, so two cases
// differ in which names are referred to and not in which exist. "gone.exe" and "GoneHTML" are
// registered nowhere and serve as dangling references.
void Build(TMemoryRegistry& reg, const TRegistrySetup& setup) {
  // Every name that may be referred to has a command of its own.
  AddClass(reg, "Applications\\app.exe", "open", "C:\\App\\app.exe \"%1\"");
  AddClass(reg, "UserProg", "open", "C:\\User\\prog.exe \"%1\"");
  AddClass(reg, "ClassProg", "open", "C:\\Class\\prog.exe \"%1\"");
  AddClass(reg, "SystemFileAssociations\\text", "open", "C:\\Perceived\\view.exe \"%1\"");
  // Has a command under opennew and none under open, so the lookup must go on to the second verb.
  AddClass(reg, "NewOnly", "opennew", "C:\\New\\new.exe %1");
  // The key exists with nothing below it: a reference to it can be followed but yields no command.
  reg.AddKey(TRootKey::ClassesRoot, "NoShell");
  // Here shell exists, but print is not a verb the lookup falls back on. The table expects success
  // with an empty command.
  reg.AddKey(TRootKey::ClassesRoot, "NoVerb\\shell\\print\\command");
  AddClass(reg, "Named", "edit", "C:\\Named\\edit.exe %1", "edit");
  // The text "open,print" is taken as one verb name. No such verb exists, so the expected command
  // is empty although open has one.
  AddClass(reg, "Listed", "open", "C:\\Listed\\open.exe %1", "open,print");
  AddClass(reg, "ChosenHTML", "open", "C:\\Chosen\\browser.exe -osint -url \"%1\"");
  if (!setup.UserChoice.empty())
    reg.SetText(TRootKey::CurrentUser, UserKey + ".htm\\UserChoice", "ProgId", setup.UserChoice);
  // The key is added before its values, since an empty text in the setup means an absent value and
  // the key may have to stay bare.
  if (setup.UserKey) {
    reg.AddKey(TRootKey::CurrentUser, UserKey + ".htm");
    if (!setup.UserProgId.empty())
      reg.SetText(TRootKey::CurrentUser, UserKey + ".htm", "ProgID", setup.UserProgId);
    if (!setup.UserApplication.empty())
      reg.SetText(TRootKey::CurrentUser, UserKey + ".htm", "Application", setup.UserApplication);
  }
  if (setup.ClassKey) {
    reg.AddKey(TRootKey::ClassesRoot, ".htm");
    if (!setup.ClassName.empty()) reg.SetText(TRootKey::ClassesRoot, ".htm", "", setup.ClassName);
    if (!setup.PerceivedType.empty())
      reg.SetText(TRootKey::ClassesRoot, ".htm", "PerceivedType", setup.PerceivedType);
  }
}

// The rows fix the order of the sources: UserChoice, Application, ProgID, the class of the
// extension, then its perceived type. A reference that leads to no command gives way to the next:
// with UserChoice "NoShell" and ProgID "UserProg" the command is that of UserProg.
TEST(GetExtAssociationTest, PrecedenceTable) {
  struct TCase {
    const char* Name;
    TRegistrySetup Setup;
    // Tells whether something was registered, not whether a command came out of it: the row with a
    // bare class key expects true and an empty command.
    bool Found;
    std::string Command;
  };
  const std::vector<TCase> cases = {
      {"user application beats all",
       {true, "UserProg", "app.exe", true, "ClassProg", "text"},
       true,
       "C:\\App\\app.exe \"%1\""},
      {"user progid beats the class",
       {true, "UserProg", "", true, "ClassProg", "text"},
       true,
       "C:\\User\\prog.exe \"%1\""},
      {"empty user record leaves the class to decide",
       {true, "", "", true, "ClassProg", "text"},
       true,
       "C:\\Class\\prog.exe \"%1\""},
      {"user names a class without command",
       {true, "NoShell", "", true, "ClassProg", ""},
       true,
       "C:\\Class\\prog.exe \"%1\""},
      {"user names a missing application",
       {true, "", "gone.exe", true, "ClassProg", ""},
       true,
       "C:\\Class\\prog.exe \"%1\""},
      {"perceived type last",
       {false, "", "", true, "NoShell", "text"},
       true,
       "C:\\Perceived\\view.exe \"%1\""},
      {"opennew when there is no open",
       {false, "", "", true, "NewOnly", ""},
       true,
       "C:\\New\\new.exe %1"},
      {"shell key without any known verb", {false, "", "", true, "NoVerb", ""}, true, ""},
      {"default verb named", {false, "", "", true, "Named", ""}, true, "C:\\Named\\edit.exe %1"},
      {"verb list used whole", {false, "", "", true, "Listed", ""}, true, ""},
      {"class key without values", {false, "", "", true, "", ""}, true, ""},
      {"user record alone",
       {true, "UserProg", "", false, "", ""},
       true,
       "C:\\User\\prog.exe \"%1\""},
      {"nothing registered", {false, "", "", false, "", ""}, false, ""},
      // Windows 8 and later keep the user's choice apart from the older values.
      {"user choice beats the user application",
       {true, "UserProg", "app.exe", true, "ClassProg", "text", "ChosenHTML"},
       true,
       "C:\\Chosen\\browser.exe -osint -url \"%1\""},
      {"user choice alone",
       {true, "", "", false, "", "", "ChosenHTML"},
       true,
       "C:\\Chosen\\browser.exe -osint -url \"%1\""},
      {"user choice of a class without command gives way",
       {true, "UserProg", "", true, "ClassProg", "", "NoShell"},
       true,
       "C:\\User\\prog.exe \"%1\""},
      {"user choice of a missing class gives way",
       {true, "", "", true, "ClassProg", "", "GoneHTML"},
       true,
       "C:\\Class\\prog.exe \"%1\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoryRegistry reg{TMemoryRegistry::AssociationView};
    Build(reg, c.Setup);
    // The outputs start with leftovers, so a row that expects an empty command also proves that
    // the call clears what the caller passed in.
    std::string command = "stale", icon = "stale";
    int32_t iconIndex = 7;
    EXPECT_EQ(GetExtAssociation(reg, ".htm", command, icon, iconIndex, NoEnv), c.Found);
    EXPECT_EQ(command, c.Command);
    // Checked on every row, those that find nothing included: a lookup must leave no key open.
    EXPECT_EQ(reg.OpenKeys, 0);
  }
}

TEST(GetExtAssociationTest, OtherExtensionsAreGeneral) {
  TMemoryRegistry reg{TMemoryRegistry::AssociationView};
  AddClass(reg, "txtfile", "open", "C:\\Edit\\edit.exe %1");
  reg.SetText(TRootKey::ClassesRoot, ".txt", "", "txtfile");
  std::string command, icon;
  int32_t iconIndex = 0;
  EXPECT_TRUE(GetExtAssociation(reg, ".txt", command, icon, iconIndex, NoEnv));
  EXPECT_EQ(command, "C:\\Edit\\edit.exe %1");
  // The variable command still holds the result for .txt here, so the empty text expected next
  // shows that a failed lookup overwrites it.
  EXPECT_FALSE(GetExtAssociation(reg, ".htm", command, icon, iconIndex, NoEnv));
  EXPECT_EQ(command, "");
}

// Both ways to a command are blocked: the user's .htm record, which names UserProg, and the shell
// key of ClassProg. The lookup is expected to treat them as empty and to return true without
// raising an error.
TEST(GetExtAssociationTest, UnopenableKeysReadAsEmpty) {
  TMemoryRegistry reg{TMemoryRegistry::AssociationView};
  Build(reg, {true, "UserProg", "", true, "ClassProg", ""});
  reg.Unopenable.insert(Normal(UserKey + ".htm"));
  reg.Unopenable.insert("classprog\\shell");
  std::string command, icon;
  int32_t iconIndex = 0;
  EXPECT_TRUE(GetExtAssociation(reg, ".htm", command, icon, iconIndex, NoEnv));
  EXPECT_EQ(command, "");
}

// A value of the wrong type is an error and not an absent value, so the lookup must not pass on to
// the next source. The rows put such a value at different places along the path.
TEST(GetExtAssociationTest, ValueThatIsNotTextRaises) {
  struct TCase {
    const char* Name;
    TRootKey Root;
    std::string Key, Value;
    // The message quotes the value name, which is why a default value shows up as ''.
    std::string Message;
  };
  const std::vector<TCase> cases = {
      {"user ProgID", TRootKey::CurrentUser, UserKey + ".htm", "ProgID",
       "Invalid data type for 'ProgID'"},
      {"class default value", TRootKey::ClassesRoot, ".htm", "", "Invalid data type for ''"},
      {"perceived type", TRootKey::ClassesRoot, ".htm", "PerceivedType",
       "Invalid data type for 'PerceivedType'"},
      {"command", TRootKey::ClassesRoot, "ClassProg\\shell\\open\\command", "",
       "Invalid data type for ''"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoryRegistry reg{TMemoryRegistry::AssociationView};
    Build(reg, {false, "", "", true, "ClassProg", ""});
    // On the rows for the class default value and the command this replaces the text that Build
    // stored. On the other two it adds a value Build did not write, for ProgID in a user key that
    // the setup leaves out.
    reg.SetRaw(c.Root, c.Key, c.Value, {TRegDataType::DWord, {1, 0, 0, 0}});
    std::string command, icon;
    int32_t iconIndex = 0;
    // The text of the error is compared, which EXPECT_THROW does not do, hence the explicit try.
    try {
      GetExtAssociation(reg, ".htm", command, icon, iconIndex, NoEnv);
      // Records a failure without leaving the test, so the remaining rows still run.
      ADD_FAILURE() << "no error raised";
    } catch (const ERegistryException& error) {
      EXPECT_STREQ(error.what(), c.Message.c_str());
    }
    EXPECT_EQ(reg.OpenKeys, 0);  // every key closed on the error path
  }
}

TEST(GetExtAssociationTest, ExpandableTextIsText) {
  TMemoryRegistry reg{TMemoryRegistry::AssociationView};
  // The empty command is a placeholder: the SetRaw call below writes the same default value again,
  // now as ExpandString.
  AddClass(reg, "ClassProg", "open", "");
  const std::string command = "%ProgramFiles%\\b.exe %1";
  // The bytes are the characters of the text with no terminating zero.
  reg.SetRaw(TRootKey::ClassesRoot, "ClassProg\\shell\\open\\command", "",
             {TRegDataType::ExpandString, {command.begin(), command.end()}});
  reg.SetText(TRootKey::ClassesRoot, ".htm", "", "ClassProg");
  std::string found, icon;
  int32_t iconIndex = 0;
  EXPECT_TRUE(GetExtAssociation(reg, ".htm", found, icon, iconIndex, NoEnv));
  EXPECT_EQ(found, command);  // stored form; expansion happens when splitting
}

// An icon given by a class, by its CLSID or by the perceived type goes before the program of the
// command. That program is the fallback when no icon is registered and when DefaultIcon is "%1".
TEST(IconInformationTest, GetExtAssociationIconTable) {
  // Knows SystemRoot alone, so "%SystemRoot%\x.dll,4" becomes c:\windows\x.dll with index 4.
  const auto env = [](const std::string& name) -> std::optional<std::string> {
    if (name == "SystemRoot") return "C:\\Windows";
    return std::nullopt;
  };
  struct TCase {
    const char* Name;
    // Written after Build, so these values lie on top of the common classes.
    std::vector<std::pair<std::string, std::string>> DefaultValues;  // key, default value
    TRegistrySetup Setup;
    // Expected in small letters even where the registered location has capitals.
    std::string Icon;
    // Is 0 when the text after the comma is no number or does not fit: 99999999999 is above
    // 2147483647, the largest int32_t.
    int32_t Index;
  };
  // The location "C:\Icons\Set.DLL,-101" is divided at the comma, giving the index -101. With a
  // quoted location the text behind the closing quote is dropped, so ",3" is lost and the index is
  // 0.
  const std::vector<TCase> cases = {
      {"class icon with index",
       {{"ClassProg\\DefaultIcon", "C:\\Icons\\Set.DLL,-101"}},
       {false, "", "", true, "ClassProg", ""},
       "c:\\icons\\set.dll",
       -101},
      {"progid icon first",
       {{"UserProg\\DefaultIcon", "C:\\User\\u.ico"}, {"ClassProg\\DefaultIcon", "C:\\c.ico,2"}},
       {true, "UserProg", "", true, "ClassProg", ""},
       "c:\\user\\u.ico",
       0},
      {"quoted location loses what follows the quote",
       {{"ClassProg\\DefaultIcon", "\"C:\\Icons\\Set.dll\",3"}},
       {false, "", "", true, "ClassProg", ""},
       "c:\\icons\\set.dll",
       0},
      {"environment in the location",
       {{"ClassProg\\DefaultIcon", "%SystemRoot%\\x.dll,4"}},
       {false, "", "", true, "ClassProg", ""},
       "c:\\windows\\x.dll",
       4},
      {"index not a number",
       {{"ClassProg\\DefaultIcon", "C:\\x.dll, two"}},
       {false, "", "", true, "ClassProg", ""},
       "c:\\x.dll",
       0},
      {"index out of range",
       {{"ClassProg\\DefaultIcon", "C:\\x.dll,99999999999"}},
       {false, "", "", true, "ClassProg", ""},
       "c:\\x.dll",
       0},
      {"document icon stands for the program",
       {{"ClassProg\\DefaultIcon", "%1"}},
       {false, "", "", true, "ClassProg", ""},
       "c:\\class\\prog.exe",
       0},
      {"clsid icon",
       {{"ClassProg\\CLSID", "{1234}"}, {"CLSID\\{1234}\\DefaultIcon", "C:\\Com\\obj.dll,5"}},
       {false, "", "", true, "ClassProg", ""},
       "c:\\com\\obj.dll",
       5},
      {"perceived icon",
       {{"SystemFileAssociations\\text\\DefaultIcon", "C:\\P\\text.ico,1"}},
       {false, "", "", true, "NoShell", "text"},
       "c:\\p\\text.ico",
       1},
      {"from the command", {}, {false, "", "", true, "ClassProg", ""}, "c:\\class\\prog.exe", 0},
      {"nothing at all", {}, {false, "", "", true, "NoShell", ""}, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoryRegistry reg{TMemoryRegistry::AssociationView};
    Build(reg, c.Setup);
    for (const auto& [key, value] : c.DefaultValues)
      reg.SetText(TRootKey::ClassesRoot, key, "", value);
    // Neither "stale" nor 9 is expected by a row, so the case without an icon shows that both
    // outputs are reset.
    std::string command, icon = "stale";
    int32_t iconIndex = 9;
    // The return value is left aside here; PrecedenceTable checks it.
    GetExtAssociation(reg, ".htm", command, icon, iconIndex, env);
    EXPECT_EQ(icon, c.Icon);
    EXPECT_EQ(iconIndex, c.Index);
  }
}

// The return value speaks of the key and not of the icon: Bare exists without a DefaultIcon and
// still gives true, with an empty icon and index 0.
TEST(IconInformationTest, RoutinesReportWhetherTheKeyExists) {
  TMemoryRegistry reg{TMemoryRegistry::AssociationView};
  reg.SetText(TRootKey::ClassesRoot, "WithIcon\\DefaultIcon", "", "C:\\a.ico,1");
  reg.AddKey(TRootKey::ClassesRoot, "Bare");
  reg.SetText(TRootKey::ClassesRoot, "SystemFileAssociations\\image\\DefaultIcon", "", "C:\\i.ico");
  // Shared by the calls below, whose order matters: Bare is asked right after WithIcon, so its
  // empty results prove that "c:\a.ico" and 1 were cleared.
  std::string icon;
  int32_t index = 0;
  EXPECT_TRUE(GetClassIcon(reg, "WithIcon", icon, index, NoEnv));
  EXPECT_EQ(icon, "c:\\a.ico");
  EXPECT_EQ(index, 1);
  EXPECT_TRUE(GetClassIcon(reg, "Bare", icon, index, NoEnv));
  EXPECT_EQ(icon, "");
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(GetClassIcon(reg, "Missing", icon, index, NoEnv));
  // Bare has no CLSID value, and its existence is again enough for true.
  EXPECT_TRUE(GetClsidIcon(reg, "Bare", icon, index, NoEnv));
  EXPECT_FALSE(GetClsidIcon(reg, "Missing", icon, index, NoEnv));
  // The caller gives the type name alone; the icon is found below SystemFileAssociations.
  EXPECT_TRUE(GetPerceivedIcon(reg, "image", icon, index, NoEnv));
  EXPECT_EQ(icon, "c:\\i.ico");
  EXPECT_FALSE(GetPerceivedIcon(reg, "audio", icon, index, NoEnv));
}

TEST(IconInformationTest, ExeFromCommandTable) {
  struct TCase {
    std::string Command, Expected;
  };
  // Quotes around the program are taken off and the rest of the line is dropped, so a quoted
  // folder name may hold blanks. A command without a dot gives an empty text.
  const std::vector<TCase> cases = {
      {"\"C:\\Program Files\\B\\b.exe\" -url \"%1\"", "c:\\program files\\b\\b.exe"},
      {"C:\\B\\b.exe %1", "c:\\b\\b.exe"},
      {"C:\\B\\b.exe", "c:\\b\\b.exe"},
      {"\"C:\\B\\b.exe\"", "c:\\b\\b.exe"},
      {"no dot here", ""},
      {"\"\".x", ".x"},
      {"b.exe %1", "b.exe"},  // in no PATH folder: the name itself
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Command);
    // NoEnv offers no PATH to search, and "b.exe" comes back as it is. SplitCommandLine differs: a
    // program that its PATH search does not find gives an empty executable.
    EXPECT_EQ(ExeFromCommand(c.Command, NoEnv), c.Expected);
  }
}

// Starts no program: it keeps what it was asked to start and answers with Result, which a test
// sets beforehand to play a failing start.
class TRecordingLauncher final : public ILauncher {
 public:
  bool Launch(const std::string& executable, const TLaunchParameters& parameters) override {
    // Recorded before the answer is given, so a start that is to fail still shows in Calls.
    Calls.push_back({executable, parameters});
    return Result;
  }
  // Notes the folder and passes on to Launch, so such a start counts in Calls too. Plain Launch
  // calls add nothing to Folders, which can therefore be shorter than Calls.
  bool LaunchIn(const std::string& folder, const std::string& executable,
                const TLaunchParameters& parameters) override {
    Folders.push_back(folder);
    return Launch(executable, parameters);
  }
  bool Result = true;
  std::vector<std::pair<std::string, TLaunchParameters>> Calls;
  std::vector<std::string> Folders;
};

// Runs the whole way from the association to the launcher. With DesktopExec the parameters arrive
// as separate words, with WindowsCommandLine as one text.
TEST(OpenInBrowserTest, Table) {
  const std::string address = "https://example.com/a b?c=\"d\"&e;f";
  // Quotes, a doubled quote and backslashes that either rule set could eat.
  const std::string tricky = "http://x.test/?q=\"\"&p=a\\b\\\\c\\\" \"d\"";
  const auto exec = TCommandSyntax::DesktopExec;
  const auto windows = TCommandSyntax::WindowsCommandLine;
  struct TCase {
    const char* Name;
    TCommandSyntax Syntax;
    // Has three states: nullopt registers nothing, an empty text registers the class with its open
    // key but no command, and other text becomes the command.
    std::optional<std::string> Command;  // nullopt: no association at all
    std::string Address;
    bool LauncherResult;
    bool Expected;
    // Compared when Parameters is set; on the other rows it is empty and not read.
    std::string Executable;
    std::optional<TLaunchParameters> Parameters;  // nullopt: nothing started
  };
  // Where a Windows command has no marker, the address is appended in quotes with its own quotes
  // doubled: q="" becomes q="""" and the backslashes stay as they are. Where a marker exists, the
  // address is put in unchanged.
  const std::vector<TCase> cases = {
      {"exec line", exec, "/opt/b/browser --new-window %u", address, true, true, "/opt/b/browser",
       TArgumentVector{"--new-window", address}},
      {"launch fails", exec, "/opt/b/browser %u", address, false, false, "/opt/b/browser",
       TArgumentVector{address}},
      {"no association", exec, std::nullopt, address, true, false, "", std::nullopt},
      {"association without command", exec, "", address, true, false, "", std::nullopt},
      {"program found nowhere", exec, "no-such-browser-anywhere %u", address, true, false, "",
       std::nullopt},

      // An Exec line is read by its own rules whatever it names.
      {"exec line with .exe in a folder name", exec, "/opt/web.executor/bin/browser %u", address,
       true, true, "/opt/web.executor/bin/browser", TArgumentVector{address}},
      {"exec line naming a .exe program", exec, "/x/rec.exe %u", address, true, true, "/x/rec.exe",
       TArgumentVector{address}},
      {"exec line, quotes and backslashes in the address", exec, "/x/rec.exe --url %u", tricky,
       true, true, "/x/rec.exe", TArgumentVector{"--url", tricky}},
      {"exec line without a program", exec, "  ", "C:\\dl\\Setup.exe", true, false, "",
       std::nullopt},
      // A Windows command line keeps its parameter string as built.
      {"windows command", windows, "\"C:\\B\\b.exe\" -url \"%1\"", address, true, true,
       "C:\\B\\b.exe", TWindowsParameters{"-url \"" + address + "\""}},
      {"windows command, quotes and backslashes in the address", windows,
       "\"C:\\B\\b.exe\" -url \"%1\"", tricky, true, true, "C:\\B\\b.exe",
       TWindowsParameters{"-url \"" + tricky + "\""}},
      {"windows command, address appended with its quotes doubled", windows,
       "\"C:\\B\\b.exe\" -nohome", tricky, true, true, "C:\\B\\b.exe",
       TWindowsParameters{"-nohome \"http://x.test/?q=\"\"\"\"&p=a\\b\\\\c\\\"\" \"\"d\"\"\""}},
      {"windows command, first .exe followed by a dot", windows, "C:\\x.exe.d\\b.exe %1", address,
       true, false, "", std::nullopt},
      {"windows launch fails", windows, "C:\\B\\b.exe %1", address, false, false, "C:\\B\\b.exe",
       TWindowsParameters{address}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoryRegistry reg{TMemoryRegistry::AssociationView};
    // The registry view decides how the command is read, and the program name has no say:
    // "/x/rec.exe %u" is still split as an Exec line.
    reg.Syntax = c.Syntax;
    if (c.Command) {
      reg.SetText(TRootKey::ClassesRoot, ".htm", "", "Browser");
      reg.AddKey(TRootKey::ClassesRoot, "Browser\\shell\\open");
      if (!c.Command->empty())
        reg.SetText(TRootKey::ClassesRoot, "Browser\\shell\\open\\command", "", *c.Command);
    }
    TRecordingLauncher launcher;
    launcher.Result = c.LauncherResult;
    // PATH names one folder that is not expected to exist, so a program given without a folder is
    // found nowhere, whatever the test machine has installed.
    const auto env = [](const std::string& name) -> std::optional<std::string> {
      if (name == "PATH") return "/nonexistent-vantorel-folder";
      return std::nullopt;
    };
    EXPECT_EQ(OpenInBrowser(c.Address, reg, launcher, env), c.Expected);
    if (c.Parameters) {
      // Calls[0] is read next, so a wrong count has to end the test here.
      ASSERT_EQ(launcher.Calls.size(), 1u);
      EXPECT_EQ(launcher.Calls[0].first, c.Executable);
      const auto& got = launcher.Calls[0].second;
      // std::get throws for the wrong alternative; comparing the indexes first turns a mismatch
      // into an ordinary test failure.
      ASSERT_EQ(got.index(), c.Parameters->index());
      if (auto* words = std::get_if<TArgumentVector>(&got))
        EXPECT_EQ(*words, std::get<TArgumentVector>(*c.Parameters));
      else
        EXPECT_EQ(std::get<TWindowsParameters>(got).Text,
                  std::get<TWindowsParameters>(*c.Parameters).Text);
    } else {
      // A false result from a failing launcher is a different case: it leaves a recorded call
      // behind.
      EXPECT_TRUE(launcher.Calls.empty());
    }
  }
}

// Beside the Exec line, the view gives the desktop file's name, icon, place
// and working folder, for the other field codes and the start; they come
// from the key whose command was chosen.
TEST(OpenInBrowserTest, DesktopFileFactsBesideTheCommand) {
  TMemoryRegistry reg{TMemoryRegistry::AssociationView};
  reg.Syntax = TCommandSyntax::DesktopExec;
  const std::string user =
      "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.htm";
  // There are two candidates: the user's mine.desktop goes before the system's sys.desktop as long
  // as it has a command.
  reg.SetText(TRootKey::CurrentUser, user, "ProgID", "mine.desktop");
  reg.SetText(TRootKey::ClassesRoot, ".htm", "", "sys.desktop");
  const std::string mine = "mine.desktop\\shell\\open\\command";
  // %i turns into two words, --icon and the icon name, while %c gives Name and %k gives Location.
  reg.SetText(TRootKey::ClassesRoot, mine, "", "/b %i %c %k %u");
  reg.SetText(TRootKey::ClassesRoot, mine, "Name", "Mine");
  reg.SetText(TRootKey::ClassesRoot, mine, "Icon", "mine-icon");
  reg.SetText(TRootKey::ClassesRoot, mine, "Location", "/apps/mine.desktop");
  // Path is the working folder and no argument; it reaches the launcher through LaunchIn.
  reg.SetText(TRootKey::ClassesRoot, mine, "Path", "/srv/mine");
  const std::string sys = "sys.desktop\\shell\\open\\command";
  reg.SetText(TRootKey::ClassesRoot, sys, "", "/s %c %u");
  reg.SetText(TRootKey::ClassesRoot, sys, "Name", "Sys");
  reg.SetText(TRootKey::ClassesRoot, sys, "Path", "/srv/sys");
  TRecordingLauncher launcher;
  ASSERT_TRUE(OpenInBrowser("http://x/", reg, launcher, NoEnv));
  ASSERT_EQ(launcher.Calls.size(), 1u);
  EXPECT_EQ(launcher.Calls[0].first, "/b");
  EXPECT_EQ(std::get<TArgumentVector>(launcher.Calls[0].second),
            (TArgumentVector{"--icon", "mine-icon", "Mine", "/apps/mine.desktop", "http://x/"}));
  EXPECT_EQ(launcher.Folders, std::vector<std::string>{"/srv/mine"});

  // The user's class without a command: the system's class and its facts.
  reg.SetText(TRootKey::ClassesRoot, mine, "", "");
  // The launcher is not reset, so this start is the second entry of Calls and the last of Folders.
  ASSERT_TRUE(OpenInBrowser("http://x/", reg, launcher, NoEnv));
  ASSERT_EQ(launcher.Calls.size(), 2u);
  EXPECT_EQ(launcher.Calls[1].first, "/s");
  // Name and Path of mine.desktop are still stored, so getting "Sys" shows that the facts follow
  // the chosen command and not the first candidate.
  EXPECT_EQ(std::get<TArgumentVector>(launcher.Calls[1].second),
            (TArgumentVector{"Sys", "http://x/"}));
  EXPECT_EQ(launcher.Folders.back(), "/srv/sys");
}

// An Exec line that breaks the rules raises EExecLineError instead of returning false, and the
// message names the desktop file when its Location is known.
TEST(OpenInBrowserTest, InvalidExecLineIsReported) {
  TMemoryRegistry reg{TMemoryRegistry::AssociationView};
  reg.Syntax = TCommandSyntax::DesktopExec;
  reg.SetText(TRootKey::ClassesRoot, ".htm", "", "b.desktop");
  const std::string key = "b.desktop\\shell\\open\\command";
  // The percent sign is followed by a blank. SplitCommandLine keeps such a sign as plain text,
  // whereas OpenInBrowser reports it.
  reg.SetText(TRootKey::ClassesRoot, key, "", "/b 50% %u");
  reg.SetText(TRootKey::ClassesRoot, key, "Location", "/apps/b.desktop");
  TRecordingLauncher launcher;
  try {
    OpenInBrowser("http://x/", reg, launcher, NoEnv);
    ADD_FAILURE() << "not reported";
  } catch (const EExecLineError& error) {
    EXPECT_STREQ(error.what(),
                 "The browser's command line in /apps/b.desktop is not valid: a percent sign "
                 "stands before ' '; \"%%\" is a literal one");
  }
  EXPECT_TRUE(launcher.Calls.empty());

  // Without a known file the message names none.
  TMemoryRegistry bare{TMemoryRegistry::AssociationView};
  bare.Syntax = TCommandSyntax::DesktopExec;
  bare.SetText(TRootKey::ClassesRoot, ".htm", "", "Browser");
  // The quote before %u has no partner, and no Location is stored for this class.
  bare.SetText(TRootKey::ClassesRoot, "Browser\\shell\\open\\command", "", "/b \"%u");
  try {
    OpenInBrowser("http://x/", bare, launcher, NoEnv);
    ADD_FAILURE() << "not reported";
  } catch (const EExecLineError& error) {
    EXPECT_STREQ(error.what(), "The browser's command line is not valid: a quote is left open");
  }
  // The launcher is the one from the first half, so this covers both: the error comes before a
  // start is attempted.
  EXPECT_TRUE(launcher.Calls.empty());
}

// The exception has to pass through OpenInBrowser. Turned into false it could not be told from a
// missing association.
TEST(OpenInBrowserTest, RegistryErrorReachesTheCaller) {
  TMemoryRegistry reg{TMemoryRegistry::AssociationView};
  reg.SetRaw(TRootKey::ClassesRoot, ".htm", "", {TRegDataType::Binary, {1, 2}});
  TRecordingLauncher launcher;
  EXPECT_THROW(OpenInBrowser("http://x", reg, launcher, NoEnv), ERegistryException);
  EXPECT_TRUE(launcher.Calls.empty());
}

}  // namespace
}  // namespace vantorel
