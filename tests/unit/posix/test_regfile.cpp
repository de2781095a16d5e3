// The regedit text syntax in memory: what is read, what is written back.
#include <gtest/gtest.h>

#include <string>

#include "platform/posix/regfile/regfile.h"
#include "regedit_cases.h"

namespace vantorel {
namespace {

const std::string Key = "HKEY_CURRENT_USER\\Software\\Maker\\Product";

TRegValue Text(const std::string& text, TRegDataType type = TRegDataType::String) {
  return {type, {text.begin(), text.end()}};
}

using regedit_cases::Utf16;

TEST(RegFile, ReadsEveryFormLineByLineAsRegeditDoes) {
  for (const auto& c : regedit_cases::Cases()) {
    SCOPED_TRACE(c.Name);
    const std::string bytes = regedit_cases::Bytes(c);
    auto file = TRegFile::Parse(bytes);
    EXPECT_EQ(regedit_cases::Dump(file, regedit_cases::CaseKey(c)), c.Expected);
    if (!file) continue;
    std::vector<std::size_t> skipped;
    for (const auto& problem : file->Skipped()) {
      skipped.push_back(problem.Line);
      EXPECT_FALSE(problem.Message.empty());
    }
    EXPECT_EQ(skipped, c.Skipped);
    // Nothing is lost when an unchanged file is written back.
    EXPECT_EQ(file->Text(), bytes);
  }
}

TEST(RegFile, TellsTheEncodingItRead) {
  const struct {
    std::string Bytes;
    TRegEncoding Form;
  } cases[] = {
      {"REGEDIT4\n", TRegEncoding::Utf8},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\x]\n\"A\"=\"\xC3\xBC\"\n", TRegEncoding::Utf8},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\x]\n\"A\"=\"\xFC\"\n", TRegEncoding::Ansi},
      {Utf16("REGEDIT4\r\n"), TRegEncoding::Utf16},
      {"", TRegEncoding::Utf16},
      {"\n", TRegEncoding::Utf8},
      // The UTF-8 mark says how the text is meant, whatever its bytes.
      {"\xEF\xBB\xBFREGEDIT4\n[HKEY_CURRENT_USER\\x]\n\"A\"=\"\xC3\xBC\"\n", TRegEncoding::Utf8},
      {"\xEF\xBB\xBFREGEDIT4\n[HKEY_CURRENT_USER\\x]\n\"A\"=\"\xFC\"\n", TRegEncoding::Utf8},
      {"\xEF\xBB\xBF", TRegEncoding::Utf8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Bytes);
    auto file = TRegFile::Parse(c.Bytes);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Encoding(), c.Form);
  }
}

// A skipped line's message says why; where regedit would read it, it says so.
TEST(RegFile, SkippedLinesSayWhatRegeditDoes) {
  const struct {
    const char* Line;
    std::string Message;
  } cases[] = {
      {"\"V\"=hex:100", "bad byte in hex list"},
      {"\"V\"=hex:01,0x1",
       "a byte with a sign or 0x in the hex list, which regedit reads as a number and we do not"},
      {"\"V\"=hex:+1,\\\n  zz", "bad byte in hex list"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    auto file = TRegFile::Parse("REGEDIT4\n[" + Key + "]\n" + c.Line + "\n");
    ASSERT_TRUE(file);
    ASSERT_EQ(file->Skipped().size(), 1u);
    EXPECT_EQ(file->Skipped()[0].Line, 3u);
    EXPECT_EQ(file->Skipped()[0].Message, c.Message);
    EXPECT_TRUE(file->Skipped()[0].Skipped);  // the value is lost, so it is told as unreadable
    EXPECT_FALSE(file->Query(Key, "V"));
  }
}

// What regedit would import nothing from is refused whole.
TEST(RegFile, FilesRegeditRefusesAreRefused) {
  const struct {
    std::string Text;
    std::string Message;
  } cases[] = {
      {std::string("\xFE\xFF\0W", 4), "big-endian UTF-16 text, which regedit does not read"},
      {"[HKEY_CURRENT_USER]\n",
       "the first line is not \"Windows Registry Editor Version 5.00\" or \"REGEDIT4\""},
      {"Windows Registry Editor Version 5.00 \n", ""},
      {"windows registry editor version 5.00\n", ""},
      {"\nREGEDIT4\n[HKEY_CURRENT_USER\\x]\n", ""},
      {"REGEDIT4;c\n", ""},
      {"REGEDIT\n", ""},
      {Utf16("Windows Registry Editor Version 5.0\r\n"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    TRegParseError error;
    EXPECT_FALSE(TRegFile::Parse(c.Text, &error));
    EXPECT_EQ(error.Line, 1u);
    if (!c.Message.empty()) {
      EXPECT_EQ(error.Message, c.Message);
    }
  }
}

// Each value goes in the form its file's encoding carries: quoted where it
// can, hex(1) for other control characters, in the code page regedit reads
// (1252 in an 8-bit file, UTF-16 in a UTF-16 one); what the encoding cannot
// carry is refused.
TEST(RegFile, WritesEachValueInAFormItsFileCarries) {
  const struct {
    const char* Name;
    TRegValue Value;
    std::string Utf8, Ansi, Utf16;  // the line written in each; "" when it cannot be
  } cases[] = {
      {"plain", Text("/a/b.log"), "\"V\"=\"/a/b.log\"", "\"V\"=\"/a/b.log\"", "\"V\"=\"/a/b.log\""},
      {"escapes", Text("a\"b\\c\td"), "\"V\"=\"a\\\"b\\\\c\td\"", "\"V\"=\"a\\\"b\\\\c\td\"",
       "\"V\"=\"a\\\"b\\\\c\td\""},
      {"line breaks", Text("a\nb\r"), "\"V\"=\"a\\nb\\r\"", "\"V\"=\"a\\nb\\r\"",
       "\"V\"=\"a\\nb\\r\""},
      {"western", Text("\xC3\xBC\xE2\x82\xAC"), "\"V\"=\"\xC3\xBC\xE2\x82\xAC\"",
       "\"V\"=\"\xFC\x80\"", "\"V\"=\"\xC3\xBC\xE2\x82\xAC\""},
      {"astral", Text("\xF0\x9F\x98\x80"), "\"V\"=\"\xF0\x9F\x98\x80\"", "",
       "\"V\"=\"\xF0\x9F\x98\x80\""},
      {"stray byte", Text("a\xFF"), "", "", "\"V\"=hex(1):61,00,ff,dc,00,00"},
      {"control", Text("a\x01"), "\"V\"=hex(1):61,01,00", "\"V\"=hex(1):61,01,00",
       "\"V\"=hex(1):61,00,01,00,00,00"},
      {"expand", Text("%A%\xC3\xBC", TRegDataType::ExpandString), "\"V\"=hex(2):25,41,25,fc,00",
       "\"V\"=hex(2):25,41,25,fc,00", "\"V\"=hex(2):25,00,41,00,25,00,fc,00,00,00"},
      {"expand beyond 1252", Text("\xF0\x9F\x98\x80", TRegDataType::ExpandString), "", "",
       "\"V\"=hex(2):3d,d8,00,de,00,00"},
      {"multi",
       {TRegDataType::MultiString, {0x61, 0, 0, 0, 0xFC, 0, 0, 0, 0, 0}},
       "\"V\"=hex(7):61,00,fc,00,00",
       "\"V\"=hex(7):61,00,fc,00,00",
       "\"V\"=hex(7):61,00,00,00,fc,00,00,00,00,00"},
      {"dword",
       {TRegDataType::DWord, {1, 2, 3, 4}},
       "\"V\"=dword:04030201",
       "\"V\"=dword:04030201",
       "\"V\"=dword:04030201"},
  };
  const struct {
    TRegEncoding Form;
    std::string Start;
  } files[] = {
      {TRegEncoding::Utf8, "REGEDIT4\n[" + Key + "]\n"},
      {TRegEncoding::Ansi, "REGEDIT4\n;\xFC\n[" + Key + "]\n"},
      {TRegEncoding::Utf16, Utf16("REGEDIT4\n[" + Key + "]\n")},
  };
  for (const auto& file : files) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.Name + std::string(" in ") + std::to_string(static_cast<int>(file.Form)));
      auto reg = TRegFile::Parse(file.Start);
      ASSERT_TRUE(reg);
      ASSERT_EQ(reg->Encoding(), file.Form);
      const std::string& line = file.Form == TRegEncoding::Utf8   ? c.Utf8
                                : file.Form == TRegEncoding::Ansi ? c.Ansi
                                                                  : c.Utf16;
      EXPECT_EQ(reg->Set(Key, "V", c.Value), !line.empty());
      if (line.empty()) {
        EXPECT_EQ(reg->Text(), file.Start);
        continue;
      }
      const std::string expected =
          file.Start +
          (file.Form == TRegEncoding::Utf16 ? Utf16(line + "\n").substr(2) : line + "\n");
      EXPECT_EQ(reg->Text(), expected);
      auto again = TRegFile::Parse(reg->Text());
      ASSERT_TRUE(again);
      EXPECT_EQ(again->Query(Key, "V"), c.Value);
      EXPECT_TRUE(again->Skipped().empty());
    }
  }
}

TEST(RegFile, NewFileIsUtf16AsRegeditExports) {
  auto file = TRegFile::Parse("");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Encoding(), TRegEncoding::Utf16);
  ASSERT_TRUE(file->Set(Key, "Path", Text("/home/j\xC3\xBCrgen/\xF0\x9F\x98\x80.log")));
  ASSERT_TRUE(file->Set(Key, "On", {TRegDataType::DWord, {1, 0, 0, 0}}));
  EXPECT_EQ(file->Text(), Utf16("Windows Registry Editor Version 5.00\r\n\r\n[" + Key +
                                "]\r\n"
                                "\"Path\"=\"/home/j\xC3\xBCrgen/\xF0\x9F\x98\x80.log\"\r\n"
                                "\"On\"=dword:00000001\r\n"));
}

TEST(RegFile, KeepsTheEncodingAndLineEndsOfAFile) {
  const struct {
    const char* Name;
    std::string Before, After;
  } cases[] = {
      {"utf16 crlf",
       Utf16("Windows Registry Editor Version 5.00\r\n\r\n[" + Key + "]\r\n\"A\"=\"x\"\r\n"),
       Utf16("Windows Registry Editor Version 5.00\r\n\r\n[" + Key +
             "]\r\n\"A\"=\"\xC3\xBC\"\r\n\"B\"=dword:00000001\r\n")},
      {"ansi crlf", "REGEDIT4\r\n;\xE9t\xE9\r\n[" + Key + "]\r\n\"A\"=\"x\"\r\n",
       "REGEDIT4\r\n;\xE9t\xE9\r\n[" + Key + "]\r\n\"A\"=\"\xFC\"\r\n\"B\"=dword:00000001\r\n"},
      {"lone cr", "REGEDIT4\r[" + Key + "]\r\"A\"=\"x\"",
       "REGEDIT4\r[" + Key + "]\r\"A\"=\"\xC3\xBC\"\r\"B\"=dword:00000001\r"},
      {"utf8 mixed", "REGEDIT4\n[" + Key + "]\r\n\"A\"=\"x\"\r\n; \xC3\xBC\n",
       "REGEDIT4\n[" + Key + "]\r\n\"A\"=\"\xC3\xBC\"\n\"B\"=dword:00000001\n; \xC3\xBC\n"},
      {"utf8 with its mark",
       "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n[" + Key + "]\r\n\"A\"=\"x\"\r\n",
       "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n[" + Key +
           "]\r\n\"A\"=\"\xC3\xBC\"\r\n\"B\"=dword:00000001\r\n"},
      {"nothing but the mark", "\xEF\xBB\xBF",
       "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n[" + Key +
           "]\r\n\"A\"=\"\xC3\xBC\"\r\n\"B\"=dword:00000001\r\n"},
      {"no final line end", "REGEDIT4\n[HKEY_CURRENT_USER\\Other]\n\"A\"=\"x\"",
       "REGEDIT4\n[HKEY_CURRENT_USER\\Other]\n\"A\"=\"x\"\n\n[" + Key +
           "]\n\"A\"=\"\xC3\xBC\"\n\"B\"=dword:00000001\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto file = TRegFile::Parse(c.Before);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->Set(Key, "A", Text("\xC3\xBC")));
    ASSERT_TRUE(file->Set(Key, "B", {TRegDataType::DWord, {1, 0, 0, 0}}));
    EXPECT_EQ(file->Text(), c.After);
  }
}

// Writing a value replaces the lines of that value that could not be read,
// in the place of the first; lines of other values, other keys and lines
// whose name could not be read stay as they are.
TEST(RegFile, WritingAValueReplacesItsUnreadableLines) {
  const std::string head = "REGEDIT4\n[" + Key + "]\n";
  struct {
    const char* Name;
    std::string Before, After;
  } cases[] = {
      {"damaged alone", head + "\"A\"=dword:123456789\n\"B\"=dword:1\n",
       head + "\"A\"=dword:00000007\n\"B\"=dword:1\n"},
      {"damaged twice, then good",
       head + "\"A\"=dword:xx\n\"B\"=dword:1\n\"a\"=oops\n\"A\"=dword:2\n",
       head + "\"B\"=dword:1\n\"A\"=dword:00000007\n"},
      {"no equals sign", head + "\"A\" dword:1\n", head + "\"A\"=dword:00000007\n"},
      {"another value's damage stays", head + "\"B\"=dword:xx\n",
       head + "\"B\"=dword:xx\n\"A\"=dword:00000007\n"},
      {"another key's damage stays", "REGEDIT4\n[HKEY_CURRENT_USER\\Other]\n\"A\"=dword:xx\n",
       "REGEDIT4\n[HKEY_CURRENT_USER\\Other]\n\"A\"=dword:xx\n\n[" + Key +
           "]\n\"A\"=dword:00000007\n"},
      {"unreadable name stays", head + "\"A=dword:1\n",
       head + "\"A=dword:1\n\"A\"=dword:00000007\n"},
      {"before a deletion of the key", head + "\"A\"=dword:xx\n[-" + Key + "]\n",
       head + "\"A\"=dword:xx\n[-" + Key + "]\n\n[" + Key + "]\n\"A\"=dword:00000007\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto file = TRegFile::Parse(c.Before);
    ASSERT_TRUE(file);
    auto kept = *file;
    ASSERT_TRUE(kept.Set(Key, "A", {TRegDataType::DWord, {7, 0, 0, 0}}));
    EXPECT_EQ(TRegFile::Parse(kept.Text())->Skipped().size(), file->Skipped().size())
        << "without the request the lines stay";
    ASSERT_TRUE(file->Set(Key, "A", {TRegDataType::DWord, {7, 0, 0, 0}}, true));
    EXPECT_EQ(file->Text(), c.After);
    auto again = TRegFile::Parse(file->Text());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Query(Key, "A"), (TRegValue{TRegDataType::DWord, {7, 0, 0, 0}}));
  }
}

TEST(RegFile, ChangesTouchOnlyTheirOwnLines) {
  const std::string text =
      "REGEDIT4\r\n"
      "[HKEY_CURRENT_USER\\Software\\Maker\\Product]\r\n"
      "\"A\"=dword:00000001\r\n"
      "\"A\"=dword:00000002\r\n"
      "\"Keep\"=hex(b):01,00,00,00,00,00,00,00\r\n"
      "\"Bad\"=dword:123456789\r\n"
      "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
      "\"A\"=\"other\"\r\n";
  auto file = TRegFile::Parse(text);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Query(Key, "A"), (TRegValue{TRegDataType::DWord, {2, 0, 0, 0}}))
      << "the last definition wins";
  ASSERT_TRUE(file->Set(Key, "a", {TRegDataType::DWord, {3, 0, 0, 0}}));
  ASSERT_TRUE(file->Set(Key, "New", Text("n")));
  ASSERT_TRUE(file->Set(Key, "Bad", {TRegDataType::DWord, {4, 0, 0, 0}}, true));
  EXPECT_EQ(file->Text(),
            "REGEDIT4\r\n"
            "[HKEY_CURRENT_USER\\Software\\Maker\\Product]\r\n"
            "\"a\"=dword:00000003\r\n"
            "\"Keep\"=hex(b):01,00,00,00,00,00,00,00\r\n"
            "\"Bad\"=dword:00000004\r\n"
            "\"New\"=\"n\"\r\n"
            "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
            "\"A\"=\"other\"\r\n");
  EXPECT_TRUE(file->Remove(Key, "NEW"));
  EXPECT_FALSE(file->Remove(Key, "New"));
  EXPECT_TRUE(file->Set(Key, "two\nlines", Text("x")));
  EXPECT_FALSE(file->Set(Key, std::string("nul\0", 4), Text("x")));
  EXPECT_FALSE(file->Set(Key, "n\xFF", Text("x"))) << "not text in this file's encoding";
  EXPECT_FALSE(file->Set("HKEY_NOWHERE\\x", "A", Text("x")));
}

// A value set after a deletion of its key, or of a key above it, must come
// after that deletion, or the import throws it away again.
TEST(RegFile, SetAfterADeletionComesAfterIt) {
  const std::string cases[] = {
      "REGEDIT4\n[" + Key + "]\n\"A\"=\"old\"\n[-" + Key + "]\n",
      "REGEDIT4\n[" + Key + "]\n\"A\"=\"old\"\n[-HKEY_CURRENT_USER\\Software\\Maker]\n",
      "REGEDIT4\n[" + Key + "]\n\"A\"=\"old\"\n\"A\"=-\n",
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(text);
    auto file = TRegFile::Parse(text);
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->Query(Key, "A"));
    ASSERT_TRUE(file->Set(Key, "A", Text("new")));
    EXPECT_EQ(file->Query(Key, "A"), Text("new"));
    EXPECT_TRUE(file->HasKey(Key));
    auto again = TRegFile::Parse(file->Text());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Query(Key, "A"), Text("new"));
    EXPECT_TRUE(again->Remove(Key, "a"));
    EXPECT_FALSE(again->Query(Key, "A"));
  }
}

TEST(RegFile, KeysExistAsTheImportLeavesThem) {
  auto file = TRegFile::Parse("REGEDIT4\n[" + Key + "\\Sub\\Deep]\n[HKEY_CURRENT_USER\\Gone]\n[-" +
                              "hkey_current_user\\gone]\n[-" + Key + "\\Sub\\Deep\\X]\n");
  ASSERT_TRUE(file);
  EXPECT_TRUE(file->HasKey(Key));
  EXPECT_TRUE(file->HasKey(Key + "\\SUB\\deep\\"));
  EXPECT_FALSE(file->HasKey("HKEY_CURRENT_USER\\Gone"));
  EXPECT_FALSE(file->HasKey(Key + "\\Other"));
}

// A hex list left open at the end of the file would take in the lines added
// after it; it is closed, and keeps its bytes.
TEST(RegFile, OpenHexListAtTheEndIsClosedBeforeLinesFollowIt) {
  const std::string cases[] = {
      "REGEDIT4\n[" + Key + "]\n\"Bin\"=hex:01,02,\\",
      "REGEDIT4\n[" + Key + "]\n\"Bin\"=hex:01,\\\n  02,\\ ;more\n\n;c\n",
      Utf16("REGEDIT4\r\n[" + Key + "]\r\n\"Bin\"=hex:01,02,\\\r\n"),
      // Skipped, for want of a key, but it would take in the lines all the same.
      "REGEDIT4\n[" + Key + "]\n\"Bin\"=hex:01,02\n[HKEY_NOWHERE]\n\"X\"=hex:01,\\",
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(text);
    auto file = TRegFile::Parse(text);
    ASSERT_TRUE(file);
    const TRegValue bin{TRegDataType::Binary, {1, 2}};
    EXPECT_EQ(file->Query(Key, "Bin"), bin);
    ASSERT_TRUE(file->Set(Key, "After", Text("a")));
    ASSERT_TRUE(file->Set("HKEY_CURRENT_USER\\Other", "X", Text("x")));
    auto again = TRegFile::Parse(file->Text());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Query(Key, "Bin"), bin);
    EXPECT_EQ(again->Query(Key, "After"), Text("a"));
    EXPECT_EQ(again->Query("HKEY_CURRENT_USER\\Other", "X"), Text("x"));
    EXPECT_EQ(again->Skipped().size(), file->Skipped().size());
  }
}

// A 1252 file is told from UTF-8 by its bytes; a change that would leave it
// well-formed UTF-8 would change how all its text reads, so it is refused.
TEST(RegFile, A1252FileIsNeverTurnedIntoUtf8) {
  const std::string text = "REGEDIT4\n[" + Key + "]\n\"Other\"=\"\xC3\xBC\"\n\"V\"=\"\xFC\"\n";
  auto file = TRegFile::Parse(text);
  ASSERT_TRUE(file);
  ASSERT_EQ(file->Encoding(), TRegEncoding::Ansi);
  EXPECT_EQ(file->Query(Key, "Other"), Text("\xC3\x83\xC2\xBC"));
  EXPECT_FALSE(file->Set(Key, "V", Text("plain")));
  EXPECT_FALSE(file->Remove(Key, "V"));
  EXPECT_EQ(file->Text(), text);
  EXPECT_TRUE(file->Set(Key, "V", Text("\xC3\xA9")));  // stays 1252: "\xE9"
  EXPECT_EQ(TRegFile::Parse(file->Text())->Query(Key, "Other"), Text("\xC3\x83\xC2\xBC"));
}

TEST(RegFile, HalfACharacterAtTheEndOfUtf16StaysLast) {
  const std::string text = Utf16("REGEDIT4\r\n[" + Key + "]\r\n") + "X";
  auto file = TRegFile::Parse(text);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Text(), text);
  ASSERT_TRUE(file->Set(Key, "A", Text("a")));
  EXPECT_EQ(file->Text(), Utf16("REGEDIT4\r\n[" + Key + "]\r\n\"A\"=\"a\"\r\n") + "X");
}

}  // namespace
}  // namespace vantorel
