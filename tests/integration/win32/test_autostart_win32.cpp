// The login entry in the per-user Run key: written as the quoted program
// path and "/autorun", read back through the registry itself, removed when
// turned off, and never written where the key is missing.
#include <gtest/gtest.h>
#include <windows.h>

#include "integration/win32/winfixture.h"
#include "platform/autostart.h"
#include "platform/win32/runkey.h"

namespace vantorel {
namespace {

using test::RawQuery;
using test::Utf16Bytes;

class RunKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::RawKeyExists(HKEY_CURRENT_USER, RunKeyPath)) << "no Run key to test with";
  }
  void TearDown() override {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, test::Wide(RunKeyPath).c_str(), 0, KEY_SET_VALUE, &key) ==
        ERROR_SUCCESS) {
      RegDeleteValueW(key, test::Wide(Name).c_str());
      RegCloseKey(key);
    }
  }
  std::optional<test::TRawValue> Entry() const {
    return RawQuery(HKEY_CURRENT_USER, RunKeyPath, test::Wide(Name));
  }

  const std::string Name = "VantorelTest-" + std::to_string(GetCurrentProcessId());
  std::unique_ptr<IAutostart> Autostart = CreateAutostart();
};

TEST_F(RunKeyTest, TurningOnWritesQuotedPathAndSwitchTurningOffDeletesIt) {
  ASSERT_TRUE(Autostart->KeyOpens());
  EXPECT_FALSE(Autostart->Exists(Name));
  ASSERT_TRUE(Autostart->Write(Name, "C:\\Program Files\\Vantorel\\vantorel.exe"));
  auto entry = Entry();
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->Type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(entry->Data, Utf16Bytes(L"\"C:\\Program Files\\Vantorel\\vantorel.exe\" /autorun"));
  EXPECT_TRUE(Autostart->Exists(Name));

  // Off and on again after a move: the entry names the new place.
  EXPECT_TRUE(Autostart->Remove(Name));
  EXPECT_FALSE(Entry());
  EXPECT_FALSE(Autostart->Exists(Name));
  EXPECT_FALSE(Autostart->Remove(Name));
  ASSERT_TRUE(Autostart->Write(Name, "D:\\Tools\\vantorel.exe"));
  EXPECT_EQ(Entry()->Data, Utf16Bytes(L"\"D:\\Tools\\vantorel.exe\" /autorun"));
}

// The menu item takes these words, which Windows users know it by.
TEST_F(RunKeyTest, CaptionIsWindowsOwnWords) {
  EXPECT_EQ(Autostart->Caption(), "Start with Windows");
}

TEST_F(RunKeyTest, AnyValueOfThatNameCountsAsTheEntry) {
  // Only existence is tested; the data may point to another copy or be odd.
  test::RawSet(HKEY_CURRENT_USER, RunKeyPath, test::Wide(Name), REG_DWORD, test::DWordBytes(7));
  EXPECT_TRUE(Autostart->Exists(Name));
  EXPECT_TRUE(Autostart->Remove(Name));
  EXPECT_FALSE(Entry());
}

TEST_F(RunKeyTest, PathThatWouldMakeAnotherCommandLineIsRefused) {
  for (const std::string& path :
       {std::string(), std::string("C:\\a\" /evil \"b.exe"), std::string("C:\\a\0b.exe", 10)}) {
    EXPECT_FALSE(Autostart->Write(Name, path));
    EXPECT_FALSE(Entry());
  }
}

TEST(RunKeyMissingTest, NothingOpensAndNothingIsCreated) {
  test::TThrowawayKey parent("runkey");
  const std::string path = parent.Path + "\\Run";
  auto autostart = CreateRunKeyAutostart(path);
  EXPECT_FALSE(autostart->KeyOpens());
  EXPECT_FALSE(autostart->Exists("Vantorel"));
  EXPECT_FALSE(autostart->Write("Vantorel", "C:\\vantorel.exe"));
  EXPECT_FALSE(autostart->Remove("Vantorel"));
  EXPECT_FALSE(test::RawKeyExists(HKEY_CURRENT_USER, path));
}

TEST(RunKeyLockedTest, KeyThatCannotBeOpenedCountsAsMissing) {
  test::TThrowawayKey parent("runkey");
  const std::string path = parent.Path + "\\Run";
  test::RawSet(HKEY_CURRENT_USER, path, L"Vantorel", REG_SZ, Utf16Bytes(L"x"));
  test::TLockedKey lock(HKEY_CURRENT_USER, path);
  ASSERT_TRUE(lock.Ok);
  auto autostart = CreateRunKeyAutostart(path);
  EXPECT_FALSE(autostart->KeyOpens());
  EXPECT_FALSE(autostart->Exists("Vantorel"));
  EXPECT_FALSE(autostart->Write("Vantorel", "C:\\vantorel.exe"));
}

}  // namespace
}  // namespace vantorel
