// File associations read from the real registry, with fixtures loaded by
// reg.exe: the user's choice before the classes, the default verb's command
// as stored, and the faults a damaged association can have.
#include <gtest/gtest.h>
#include <windows.h>

#include "about/extensioninfo.h"
#include "integration/win32/winfixture.h"
#include "platform/assocview.h"

namespace vantorel {
namespace {

// The process id goes into each key name, so two runs at the same time do not disturb each other
// and the cleanup deletes just this run's keys.
const std::string Tag = std::to_string(GetCurrentProcessId());
// The per-user records that come before the classes. It ends in a backslash so that an extension
// can be appended directly.
const std::string FileExts = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";

std::wstring W(const std::string& text) {
  return test::Wide(text);
}

// A string stored as REG_EXPAND_SZ, in the hex(2) form of a .reg file.
std::wstring ExpandString(const std::wstring& text) {
  // The bytes follow as two-digit hex numbers with commas between them: the letter A, stored as 41
  // 00, begins the value with hex(2):41,00.
  std::wstring out = L"hex(2):";
  const auto bytes = test::Utf16Bytes(text);
  wchar_t buffer[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    swprintf(buffer, 4, L"%02x", bytes[i]);
    out += (i ? L"," : L"") + std::wstring(buffer);
  }
  return out;
}

// The registry fixtures are loaded once for the whole suite and shared by its tests, which must
// therefore leave them as they are. Each test gets a view of its own.
class AssociationViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::wstring t = W(Tag);
    // The bracket is left open; each use adds the extension and closes it.
    const std::wstring user = L"[HKEY_CURRENT_USER\\" + W(FileExts);
    // The value is inserted as it is, so the caller passes it in .reg form: quoted text, a dword
    // or hex bytes. The blank line at the end separates it from the next key.
    const auto command = [](const std::wstring& cls, const std::wstring& verb,
                            const std::wstring& value) {
      return L"[HKEY_CLASSES_ROOT\\" + cls + L"\\shell\\" + verb + L"\\command]\r\n@=" + value +
             L"\r\n\r\n";
    };
    std::wstring body;
    // The classes every extension below may point to.
    body += command(L"Applications\\vtapp" + t + L".exe", L"open",
                    test::RegQuoted(L"\"C:\\App\\app.exe\" \"%1\""));
    body += command(L"VT" + t + L".Prog", L"open", test::RegQuoted(L"C:\\Prog\\prog.exe %1"));
    body += command(L"VT" + t + L".Class", L"open", test::RegQuoted(L"C:\\Class\\class.exe %1"));
    body += command(L"SystemFileAssociations\\vt" + t + L"type", L"open",
                    test::RegQuoted(L"C:\\Perceived\\p.exe %1"));
    // The default verb is empty and there is no "open" key, so the command has to be found under
    // the one verb that exists, opennew.
    body += L"[HKEY_CLASSES_ROOT\\VT" + t + L".New\\shell]\r\n@=\"\"\r\n\r\n";
    body += command(L"VT" + t + L".New", L"opennew", test::RegQuoted(L"C:\\New\\new.exe %1"));
    // Both open and edit have commands. Getting edit.exe shows that the named default verb goes
    // before "open".
    body += L"[HKEY_CLASSES_ROOT\\VT" + t + L".Verb\\shell]\r\n@=\"edit\"\r\n\r\n";
    body += command(L"VT" + t + L".Verb", L"open", test::RegQuoted(L"C:\\Open\\open.exe %1"));
    body += command(L"VT" + t + L".Verb", L"edit", test::RegQuoted(L"C:\\Edit\\edit.exe %1"));
    body += command(L"VT" + t + L".Exp", L"open", ExpandString(L"%SystemRoot%\\x.exe \"%1\""));
    // A number where a command text belongs, for the test of the wrapper's error.
    body += command(L"VT" + t + L".Dw", L"open", L"dword:00000001");
    // The command itself is good; the fault comes later, from the lock that a test puts on the
    // shell key.
    body += command(L"VT" + t + L".Lock", L"open", test::RegQuoted(L"C:\\Lock\\lock.exe %1"));

    // The extensions.
    body += user + L".vtuser" + t + L"]\r\n\"Application\"=\"vtapp" + t +
            L".exe\"\r\n\"ProgID\"=\"VT" + t + L".Prog\"\r\n\r\n";
    // With this, .vtuser has an application, a user's class, a class and a perceived type, each
    // with a different command, so the result tells which one was tried first.
    body += L"[HKEY_CLASSES_ROOT\\.vtuser" + t + L"]\r\n@=\"VT" + t +
            L".Class\"\r\n\"PerceivedType\"=\"vt" + t + L"type\"\r\n\r\n";
    // An Application value that is present but empty must count as none and let ProgID decide.
    body += user + L".vtprog" + t + L"]\r\n\"Application\"=\"\"\r\n\"ProgID\"=\"VT" + t +
            L".Prog\"\r\n\r\n";
    body += L"[HKEY_CLASSES_ROOT\\.vtprog" + t + L"]\r\n@=\"VT" + t + L".Class\"\r\n\r\n";
    body += user + L".vtempty" + t + L"]\r\n\r\n";
    body += L"[HKEY_CLASSES_ROOT\\.vtempty" + t + L"]\r\n@=\"VT" + t + L".Class\"\r\n\r\n";
    // No class is named here, which leaves the perceived type as the one way to a command.
    body +=
        L"[HKEY_CLASSES_ROOT\\.vtperc" + t + L"]\r\n\"PerceivedType\"=\"vt" + t + L"type\"\r\n\r\n";
    // Lower-cases the class name for the extension: New gives .vtnew plus the tag, pointing to the
    // class VT, tag, .New.
    for (const wchar_t* cls : {L"New", L"Verb", L"Exp", L"Dw", L"Lock"}) {
      std::wstring ext = cls;
      for (auto& c : ext) c = static_cast<wchar_t>(towlower(c));
      body +=
          L"[HKEY_CLASSES_ROOT\\.vt" + ext + t + L"]\r\n@=\"VT" + t + L"." + cls + L"\"\r\n\r\n";
    }
    test::ImportReg(body);
  }

  // The names repeat those of the setup by hand. A key added there must be added here too, or it
  // stays in the registry after the run.
  static void TearDownTestSuite() {
    for (const char* cls : {".Prog", ".Class", ".New", ".Verb", ".Exp", ".Dw", ".Lock"})
      test::DeleteTree(HKEY_CLASSES_ROOT, "VT" + Tag + cls);
    test::DeleteTree(HKEY_CLASSES_ROOT, "Applications\\vtapp" + Tag + ".exe");
    test::DeleteTree(HKEY_CLASSES_ROOT, "SystemFileAssociations\\vt" + Tag + "type");
    // Each name is deleted under both roots, although just user, prog and empty have a per-user
    // record.
    for (const char* ext : {"user", "prog", "empty", "perc", "new", "verb", "exp", "dw", "lock"}) {
      test::DeleteTree(HKEY_CLASSES_ROOT, ".vt" + std::string(ext) + Tag);
      test::DeleteTree(HKEY_CURRENT_USER, FileExts + ".vt" + ext + Tag);
    }
  }

  std::unique_ptr<IAssociationView> View = CreateAssociationView();
};

struct TAssociationCase {
  const char* Ext;  // the tag follows
  bool Found;
  const char* Command;
};

// The first source that yields a command wins, and the text comes back exactly as stored, with %1
// and %SystemRoot% left in place.
TEST_F(AssociationViewTest, CommandIsChosenInTheRegisteredOrder) {
  const TAssociationCase cases[] = {
      {".vtuser", true, "\"C:\\App\\app.exe\" \"%1\""},  // the user's application wins
      {".vtprog", true, "C:\\Prog\\prog.exe %1"},        // then the user's class
      {".vtempty", true, "C:\\Class\\class.exe %1"},     // an empty record leaves it to the class
      {".vtperc", true, "C:\\Perceived\\p.exe %1"},      // then the perceived type
      {".vtnew", true, "C:\\New\\new.exe %1"},           // no default verb, no "open"
      {".vtverb", true, "C:\\Edit\\edit.exe %1"},        // the default verb named
      {".vtexp", true, "%SystemRoot%\\x.exe \"%1\""},    // as stored, not expanded
      {".vtnone", false, ""},
  };
  EXPECT_EQ(View->CommandSyntax(), TCommandSyntax::WindowsCommandLine);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Ext);
    // Filled beforehand so that .vtnone shows the output is cleared when nothing is found, not
    // left as it was.
    std::string command = "stale", icon;
    int32_t iconIndex = 0;
    EXPECT_EQ(GetExtAssociation(*View, c.Ext + Tag, command, icon, iconIndex), c.Found);
    EXPECT_EQ(command, c.Command);
  }
}

// The quotes in the message are empty because the command is the key's default value, which has no
// name. Catching the error by hand lets the test compare that text.
TEST_F(AssociationViewTest, CommandThatIsNotTextRaisesTheWrappersError) {
  std::string command, icon;
  int32_t iconIndex = 0;
  try {
    GetExtAssociation(*View, ".vtdw" + Tag, command, icon, iconIndex);
    ADD_FAILURE() << "no error";
  } catch (const ERegistryException& error) {
    EXPECT_STREQ(error.what(), "Invalid data type for ''");
  }
}

// A class whose shell key is closed to the reader still counts as found, with an empty command.
// That differs from an unknown extension, which gives false.
TEST_F(AssociationViewTest, ShellKeyThatCannotBeOpenedGivesNoCommand) {
  test::TLockedKey lock(HKEY_CLASSES_ROOT, "VT" + Tag + ".Lock\\shell");
  // Without the lock the stored lock.exe command would be returned and the checks below would mean
  // nothing.
  ASSERT_TRUE(lock.Ok);
  std::string command = "stale";
  EXPECT_TRUE(GetShellCommand(*View, "VT" + Tag + ".Lock", command));
  EXPECT_EQ(command, "");
  std::string icon;
  int32_t iconIndex = 0;
  EXPECT_TRUE(GetExtAssociation(*View, ".vtlock" + Tag, command, icon, iconIndex));
  EXPECT_EQ(command, "");
}

TEST_F(AssociationViewTest, ViewNeitherCreatesNorWrites) {
  const std::string missing = "VT" + Tag + ".Missing";
  EXPECT_EQ(View->OpenKey(TRootKey::ClassesRoot, missing, true, false), nullptr);
  // Confirms that the attempt to open the missing key did not make it.
  EXPECT_FALSE(View->KeyExists(TRootKey::ClassesRoot, missing));
  auto key = View->OpenKey(TRootKey::ClassesRoot, "VT" + Tag + ".Class", true, false);
  ASSERT_NE(key, nullptr);
  // A refused write is reported through the return value, not by an exception.
  EXPECT_FALSE(key->SetValue("", TRegistry::StringValue("C:\\other.exe")));
  EXPECT_FALSE(key->DeleteValue("PerceivedType"));
  std::string command;
  // Reads the command once more, since a false return alone would not prove that the stored value
  // is unchanged.
  EXPECT_TRUE(GetShellCommand(*View, "VT" + Tag + ".Class", command));
  EXPECT_EQ(command, "C:\\Class\\class.exe %1");
}

}  // namespace
}  // namespace vantorel
