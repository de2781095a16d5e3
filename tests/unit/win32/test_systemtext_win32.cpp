#include <gtest/gtest.h>

#include <string>

#include "platform/base/systemtext.h"

namespace vantorel {
namespace {

// The test run sets a Western locale, whose ANSI code page is 1252; a
// different code page shows up in the first case.
TEST(TextConv, AnsiCodePageRoundTrips) {
  const struct {
    const char* Name;
    std::string Ansi;
    std::u16string Wide;
  } cases[] = {
      {"euro sign at 0x80", "\x80 5", u"\u20AC 5"},
      {"empty", "", u""},
      {"ascii", "Vantorel 2.7", u"Vantorel 2.7"},
      {"Latin-1 letters",
       "Gr\xFC\xDF"
       "e",
       u"Gr\u00FC\u00DFe"},
      {"curly quotes", "\x93x\x94", u"\u201Cx\u201D"},
      {"embedded NUL", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(AnsiToWide(c.Ansi), c.Wide);
    EXPECT_EQ(WideToAnsi(c.Wide), c.Ansi);
  }
}

TEST(TextConv, MissingCharactersBecomeQuestionMarksNotLookAlikes) {
  // Windows' best fit would write "A", "c" and "L" here.
  EXPECT_EQ(WideToAnsi(u"\u0100 \u0107 \u0141"), "? ? ?");
  EXPECT_EQ(WideToAnsi(u"caf\u00E9 \u0416!"), "caf\xE9 ?!");
  // Unpaired surrogates cannot be written in any code page.
  EXPECT_EQ(WideToAnsi(std::u16string{u'a', char16_t(0xD800), u'b'}), "a?b");
  EXPECT_EQ(WideToAnsi(std::u16string{char16_t(0xDC00)}), "?");
  EXPECT_EQ(WideToAnsi(std::u16string{u'x', char16_t(0xD83D)}), "x?");
}

TEST(TextConv, LongTextIsConvertedWhole) {
  const std::string ansi(100000, '\xE9');
  const std::u16string wide(100000, u'\u00E9');
  EXPECT_EQ(AnsiToWide(ansi), wide);
  EXPECT_EQ(WideToAnsi(wide), ansi);
}

}  // namespace
}  // namespace vantorel
