// Wine's regedit is the reference for the .reg syntax: the same files go
// through it and through our reader, and our own files go through it and
// back. One Wine prefix and one import for everything, to keep it quick.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "filebytes.h"
#include "platform/posix/regfile/regfile.h"
#include "regedit_cases.h"
#include "tempdir.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

using testfixture::ReadFile;
using testfixture::WriteFile;

TRegValue Text(const std::string& text, TRegDataType type = TRegDataType::String) {
  return {type, {text.begin(), text.end()}};
}

const std::string RoundTripBase = "HKEY_CURRENT_USER\\Software\\VantorelRoundTrip\\";

// Our files, each in one of the forms we write, with every kind of value.
struct TOurFile {
  const char* Name;
  std::string Start;  // what the file held before we wrote to it
};

struct TOurValue {
  const char* Name;
  TRegValue Value;
};

std::vector<TOurValue> OurValues() {
  std::vector<uint8_t> binary(100);
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<uint8_t>(i * 37);
  return {
      {"BusyAlert", {TRegDataType::DWord, {1, 0, 0, 0}}},
      {"LogFile", Text("/home/user/.local/state/Vantorel/Vantorel.log")},
      {"Western", Text("/home/j\xC3\xBCrgen/\xE2\x82\xAC.log")},
      {"Beyond", Text("/tmp/\xE3\x83\xAD\xE3\x82\xB0/\xF0\x9F\x98\x80.log")},
      {"StrayByte", Text("/tmp/\xFF\xFE.log")},
      {"Escapes", Text("a \"q\" \\ b\tc")},
      {"Lines", Text("one\ntwo\r\nthree")},
      {"Empty", Text("")},
      {"", Text("default")},
      {"Expand", Text("%HOME%/\xC3\xBC", TRegDataType::ExpandString)},
      {"ExpandBeyond", Text("%HOME%/\xE3\x83\xAD", TRegDataType::ExpandString)},
      {"Multi", {TRegDataType::MultiString, {0x61, 0, 0, 0, 0xFC, 0, 0, 0, 0, 0}}},
      {"Binary", {TRegDataType::Binary, binary}},
      {"QWord", {TRegDataType::QWord, {1, 2, 3, 4, 5, 6, 7, 8}}},
      {"Name \"quoted\" \\ \n", {TRegDataType::DWord, {2, 0, 0, 0}}},
      {"Gr\xC3\xB6\xC3\x9F"
       "e",
       {TRegDataType::DWord, {3, 0, 0, 0}}},
  };
}

// regedit reads an 8-bit file in the ANSI code page (1252 here), so UTF-8
// text in it arrives as one character per byte.
std::string ReadAs1252(const std::string& text) {
  static const char16_t High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::string out;
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    AppendUtf8(out, b >= 0x80 && b < 0xA0 ? High[b - 0x80] : b);
  }
  return out;
}

using regedit_cases::Utf16;

const TOurFile OurFiles[] = {
    {"New", ""},
    {"Utf8", "Windows Registry Editor Version 5.00\n\n; \xC3\xBC by hand\n"},
    {"Ansi", "REGEDIT4\r\n\r\n; \xFC by hand\r\n"},
    {"Utf16", Utf16("Windows Registry Editor Version 5.00\r\n\r\n")},
};

class Wine {
 public:
  Wine() : Dir("regedit-wine") {
    Prefix = Dir.Path() / "prefix";
    fs::create_directories(Prefix);
  }
  ~Wine() { Run("wineserver -k"); }

  // The command in the test's folder with the prefix and a Western ANSI code
  // page (Wine takes it from the locale); its output goes to a log.
  int Run(const std::string& command) {
    const std::string line = "cd '" + Dir.String() + "' && export WINEPREFIX='" + Prefix.string() +
                             "' WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' LANG=C.UTF-8 "
                             "LC_ALL=C.UTF-8 && unset DISPLAY WAYLAND_DISPLAY && { " +
                             command + "; } </dev/null >>wine.log 2>&1";
    return std::system(line.c_str());
  }

  testfixture::TTempDir Dir;
  fs::path Prefix;
};

TEST(Regedit, ReadsOurFixturesAsWeDoAndImportsOurFilesIntact) {
  Wine wine;
  // The server first, so the prefix's start-up and the imports share one; it
  // lingers a minute after its last client, should the test die before -k.
  ASSERT_EQ(wine.Run("wineserver -p60 && wineboot --init"), 0)
      << ReadFile(wine.Dir.Path() / "wine.log");

  std::string files;
  std::vector<std::string> alone;
  for (const auto& c : regedit_cases::Cases()) {
    WriteFile(wine.Dir.Path() / (std::string(c.Name) + ".reg"), regedit_cases::Bytes(c));
    (c.StopsWine ? alone.emplace_back() : files) += std::string(" ") + c.Name + ".reg";
  }
  const auto values = OurValues();
  std::vector<std::vector<bool>> written;
  for (const auto& ours : OurFiles) {
    auto file = TRegFile::Parse(ours.Start);
    ASSERT_TRUE(file) << ours.Name;
    written.emplace_back();
    for (const auto& value : values)
      written.back().push_back(file->Set(RoundTripBase + ours.Name, value.Name, value.Value));
    WriteFile(wine.Dir.Path() / (std::string("our-") + ours.Name + ".reg"), file->Text());
    files += std::string(" our-") + ours.Name + ".reg";
  }
  ASSERT_EQ(wine.Run("wine regedit /S" + files), 0);
  for (const auto& file : alone) ASSERT_EQ(wine.Run("wine regedit /S" + file), 0);
  ASSERT_EQ(
      wine.Run("wine regedit /E fixtures.reg HKEY_CURRENT_USER\\\\Software\\\\VantorelRegedit"), 0);
  ASSERT_EQ(wine.Run("wine regedit /E ours.reg HKEY_CURRENT_USER\\\\Software\\\\VantorelRoundTrip"),
            0);

  TRegParseError error;
  auto fixtures = TRegFile::Parse(ReadFile(wine.Dir.Path() / "fixtures.reg"), &error);
  ASSERT_TRUE(fixtures) << error.Line << ": " << error.Message;
  ASSERT_EQ(fixtures->Encoding(), TRegEncoding::Utf16) << "regedit exports UTF-16";
  EXPECT_TRUE(fixtures->Skipped().empty());
  for (const auto& c : regedit_cases::Cases()) {
    SCOPED_TRACE(c.Name);
    const std::string key = regedit_cases::CaseKey(c);
    const std::string wineDump = regedit_cases::Dump(fixtures, key);
    EXPECT_EQ(wineDump, c.Wine.value_or(c.Expected)) << c.Verdict;
    EXPECT_EQ(regedit_cases::Dump(TRegFile::Parse(regedit_cases::Bytes(c)), key), c.Expected);
  }

  auto imported = TRegFile::Parse(ReadFile(wine.Dir.Path() / "ours.reg"), &error);
  ASSERT_TRUE(imported) << error.Line << ": " << error.Message;
  for (std::size_t f = 0; f < std::size(OurFiles); ++f) {
    const std::string key = RoundTripBase + OurFiles[f].Name;
    const bool utf8 = std::string(OurFiles[f].Name) == "Utf8";
    std::size_t expected = 0;
    for (std::size_t v = 0; v < values.size(); ++v) {
      const auto& value = values[v];
      SCOPED_TRACE(std::string(OurFiles[f].Name) + " " + value.Name);
      if (!written[f][v]) {
        EXPECT_FALSE(imported->Query(key, value.Name)) << "a value we could not write";
        continue;
      }
      ++expected;
      // Known disagreement: a UTF-8 file keeps its encoding, and regedit
      // reads quoted text in it as 1252.
      TRegValue arrives = value.Value;
      if (utf8 && arrives.Type == TRegDataType::String) {
        std::string text(arrives.Data.begin(), arrives.Data.end());
        text = ReadAs1252(text);
        arrives.Data.assign(text.begin(), text.end());
      }
      EXPECT_EQ(imported->Query(key, utf8 ? ReadAs1252(value.Name) : value.Name), arrives);
    }
    std::size_t found = 0;
    for (const auto& k : imported->Keys())
      if (k.Key == key) found = k.Values.size();
    EXPECT_EQ(found, expected) << OurFiles[f].Name;
  }
  // Refused only where the encoding cannot carry the value: text beyond 1252
  // in a 1252 file, and in hex(2) in any 8-bit file; bytes that are not
  // UTF-8 in an 8-bit file.
  for (std::size_t v = 0; v < values.size(); ++v) {
    SCOPED_TRACE(values[v].Name);
    const std::string name = values[v].Name;
    EXPECT_TRUE(written[0][v]) << "a new file carries anything";
    EXPECT_EQ(written[1][v], name != "ExpandBeyond" && name != "StrayByte");
    EXPECT_EQ(written[2][v], name != "ExpandBeyond" && name != "StrayByte" && name != "Beyond");
    EXPECT_TRUE(written[3][v]);
  }
}

}  // namespace
}  // namespace vantorel
