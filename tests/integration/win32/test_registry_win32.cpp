// The settings store on the real registry: what is written reads back, and
// values written by other means read as the registry wrapper promises.
#include <gtest/gtest.h>
#include <windows.h>

#include "integration/win32/winfixture.h"
#include "platform/registry.h"

namespace vantorel {
namespace {

using test::DWordBytes;
using test::RawQuery;
using test::RawSet;
using test::Utf16Bytes;

// Exercises the settings wrapper from both sides: values written through TRegistry are inspected
// with raw registry calls, and values stored raw are read through TRegistry. Every test works
// below the throwaway key held here and reaches the registry through the one shared IRegistry. A
// TRegistry works on the key it opened last, so OpenKey or OpenKeyReadOnly comes before any
// reading or writing of values. Missing values read as false or empty text, while a wrong type or
// a refused write raises ERegistryException with an exact message.
class UserRegistryTest : public ::testing::Test {
 protected:
  test::TThrowawayKey Key{"registry"};
  std::unique_ptr<IRegistry> Registry = CreateUserRegistry();
};

TEST_F(UserRegistryTest, WrittenValuesHaveTheirRegistryTypesAndReadBack) {
  {
    // The writer lives only in this block, so the checks below see what reached the registry and
    // not something the object still holds.
    TRegistry reg(*Registry);
    ASSERT_TRUE(reg.OpenKey(Key.Path, true));
    reg.WriteBool("BusyAlert", true);
    reg.WriteBool("SaveLog", false);
    reg.WriteString("LogFile", "C:\\Logs\\Vantorel.log");
  }
  auto busy = RawQuery(HKEY_CURRENT_USER, Key.Path, L"BusyAlert");
  ASSERT_TRUE(busy);
  EXPECT_EQ(busy->Type, static_cast<DWORD>(REG_DWORD));
  // A bool is stored as a whole DWORD, so true is the four bytes 1, 0, 0, 0.
  EXPECT_EQ(busy->Data, DWordBytes(1));
  auto save = RawQuery(HKEY_CURRENT_USER, Key.Path, L"SaveLog");
  ASSERT_TRUE(save);
  EXPECT_EQ(save->Data, DWordBytes(0));
  // UTF-16 with the terminating NUL counted in the size.
  auto log = RawQuery(HKEY_CURRENT_USER, Key.Path, L"LogFile");
  ASSERT_TRUE(log);
  EXPECT_EQ(log->Type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(log->Data, Utf16Bytes(L"C:\\Logs\\Vantorel.log"));

  // A new object that opens the key read-only shows that reading needs no right to write.
  TRegistry reg(*Registry);
  ASSERT_TRUE(reg.OpenKeyReadOnly(Key.Path));
  EXPECT_TRUE(reg.ReadBool("BusyAlert"));
  EXPECT_FALSE(reg.ReadBool("SaveLog"));
  EXPECT_EQ(reg.ReadString("LogFile"), "C:\\Logs\\Vantorel.log");
}

TEST_F(UserRegistryTest, NamesAndTextGoThroughTheAnsiCodePage) {
  // The bytes written below stand for é and the euro sign only in code page 1252; elsewhere the
  // expected UTF-16 would be different.
  if (GetACP() != 1252) GTEST_SKIP() << "needs the Western code page, have " << GetACP();
  {
    TRegistry reg(*Registry);
    ASSERT_TRUE(reg.OpenKey(Key.Path, true));
    reg.WriteString("Caf\xE9", "D:\\R\xE9sum\xE9\\\x80.log");  // é and the euro sign
  }
  auto raw = RawQuery(HKEY_CURRENT_USER, Key.Path, L"Caf\u00E9");
  ASSERT_TRUE(raw);
  // Byte E9 has become U+00E9 and byte 80 has become U+20AC, so the text was converted and not
  // just widened byte by byte.
  EXPECT_EQ(raw->Data, Utf16Bytes(L"D:\\R\u00E9sum\u00E9\\\u20AC.log"));

  // A character the code page lacks reads as '?', never as a look-alike.
  RawSet(HKEY_CURRENT_USER, Key.Path, L"Other", REG_SZ, Utf16Bytes(L"\u0100x\u20AC"));
  TRegistry reg(*Registry);
  ASSERT_TRUE(reg.OpenKeyReadOnly(Key.Path));
  EXPECT_EQ(reg.ReadString("Caf\xE9"), "D:\\R\xE9sum\xE9\\\x80.log");
  // Windows' best-fit conversion would turn U+0100 into a plain 'A'. The '?' shows that this is
  // switched off, while the euro sign still maps to byte 80.
  EXPECT_EQ(reg.ReadString("Other"), "?x\x80");
}

// One raw value with the outcome of both readers. Type and Data are stored as given, so they may
// contradict each other, as in a DWORD of two bytes.
struct TStoredCase {
  const char* Label;
  DWORD Type;
  std::vector<uint8_t> Data;
  const char* Bool;    // what ReadBool gives, or the message it raises after '!'
  const char* String;  // the same for ReadString
};

TEST_F(UserRegistryTest, ValuesStoredByOthersReadAsTheWrapperSays) {
  const auto sz = [](const std::wstring& text, bool terminated = true) {
    return Utf16Bytes(text, terminated);
  };
  // ReadBool takes a REG_DWORD of up to four bytes and fills missing ones with zero: {1, 0} reads
  // as 1 and no data as 0, while eight bytes raise an error of their own. ReadString takes REG_SZ
  // and REG_EXPAND_SZ, stops at the first NUL and drops half a character, so the five bytes of a,
  // b and a lone 'c' give "ab".
  const std::vector<TStoredCase> cases = {
      {"dword 1", REG_DWORD, DWordBytes(1), "1", "!Invalid data type for 'V'"},
      {"dword 2 is on", REG_DWORD, DWordBytes(2), "1", "!Invalid data type for 'V'"},
      {"dword 0", REG_DWORD, DWordBytes(0), "0", "!Invalid data type for 'V'"},
      {"short dword zero-filled", REG_DWORD, {1, 0}, "1", "!Invalid data type for 'V'"},
      {"empty dword", REG_DWORD, {}, "0", "!Invalid data type for 'V'"},
      {"long dword",
       REG_DWORD,
       {1, 0, 0, 0, 0, 0, 0, 0},
       "!Failed to get data for 'V'",
       "!Invalid data type for 'V'"},
      {"binary", REG_BINARY, DWordBytes(1), "!Invalid data type for 'V'",
       "!Invalid data type for 'V'"},
      {"qword",
       REG_QWORD,
       {1, 0, 0, 0, 0, 0, 0, 0},
       "!Invalid data type for 'V'",
       "!Invalid data type for 'V'"},
      {"string", REG_SZ, sz(L"C:\\x.log"), "!Invalid data type for 'V'", "C:\\x.log"},
      {"expand string taken literally", REG_EXPAND_SZ, sz(L"%TEMP%\\x.log"),
       "!Invalid data type for 'V'", "%TEMP%\\x.log"},
      {"string ends at its first NUL", REG_SZ, sz(std::wstring(L"ab\0cd", 5)),
       "!Invalid data type for 'V'", "ab"},
      {"string without its NUL", REG_SZ, sz(L"ab", false), "!Invalid data type for 'V'", "ab"},
      {"string with an odd byte",
       REG_SZ,
       {'a', 0, 'b', 0, 'c'},
       "!Invalid data type for 'V'",
       "ab"},
      {"string without data", REG_SZ, {}, "!Invalid data type for 'V'", ""},
      {"multi string", REG_MULTI_SZ, sz(std::wstring(L"a\0b\0", 4)), "!Invalid data type for 'V'",
       "!Invalid data type for 'V'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    // Each round overwrites the same value, which is why every expected message can name 'V'.
    RawSet(HKEY_CURRENT_USER, Key.Path, L"V", c.Type, c.Data);
    TRegistry reg(*Registry);
    ASSERT_TRUE(reg.OpenKey(Key.Path, false));
    EXPECT_TRUE(reg.ValueExists("V"));
    // The reader is passed as a callable so that it runs inside the try block; evaluated as an
    // argument, its exception would escape the check.
    const auto check = [](const char* expected, auto read) {
      if (expected[0] == '!') {
        try {
          read();
          ADD_FAILURE() << "no error, expected " << expected + 1;
        } catch (const ERegistryException& error) {
          // The + 1 steps over the '!' marker, leaving the bare message.
          EXPECT_STREQ(error.what(), expected + 1);
        }
      } else {
        EXPECT_EQ(read(), expected);
      }
    };
    // The bool becomes "1" or "0" so that one check can compare both readers as text.
    check(c.Bool, [&] { return std::string(reg.ReadBool("V") ? "1" : "0"); });
    check(c.String, [&] { return reg.ReadString("V"); });
  }
}

TEST_F(UserRegistryTest, MissingValuesReadAsEmptyAndDeletionIsTold) {
  TRegistry reg(*Registry);
  ASSERT_TRUE(reg.OpenKey("\\" + Key.Path, true));  // a leading backslash is dropped
  EXPECT_TRUE(test::RawKeyExists(HKEY_CURRENT_USER, Key.Path));
  EXPECT_FALSE(reg.ValueExists("BusyAlert"));
  // A missing value is not an error for either reader, unlike one of the wrong type.
  EXPECT_FALSE(reg.ReadBool("BusyAlert"));
  EXPECT_EQ(reg.ReadString("LogFile"), "");

  reg.WriteString("LogFile", "x");
  // The result tells whether there was something to delete, so the same call gives true here and
  // false once the value is gone.
  EXPECT_TRUE(reg.DeleteValue("LogFile"));
  EXPECT_FALSE(RawQuery(HKEY_CURRENT_USER, Key.Path, L"LogFile"));
  EXPECT_FALSE(reg.DeleteValue("LogFile"));
}

TEST_F(UserRegistryTest, KeyIsCreatedOnlyWhenAsked) {
  const std::string path = Key.Path + "\\Settings";
  TRegistry reg(*Registry);
  EXPECT_FALSE(reg.KeyExists(path));
  EXPECT_FALSE(reg.OpenKey(path, false));
  // Asked again because a failed open must not leave the key behind.
  EXPECT_FALSE(reg.KeyExists(path));
  EXPECT_TRUE(reg.OpenKey(path, true));
  EXPECT_TRUE(reg.KeyExists(path));
}

TEST_F(UserRegistryTest, BatchStoresEveryValue) {
  TRegistry reg(*Registry);
  ASSERT_TRUE(reg.OpenKey(Key.Path, true));
  // The batch mixes types: BoolValue entries arrive as DWORDs and the StringValue entry as
  // terminated UTF-16, just as the single writes store them.
  reg.WriteValues({{"BusyAlert", TRegistry::BoolValue(false)},
                   {"SaveLog", TRegistry::BoolValue(true)},
                   {"LogFile", TRegistry::StringValue("C:\\v.log")}});
  EXPECT_EQ(RawQuery(HKEY_CURRENT_USER, Key.Path, L"BusyAlert")->Data, DWordBytes(0));
  EXPECT_EQ(RawQuery(HKEY_CURRENT_USER, Key.Path, L"SaveLog")->Data, DWordBytes(1));
  EXPECT_EQ(RawQuery(HKEY_CURRENT_USER, Key.Path, L"LogFile")->Data, Utf16Bytes(L"C:\\v.log"));
  EXPECT_EQ(Registry->TakeProblems(), "");
}

TEST_F(UserRegistryTest, NameWithNulIsRefusedNotCutShort) {
  TRegistry reg(*Registry);
  ASSERT_TRUE(reg.OpenKey(Key.Path, true));
  // "Log" is what the name below would become if it were cut at its NUL, so damage to this value
  // would reveal the cut.
  reg.WriteString("Log", "keep");
  // The length 8 counts three letters, the NUL and four more letters; without it the string would
  // end at "Log".
  const std::string name("Log\0File", 8);
  try {
    reg.WriteString(name, "lost");
    ADD_FAILURE() << "no error";
  } catch (const ERegistryException& error) {
    // Both sides are compared as C strings, so the comparison ends at the NUL inside the name.
    EXPECT_STREQ(error.what(), ("Failed to set data for '" + name + "'").c_str());
  }
  EXPECT_EQ(reg.ReadString("Log"), "keep");
  // A shortened name would find "Log" here, and the deletion that follows would remove it.
  EXPECT_FALSE(reg.ValueExists(name));
  EXPECT_FALSE(reg.DeleteValue(name));
  EXPECT_TRUE(reg.ValueExists("Log"));
}

TEST_F(UserRegistryTest, KeyThatCannotBeOpenedReadsAsNothingAndRefusesWrites) {
  const std::string path = Key.Path + "\\Locked";
  // The value has to be stored before the lock shuts the key. It is 1, so a false from ReadBool
  // further down means it was not read, not that false was stored.
  RawSet(HKEY_CURRENT_USER, path, L"BusyAlert", REG_DWORD, DWordBytes(1));
  test::TLockedKey lock(HKEY_CURRENT_USER, path);
  ASSERT_TRUE(lock.Ok);
  HKEY probe = nullptr;
  // An account that gets past the lock would make the checks below meaningless, so the refusal is
  // first proved with a direct call.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, test::Wide(path).c_str(), 0, KEY_READ, &probe),
            ERROR_ACCESS_DENIED)
      << "the lock does not hold here";

  TRegistry reg(*Registry);
  // The key still counts as existing, which separates a refused key from a missing one.
  EXPECT_TRUE(reg.KeyExists(path));
  EXPECT_FALSE(reg.OpenKeyReadOnly(path));
  // Asking for creation does not help either, since the key is already there and access to it is
  // what fails.
  EXPECT_FALSE(reg.OpenKey(path, true));
  EXPECT_FALSE(reg.ValueExists("BusyAlert"));
  EXPECT_FALSE(reg.ReadBool("BusyAlert"));
  EXPECT_EQ(reg.ReadString("LogFile"), "");
  try {
    // Reads without an open key fall back quietly to defaults, but a write must raise, or the
    // caller would believe the setting was saved.
    reg.WriteBool("BusyAlert", false);
    ADD_FAILURE() << "no error";
  } catch (const ERegistryException& error) {
    EXPECT_STREQ(error.what(), "Failed to set data for 'BusyAlert'");
  }
}

}  // namespace
}  // namespace vantorel
