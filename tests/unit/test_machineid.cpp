#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "about/machineid.h"
#include "fake_systeminfo.h"
#include "support/codec.h"
#include "support/fixedtexts.h"
#include "vantorel_version.h"

namespace vantorel {
namespace {

using testing::TFakeSystemInfo;

// Keeps empty fields, so a closing bar shows up as one more, empty field: "a|b|" gives "a", "b"
// and "". Empty text gives a single empty field, not an empty list.
std::vector<std::string> SplitFields(const std::string& text) {
  std::vector<std::string> fields;
  std::string current;
  for (char c : text) {
    if (c == '|') {
      fields.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  fields.push_back(current);  // what follows the last "|"
  return fields;
}

struct TSerialCase {
  std::optional<uint32_t> Serial;
  const char* Expected;
};

class TempVolumeSerialTest : public ::testing::TestWithParam<TSerialCase> {};

TEST_P(TempVolumeSerialTest, EightUpperCaseHexDigits) {
  TFakeSystemInfo system(GetParam().Serial, "host");
  EXPECT_EQ(TempVolumeSerial(system), GetParam().Expected);
}

// Covers padding with leading zeros (0x1234 becomes "00001234"), letters in upper case, and values
// with the top bit set, which must not come out as negative numbers.
INSTANTIATE_TEST_SUITE_P(Serials, TempVolumeSerialTest,
                         ::testing::Values(TSerialCase{0x1234u, "00001234"},
                                           TSerialCase{0xFFFFFFFFu, "FFFFFFFF"},
                                           TSerialCase{0u, "00000000"},
                                           TSerialCase{0xABCDEF01u, "ABCDEF01"},
                                           TSerialCase{0x80000000u, "80000000"},
                                           // an unreadable volume still fills the field
                                           TSerialCase{std::nullopt, "00000000"}));

struct TIdCase {
  const char* Title;
  std::optional<uint32_t> Serial;
  std::optional<std::string> Name;
  const char* ExpectedSerial;
  const char* ExpectedName;
};

class MachineIdStringTest : public ::testing::TestWithParam<TIdCase> {};

TEST_P(MachineIdStringTest, FieldsInOrderEachFollowedByBar) {
  const TIdCase& c = GetParam();
  SCOPED_TRACE(c.Title);
  TFakeSystemInfo system(c.Serial, c.Name);
  const std::string encoded = MachineIdString(system);

  // The result is in the codec's encoding, well-formed, and decodes back to
  // the plain string.
  EXPECT_EQ(encoded.size() % 4, 0u);
  for (char ch : encoded)
    EXPECT_TRUE(ch == '=' || CodecAlphabet.find(ch) != std::string_view::npos) << ch;
  const std::string plain = DecodeText(encoded);
  EXPECT_EQ(EncodeText(plain), encoded);

  const std::string expected = DecodeText(MachineIdPrefix) + "|" + c.ExpectedSerial + "|0|" +
                               BuildNumber + "|" + c.ExpectedName + "|";
  EXPECT_EQ(plain, expected);
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(plain.back(), '|');

  const std::vector<std::string> fields = SplitFields(plain);
  ASSERT_EQ(fields.size(), 6u) << plain;
  EXPECT_EQ(fields[0], DecodeText(MachineIdPrefix));
  EXPECT_EQ(fields[1], c.ExpectedSerial);
  EXPECT_EQ(fields[2], "0");
  EXPECT_EQ(fields[3], BuildNumber);
  EXPECT_EQ(fields[4], c.ExpectedName);
  EXPECT_EQ(fields[5], "");
}

// The non-ASCII literal is split before "che" because "c" is a hex digit and would otherwise be
// read as part of the \xBC escape.
INSTANTIATE_TEST_SUITE_P(
    Machines, MachineIdStringTest,
    ::testing::Values(
        TIdCase{"small serial", 0x1234u, "desk", "00001234", "desk"},
        TIdCase{"all serial bits", 0xFFFFFFFFu, "desk", "FFFFFFFF", "desk"},
        TIdCase{"fifteen-character name", 7u, "ABCDEFGHIJKLMNO", "00000007", "ABCDEFGHIJKLMNO"},
        // Linux host names may be longer than Windows ones; none is cut.
        TIdCase{"long host name", 7u, "workstation-0042.lab.example.org", "00000007",
                "workstation-0042.lab.example.org"},
        TIdCase{"name of 64 characters", 7u, std::string(64, 'h'), "00000007",
                "hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh"},
        TIdCase{"non-ASCII name kept as bytes", 0x00C0FFEEu,
                "k\xC3\xBC"
                "che",
                "00C0FFEE",
                "k\xC3\xBC"
                "che"},
        TIdCase{"name cannot be read", 0x1234u, std::nullopt, "00001234", "<noname>"},
        TIdCase{"nothing can be read", std::nullopt, std::nullopt, "00000000", "<noname>"}),
    [](const ::testing::TestParamInfo<TIdCase>& info) {
      // GoogleTest allows only letters, digits and underscores in these names, so the titles with
      // their spaces go to SCOPED_TRACE instead.
      return "Case" + std::to_string(info.index);
    });

// Shares its name with the parameterized suite without a clash, since that one is registered under
// the "Machines/" prefix.
TEST(MachineIdStringTest, SameMachineGivesSameString) {
  TFakeSystemInfo a(0x1234u, "desk");
  TFakeSystemInfo b(0x1235u, "desk");
  EXPECT_EQ(MachineIdString(a), MachineIdString(a));
  EXPECT_NE(MachineIdString(a), MachineIdString(b));
}

}  // namespace
}  // namespace vantorel
