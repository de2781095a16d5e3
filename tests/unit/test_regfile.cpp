// The regedit text syntax in memory: what is read, what is written back.
#include <gtest/gtest.h>

#include <string>

#include "support/regfile.h"

namespace vantorel {
namespace {

// Lookups pass this spelling, while the first test also asks for the key in other letter case, so
// key names have to match regardless of case.
const std::string Key = "HKEY_CURRENT_USER\\Software\\Maker\\Product";

// Takes UTF-8 bytes and adds no terminating zero: Text("n") holds the single byte 'n'. The hex
// forms below do end in 00,00, so parsing has to drop that terminator and writing has to put it
// back.
TRegValue Text(const std::string& text, TRegDataType type = TRegDataType::String) {
  return {type, {text.begin(), text.end()}};
}

TEST(RegFile, ReadsEveryFormAndWritesAnUnchangedFileBackByteForByte) {
  const std::string text =
      "Windows Registry Editor Version 5.00\r\n"
      "\r\n"
      "; kept\r\n"
      "[HKEY_CURRENT_USER\\Software\\Maker\\Product]\r\n"
      "\"Quoted\"=\"a \\\"b\\\" \\\\c\"\r\n"
      "\"Number\"=dword:0000002a\r\n"
      // U+00E4 and U+1F600 as UTF-16, the pair split over two lines.
      "\"Expand\"=hex(2):e4,00,3d,d8,\\\r\n"
      "  00,de,00,00\r\n"
      "@=hex:01,ff\r\n";
  TRegParseError error;
  auto file = TRegFile::Parse(text, &error);
  ASSERT_TRUE(file) << error.Line << ": " << error.Message;
  EXPECT_TRUE(file->HasKey("hkey_current_user\\software\\maker\\PRODUCT"));
  EXPECT_EQ(file->Query(Key, "quoted"), Text("a \"b\" \\c"));
  // 0x2a is 42, and the data is kept lowest byte first, so the bytes are 42, 0, 0, 0.
  EXPECT_EQ(file->Query(Key, "Number"), (TRegValue{TRegDataType::DWord, {42, 0, 0, 0}}));
  // The units 00E4, D83D and DE00 become U+00E4 and U+1F600, in UTF-8 C3 A4 and F0 9F 98 80.
  // Joining the halves of the pair works only after the continued line has been appended.
  EXPECT_EQ(file->Query(Key, "Expand"),
            Text("\xC3\xA4\xF0\x9F\x98\x80", TRegDataType::ExpandString));
  // The @ line is the key's default value and is asked for by an empty name. Plain hex is binary,
  // so its bytes stay as they are.
  EXPECT_EQ(file->Query(Key, ""), (TRegValue{TRegDataType::Binary, {1, 0xFF}}));
  EXPECT_EQ(file->Text(), text);
}

// Text that is not UTF-8 cannot be quoted; it goes to UTF-16 with each stray
// byte carried as U+DC80..U+DCFF, and comes back as the same bytes.
TEST(RegFile, TextRoundTripsThroughTheUtf16Form) {
  // Quoting is kept for plain text alone. A stray FF becomes DC00 + FF = DCFF, written ff,dc, and
  // a line break also forces hex(1), since a quoted value has to stay on one line.
  const struct {
    const char* Name;
    TRegValue Value;
    std::string Line;  // as written
  } cases[] = {
      {"plain", Text("/a/b.log"), "\"V\"=\"/a/b.log\""},
      {"stray byte", Text("a\xFF"), "\"V\"=hex(1):61,00,ff,dc,00,00"},
      {"expand", Text("%A%", TRegDataType::ExpandString), "\"V\"=hex(2):25,00,41,00,25,00,00,00"},
      {"astral", Text("\xF0\x9F\x98\x80", TRegDataType::ExpandString),
       "\"V\"=hex(2):3d,d8,00,de,00,00"},
      {"line break", Text("a\nb"), "\"V\"=hex(1):61,00,0a,00,62,00,00,00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Empty input parses to a file without keys. The header appears once the file is written, with
    // bare \n because no line ends were there to follow.
    auto file = TRegFile::Parse("");
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->Set(Key, "V", c.Value));
    const std::string written = file->Text();
    EXPECT_EQ(written, "Windows Registry Editor Version 5.00\n\n[" + Key + "]\n" + c.Line + "\n");
    auto again = TRegFile::Parse(written);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Query(Key, "V"), c.Value);
  }
}

TEST(RegFile, ChangesTouchOnlyTheirOwnLines) {
  const std::string text =
      "REGEDIT4\r\n"
      "[HKEY_CURRENT_USER\\Software\\Maker\\Product]\r\n"
      "\"A\"=dword:00000001\r\n"
      "\"A\"=dword:00000002\r\n"
      "\"Keep\"=hex(b):01,00,00,00,00,00,00,00\r\n"
      "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
      "\"A\"=\"other\"\r\n";
  auto file = TRegFile::Parse(text);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Query(Key, "A"), (TRegValue{TRegDataType::DWord, {2, 0, 0, 0}}))
      << "the last definition wins";
  // Both old definitions of A give way to one line, which takes the spelling of the name passed
  // in. New then goes to the end of its own section, ahead of the next key header.
  ASSERT_TRUE(file->Set(Key, "a", {TRegDataType::DWord, {3, 0, 0, 0}}));
  ASSERT_TRUE(file->Set(Key, "New", Text("n")));
  EXPECT_EQ(file->Text(),
            "REGEDIT4\r\n"
            "[HKEY_CURRENT_USER\\Software\\Maker\\Product]\r\n"
            "\"a\"=dword:00000003\r\n"
            "\"Keep\"=hex(b):01,00,00,00,00,00,00,00\r\n"
            "\"New\"=\"n\"\r\n"
            "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
            "\"A\"=\"other\"\r\n");
  EXPECT_TRUE(file->Remove(Key, "NEW"));
  EXPECT_FALSE(file->Remove(Key, "New"));
  // A name holding a line break is refused with false rather than raised.
  EXPECT_FALSE(file->Set(Key, "two\nlines", Text("x")));
}

TEST(RegFile, DamageIsToldWithItsLine) {
  const std::string header = "Windows Registry Editor Version 5.00\n";
  const struct {
    std::string Text;
    std::size_t Line;
    std::string Message;
  } cases[] = {
      {"\xFF\xFE[\0", 1, "UTF-16 text; save the file as UTF-8"},
      {"[HKEY_CURRENT_USER]\n", 1,
       "the first line is not \"Windows Registry Editor Version 5.00\""},
      {header + "[" + Key + "\n", 2, "key name without its closing ]"},
      {header + "\"A\"=\"x\\n\"\n", 2, "unknown escape \\n in quoted text"},
      {header + "\n\"A\"=dword:123456789\n", 3, "dword needs 1 to 8 hex digits"},
      {header + "\"A\"=hex:01,\\\n", 2, "hex list continues past the end of the file"},
      {header + "\"A\"=hex:1,2,300\n", 2, "bad byte in hex list"},
      {header + "\"A\"=text\n", 2, "unknown value type"},
      {header + "\"A\" \"x\"\n", 2, "value name without '='"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    TRegParseError error;
    EXPECT_FALSE(TRegFile::Parse(c.Text, &error));
    EXPECT_EQ(error.Line, c.Line);
    EXPECT_EQ(error.Message, c.Message);
  }
}

}  // namespace
}  // namespace vantorel
