/*
 * Table-driven checks of the ASCII text helpers: lower-casing, case-blind comparison and prefix
 * test, trimming and splitting. Each test walks its own case table and names the current input
 * with SCOPED_TRACE, so a failure shows which row broke. No state is shared between the tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/texttools.h"

namespace vantorel {
namespace {

TEST(TextTools, AsciiLowerTouchesOnlyAsciiLetters) {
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

TEST(TextTools, SameAsciiTextIgnoresOnlyAsciiCase) {
  const struct {
    const char *A, *B;
    // Starts asks whether A begins with B, so the order matters: "Software" starts with "Soft",
    // not the other way round.
    bool Same, Starts;
  } cases[] = {
      {"Software", "SOFTWARE", true, true},
      {"Software", "Soft", false, true},
      {"Soft", "Software", false, false},
      {"@", "`", false, false},                // one apart from 'A' and 'a'
      {"\xC3\x84", "\xC3\xA4", false, false},  // Ä and ä are not ASCII
      {"", "", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.A) + " / " + c.B);
    EXPECT_EQ(SameAsciiText(c.A, c.B), c.Same);
    EXPECT_EQ(StartsWithAsciiText(c.A, c.B), c.Starts);
  }
}

// Trimming stops at the first character outside Chars: with only space and tab given, the outer
// carriage returns shield the spaces behind them.
TEST(TextTools, TrimRemovesOnlyTheGivenCharactersAtTheEnds) {
  const struct {
    std::string In, Chars, Left, Right, Both;
  } cases[] = {
      {" \ta b\t ", " \t", "a b\t ", " \ta b", "a b"},
      {"\r x \r", " \t", "\r x \r", "\r x \r", "\r x \r"},
      {"\r x \r", " \t\r", "x \r", "\r x", "x"},
      {"   ", " \t", "", "", ""},
      {"", " \t", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("[" + c.In + "]");
    EXPECT_EQ(TrimLeft(c.In, c.Chars), c.Left);
    EXPECT_EQ(TrimRight(c.In, c.Chars), c.Right);
    EXPECT_EQ(Trim(c.In, c.Chars), c.Both);
  }
  EXPECT_EQ(Trim(" \tx\t "), "x") << "blanks by default";
}

// There is one more part than there are delimiters, so empty input yields one empty part, not
// none.
TEST(TextTools, SplitKeepsEmptyParts) {
  const struct {
    std::string In;
    std::vector<std::string> Parts;
  } cases[] = {
      {"a:b", {"a", "b"}}, {"a::b", {"a", "", "b"}}, {":a:", {"", "a", ""}}, {"a", {"a"}},
      {"", {""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.In);
    EXPECT_EQ(Split(c.In, ':'), c.Parts);
  }
}

}  // namespace
}  // namespace vantorel
