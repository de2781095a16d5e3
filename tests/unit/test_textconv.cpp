/*
 * Table test for AsciiLower: A-Z become lower case, while the characters bordering the letter
 * ranges, the bytes of a UTF-8 sequence and an empty string come back unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/textconv.h"

namespace vantorel {
namespace {

TEST(TextConv, AsciiLowerTouchesOnlyAsciiLetters) {
  const struct {
    std::string In, Out;
  } cases[] = {
      {"/AUTORUN", "/autorun"},
      {"/AutoRun", "/autorun"},
      {"already", "already"},
      {"@[`{", "@[`{"},  // neighbours of A-Z and a-z
      {"\xC3\x84"
       "B",
       "\xC3\x84"
       "b"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.In);
    EXPECT_EQ(AsciiLower(c.In), c.Out);
  }
}

}  // namespace
}  // namespace vantorel
