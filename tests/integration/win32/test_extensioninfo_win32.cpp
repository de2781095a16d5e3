// The browser start over the real registry and shell: a fake browser built
// beside the tests is registered for ".htm" and records the command line it
// was started with, so what arrives can be compared with what was built.
#include <windows.h>
// After windows.h, which it builds on.
#include <gtest/gtest.h>
#include <shellapi.h>

#include <functional>

#include "about/aboutform.h"
#include "about/extensioninfo.h"
#include "fake_systeminfo.h"
#include "integration/win32/winfixture.h"
#include "platform/assocview.h"
#include "platform/base/systemtext.h"
#include "platform/launcher.h"

namespace vantorel {
namespace {

using testing::TFakeSystemInfo;

// Relative to HKEY_CURRENT_USER. The user's choice sits in a subkey of this key, so deleting this
// tree deletes the choice with it.
const std::string FileExtsHtm =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.htm";

// wchar_t and char16_t are both 16 bits wide on Windows, so copying unit by unit between the two
// string types loses nothing.
std::wstring ToWide(const std::string& text) {
  const std::u16string wide = AnsiToWide(text);
  return std::wstring(wide.begin(), wide.end());
}

std::string ToNarrow(const std::wstring& text) {
  return WideToAnsi(std::u16string(text.begin(), text.end()));
}

// Keeps everything up to and including the last backslash, so C:\t\tests.exe gives
// C:\t\fakebrowser.exe.
std::wstring FakeBrowserPath() {
  wchar_t self[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
  std::wstring path(self, n);
  return path.substr(0, path.find_last_of(L'\\') + 1) + L"fakebrowser.exe";
}

// The system returns the words as one block, which a single LocalFree releases after they are
// copied. A null result gives an empty vector, as the count is then not used.
std::vector<std::wstring> SplitLikeTheProgram(const std::wstring& line) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(line.c_str(), &count);
  std::vector<std::wstring> out(words, words + (words ? count : 0));
  LocalFree(words);
  return out;
}

// Runs start, which should start the fake browser once, and gives the
// command line it recorded; empty when it never came.
std::wstring Recorded(const std::function<bool()>& start, bool& started) {
  // The counter separates calls within one process and the process id separates runs side by side,
  // so no two starts share a record file.
  static int run = 0;
  const std::wstring file = test::TempFolder() + L"vantorel-browser-" +
                            std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++run) +
                            L".txt";
  DeleteFileW(file.c_str());
  // Must be set before start runs, since a new process gets its copy of the environment when it is
  // created.
  SetEnvironmentVariableW(L"VANTOREL_FAKEBROWSER_RECORD", file.c_str());
  started = start();
  // started carries only what start returned. If the browser starts but leaves no record, started
  // stays true and the line is empty.
  if (!started) return {};
  // The browser runs on its own; give it a minute to leave its record.
  for (int i = 0; i < 600 && GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
    Sleep(100);
  // The file's existence is enough to begin reading: the fake browser writes to a ".part" file and
  // moves it to this name only when it is whole.
  std::wstring line;
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {};
  wchar_t buffer[4096];
  DWORD got = 0;
  // ReadFile counts bytes, so the count is divided by the size of a character. The record has no
  // terminator, hence the append by length.
  while (ReadFile(handle, buffer, sizeof buffer, &got, nullptr) && got > 0)
    line.append(buffer, got / sizeof(wchar_t));
  CloseHandle(handle);
  DeleteFileW(file.c_str());
  return line;
}

// ".htm" chosen by the user for the fake browser, as the Explorer records
// it; what was there before comes back afterwards.
class BrowserStartTest : public ::testing::Test {
 protected:
  // The old value and the key's existence have to be read before the import, which changes both.
  void SetUp() override {
    Before = test::RawQuery(HKEY_CURRENT_USER, FileExtsHtm, L"Application");
    KeyBefore = test::RawKeyExists(HKEY_CURRENT_USER, FileExtsHtm);
    const std::wstring app = L"Applications\\" + test::Wide(AppName);
    // Two entries work together: "Application" under the extension names a program, and that
    // program's key under Applications holds the command, in which %1 stands for the address.
    test::ImportReg(L"[HKEY_CURRENT_USER\\" + test::Wide(FileExtsHtm) + L"]\r\n\"Application\"=" +
                    test::RegQuoted(test::Wide(AppName)) + L"\r\n\r\n[HKEY_CLASSES_ROOT\\" + app +
                    L"\\shell\\open\\command]\r\n@=" +
                    test::RegQuoted(L"\"" + Browser + L"\" -url \"%1\"") + L"\r\n");
    ASSERT_NE(GetFileAttributesW(Browser.c_str()), INVALID_FILE_ATTRIBUTES) << "no fake browser";
  }
  void TearDown() override {
    test::DeleteTree(HKEY_CLASSES_ROOT, "Applications\\" + AppName);
    // Three cases: a former value is written back with its type and raw bytes; a key that was not
    // there goes as a whole; a key that was there without the value loses only the value, keeping
    // whatever else it holds.
    if (Before) {
      test::RawSet(HKEY_CURRENT_USER, FileExtsHtm, L"Application", Before->Type, Before->Data);
    } else if (!KeyBefore) {
      test::DeleteTree(HKEY_CURRENT_USER, FileExtsHtm);
    } else {
      HKEY key = nullptr;
      if (RegOpenKeyExW(HKEY_CURRENT_USER, test::Wide(FileExtsHtm).c_str(), 0, KEY_SET_VALUE,
                        &key) == ERROR_SUCCESS) {
        RegDeleteValueW(key, L"Application");
        RegCloseKey(key);
      }
    }
  }

  const std::string AppName =
      "vantorel-fakebrowser-" + std::to_string(GetCurrentProcessId()) + ".exe";
  const std::wstring Browser = FakeBrowserPath();
  std::optional<test::TRawValue> Before;
  bool KeyBefore = false;
  // Made before SetUp writes the registry and kept through the whole test, so the tests rely on
  // the view seeing later changes.
  std::unique_ptr<IAssociationView> View = CreateAssociationView();
  std::unique_ptr<ILauncher> Launcher = CreateLauncher();
};

TEST_F(BrowserStartTest, AboutLinksArriveUnchanged) {
  TFakeSystemInfo system{0x1234ABCDu, "BUILD-PC"};
  std::vector<std::string> opened;
  TAboutForm form(
      system,
      [&](const std::string& address) {
        opened.push_back(address);
        return OpenInBrowser(address, *View, *Launcher);
      },
      nullptr, nullptr);
  const std::vector<std::pair<std::string, std::function<void()>>> links = {
      {form.TolvaneAddress(), [&] { form.TolvaneLabelClick(); }},
      {form.HomeAddress(), [&] { form.HomeBtClick(); }},
      {form.DonateAddress(), [&] { form.DonateBtClick(); }},
      {form.ContactAddress(), [&] { form.ContactBtClick(); }},
  };
  // Each click goes through the form's callback into OpenInBrowser, so the whole path from button
  // to process is covered.
  for (const auto& [address, click] : links) {
    SCOPED_TRACE(address);
    ASSERT_FALSE(address.empty());
    opened.clear();
    bool started = false;
    const std::wstring line = Recorded(
        [&] {
          click();
          // A click returns nothing, so exactly one call of the callback counts as started. A
          // launch that fails behind it shows up as an empty line at the size check below.
          return opened.size() == 1;
        },
        started);
    ASSERT_TRUE(started);
    ASSERT_EQ(opened.front(), address);
    // The parameters as the registered command builds them, and nothing else.
    const std::wstring parameters = L"-url \"" + ToWide(address) + L"\"";
    // Guards the subtraction below, which is unsigned and would wrap for a line shorter than the
    // parameters.
    ASSERT_GE(line.size(), parameters.size());
    // The raw tail is compared before any splitting, because splitting removes quotes and would
    // hide a change in them.
    EXPECT_EQ(line.substr(line.size() - parameters.size()), parameters) << ToNarrow(line);
    const auto words = SplitLikeTheProgram(line);
    ASSERT_EQ(words.size(), 3u) << ToNarrow(line);
    // Compared without regard to case, as Windows file names are.
    EXPECT_EQ(_wcsicmp(words[0].c_str(), Browser.c_str()), 0) << ToNarrow(words[0]);
    EXPECT_EQ(words[1], L"-url");
    EXPECT_EQ(ToNarrow(words[2]), address);
  }
}

// The user's choice in Settings (Default apps) lives in its own key and
// decides over the older values; without it they decide again.
TEST_F(BrowserStartTest, UserChoiceDecidesWhichBrowserStarts) {
  const std::string chosen = "VantorelChosenHTML-" + std::to_string(GetCurrentProcessId());
  const std::string choiceKey = FileExtsHtm + "\\UserChoice";
  // The test deletes this key at its end, so it must not begin with one that it did not create
  // itself.
  ASSERT_FALSE(test::RawKeyExists(HKEY_CURRENT_USER, choiceKey)) << "a choice left by another run";
  test::ImportReg(L"[HKEY_CURRENT_USER\\" + test::Wide(choiceKey) + L"]\r\n\"ProgId\"=" +
                  test::RegQuoted(test::Wide(chosen)) + L"\r\n\r\n[HKEY_CLASSES_ROOT\\" +
                  test::Wide(chosen) + L"\\shell\\open\\command]\r\n@=" +
                  test::RegQuoted(L"\"" + Browser + L"\" -chosen \"%1\"") + L"\r\n");
  bool started = false;
  std::wstring line =
      Recorded([&] { return OpenInBrowser("http://x.test/", *View, *Launcher); }, started);
  ASSERT_TRUE(started);
  // The switch tells which command ran: -chosen comes from the user's choice, -url from the entry
  // made in SetUp. at() throws on an empty record instead of reading past the end.
  EXPECT_EQ(SplitLikeTheProgram(line).at(1), L"-chosen") << ToNarrow(line);

  // The chosen program is gone: the older values decide.
  test::DeleteTree(HKEY_CLASSES_ROOT, chosen);
  line = Recorded([&] { return OpenInBrowser("http://x.test/", *View, *Launcher); }, started);
  // Removed ahead of the assertion, since a failed one would leave the function, and TearDown
  // clears this subkey only where the whole extension key was absent before.
  test::DeleteTree(HKEY_CURRENT_USER, choiceKey);
  ASSERT_TRUE(started);
  EXPECT_EQ(SplitLikeTheProgram(line).at(1), L"-url") << ToNarrow(line);
}

TEST_F(BrowserStartTest, WindowsParametersAreHandedOnAsBuilt) {
  // Text that any second splitting or quoting would change.
  const std::string text = "-a  \"b c\" d\\\"e ^& %PATH% |x \"\"";
  bool started = false;
  const std::wstring line = Recorded(
      [&] { return Launcher->Launch(ToNarrow(Browser), TWindowsParameters{text}); }, started);
  ASSERT_TRUE(started);
  // The launcher puts one space between the program and the text; the text itself must follow
  // unaltered.
  const std::wstring expected = L" " + ToWide(text);
  ASSERT_GT(line.size(), expected.size());
  EXPECT_EQ(line.substr(line.size() - expected.size()), expected) << ToNarrow(line);
  EXPECT_EQ(_wcsicmp(SplitLikeTheProgram(line).front().c_str(), Browser.c_str()), 0);
}

TEST_F(BrowserStartTest, ArgumentVectorArrivesWordForWord) {
  // Each word needs its own care in quoting. An empty one must be written as "" or it would vanish
  // and shift the rest. For two backslashes before a quote, the line needs five: both doubled,
  // plus one for the quote.
  const TArgumentVector arguments = {"plain", "two words",       "quote\"inside", "trailing\\",
                                     "",      "back\\\\\"slash", "tab\there"};
  bool started = false;
  const std::wstring line =
      Recorded([&] { return Launcher->Launch(ToNarrow(Browser), arguments); }, started);
  ASSERT_TRUE(started);
  const auto words = SplitLikeTheProgram(line);
  // One more than the arguments, for the program itself at index 0; hence the i + 1 below.
  ASSERT_EQ(words.size(), arguments.size() + 1) << ToNarrow(line);
  for (std::size_t i = 0; i < arguments.size(); ++i)
    EXPECT_EQ(ToNarrow(words[i + 1]), arguments[i]) << i;
}

TEST_F(BrowserStartTest, WhatCannotBeStartedGivesFalse) {
  const std::string missing = ToNarrow(test::TempFolder()) + "no-such-browser-here.exe";
  EXPECT_FALSE(Launcher->Launch(missing, TWindowsParameters{"x"}));
  EXPECT_FALSE(Launcher->Launch("", TWindowsParameters{"x"}));
  // The explicit length 3 keeps the zero character in the string. A command line ends at its first
  // zero, so only "a" could arrive; the launch is refused instead.
  EXPECT_FALSE(Launcher->Launch(ToNarrow(Browser), TWindowsParameters{std::string("a\0b", 3)}));
}

}  // namespace
}  // namespace vantorel
