/*
 * Compares the encoded texts built into the program with the plain values they stand for. One
 * shared table pairs each constant with its value; the tests walk it to decode the text, check its
 * form, encode it again and search the source folder for the plain value. A further test decodes
 * some constants directly and checks that they suit the places where they are used. Changing a
 * text therefore means changing its stored form and its row in the table together. The build has
 * to define VANTOREL_SOURCE_DIR as a string, or the source search does not compile.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/codec.h"
#include "support/fixedtexts.h"

namespace vantorel {
namespace {

struct TFixedText {
  const char* Name;
  // Points to the constant itself, so the text is read only when a test dereferences it.
  const char* const* Stored;
  std::string Value;
};

const std::vector<TFixedText>& Table() {
  // Built on the first call and then shared by the tests.
  static const std::vector<TFixedText> table = {
      {"ProductName", &ProductName, "Vantorel"},
      {"ProductTitle", &ProductTitle, "Vantorel CPU Gauge"},
      {"InfoText1", &InfoText1, "Processor load in the system tray."},
      {"InfoText2", &InfoText2, "Freeware by Tolvane."},
      {"SettingsKeyBase", &SettingsKeyBase, "Software\\Tolvane\\"},
      {"SettingsKeyName", &SettingsKeyName, "Vantorel"},
      {"InstanceMutexName", &InstanceMutexName, "Vantorel-Instance"},
      {"MakerSiteAddress", &MakerSiteAddress, "http://www.tolvane.com"},
      {"HomePageAddress", &HomePageAddress, "http://www.tolvane.com/vantorel/"},
      {"DonatePageAddress", &DonatePageAddress, "http://www.tolvane.com/vantorel/donate/"},
      {"ContactPageAddress", &ContactPageAddress, "http://www.tolvane.com/vantorel/contact/"},
      {"ContactNameKey", &ContactNameKey, "product="},
      {"ContactIdKey", &ContactIdKey, "id="},
      {"MachineIdPrefix", &MachineIdPrefix, "VNT"},
  };
  return table;
}

TEST(FixedTexts, DecodeToTheirValues) {
  for (const auto& t : Table()) {
    SCOPED_TRACE(t.Name);
    EXPECT_EQ(DecodeText(*t.Stored), t.Value);
  }
}

TEST(FixedTexts, StoredFormsAreWellFormedAndReencodeIdentically) {
  for (const auto& t : Table()) {
    SCOPED_TRACE(t.Name);
    const std::string stored = *t.Stored;
    ASSERT_FALSE(stored.empty());
    // The encoding works in groups of four characters, with at most two '=' filling up the last
    // group.
    EXPECT_EQ(stored.size() % 4, 0u);
    // Without padding this is npos, so no index reaches it and the loop below checks each
    // character against the alphabet.
    const size_t firstPad = stored.find('=');
    if (firstPad != std::string::npos) {
      EXPECT_GE(firstPad, stored.size() - 2);
    }
    for (size_t i = 0; i < stored.size(); ++i) {
      if (i >= firstPad) {
        EXPECT_EQ(stored[i], '=') << "at " << i;
      } else {
        EXPECT_NE(CodecAlphabet.find(stored[i]), std::string_view::npos) << "at " << i;
      }
    }
    // Catches a stored form that decodes to the right text but is not the one the encoder would
    // write.
    EXPECT_EQ(EncodeText(DecodeText(stored)), stored);
  }
}

TEST(FixedTexts, FitTheirUses) {
  // The base ends in a backslash, so the two parts join without a separator between them.
  EXPECT_EQ(DecodeText(SettingsKeyBase) + DecodeText(SettingsKeyName),
            "Software\\Tolvane\\Vantorel");
  for (const char* address :
       {MakerSiteAddress, HomePageAddress, DonatePageAddress, ContactPageAddress}) {
    const std::string plain = DecodeText(address);
    SCOPED_TRACE(plain);
    EXPECT_EQ(plain.rfind("http://", 0), 0u);
    EXPECT_EQ(plain.find_first_of(" ?&#"), std::string::npos);
  }
  // Used as a file name.
  const std::string mutexName = DecodeText(InstanceMutexName);
  // A separator would turn the name into a path with folders in it.
  EXPECT_EQ(mutexName.find_first_of("/\\ "), std::string::npos);
  // A leading dot would make it a hidden file on Unix systems.
  EXPECT_NE(mutexName.front(), '.');
  // Query keys sit directly before their values.
  EXPECT_EQ(DecodeText(ContactNameKey).back(), '=');
  EXPECT_EQ(DecodeText(ContactIdKey).back(), '=');
}

std::string CEscaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

// The plain values must not be readable in the program's sources. The
// product name alone is exempt: the window caption and application title
// are plain "Vantorel" by design.
TEST(FixedTexts, PlainValuesDoNotAppearInTheSources) {
  const std::filesystem::path src = std::filesystem::path(VANTOREL_SOURCE_DIR) / "src";
  ASSERT_TRUE(std::filesystem::is_directory(src));
  const std::string productName = DecodeText(ProductName);
  size_t scanned = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    // Binary mode keeps the bytes as they are on disk, without line end conversion.
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string content = buffer.str();
    ++scanned;
    for (const auto& t : Table()) {
      // Compares values, not names, so the settings key name, which is the same word, is skipped
      // too.
      if (t.Value == productName) continue;
      SCOPED_TRACE(testing::Message() << entry.path() << ": " << t.Name);
      // With quotes around it even a short value such as "id=" can be looked for, because only a
      // whole literal matches.
      EXPECT_EQ(content.find('"' + CEscaped(t.Value) + '"'), std::string::npos);
      // Shorter values would turn up by chance inside other words. "product=" has exactly eight
      // characters and is still searched for without quotes.
      if (t.Value.size() >= 8) {
        EXPECT_EQ(content.find(t.Value), std::string::npos);
        EXPECT_EQ(content.find(CEscaped(t.Value)), std::string::npos);
      }
    }
  }
  // Keeps the test from passing because it found hardly any files to read.
  EXPECT_GT(scanned, 5u);
}

}  // namespace
}  // namespace vantorel
