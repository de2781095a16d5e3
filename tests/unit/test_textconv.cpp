// UTF-8 and UTF-16 transcoding, without any locale.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/textconv.h"

namespace vantorel {
namespace {

TEST(Utf, NextUtf8TakesWellFormedSequencesOnly) {
  const struct {
    const char* Name;
    std::string In;
    std::optional<char32_t> Cp;
    std::size_t Next;
  } cases[] = {
      {"ascii", "A", U'A', 1},
      {"two bytes", "\xC3\xA4", U'\u00E4', 2},
      {"three bytes", "\xE2\x82\xAC", U'\u20AC', 3},
      {"four bytes", "\xF0\x9F\x98\x80", U'\U0001F600', 4},
      {"overlong", "\xC0\xAF", std::nullopt, 1},
      {"overlong three", "\xE0\x80\xAF", std::nullopt, 1},
      {"surrogate", "\xED\xA0\x80", std::nullopt, 1},
      {"past U+10FFFF", "\xF4\x90\x80\x80", std::nullopt, 1},
      {"cut off", "\xE2\x82", std::nullopt, 1},
      {"lone continuation", "\x80", std::nullopt, 1},
      {"bad continuation", "\xC3(", std::nullopt, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::size_t i = 0;
    EXPECT_EQ(NextUtf8(c.In, i), c.Cp);
    EXPECT_EQ(i, c.Next);
    EXPECT_EQ(IsUtf8(c.In), c.Cp.has_value());
  }
}

TEST(Utf, CodePointsRoundTripThroughBothForms) {
  for (char32_t cp : {U'\0', U'A', U'\u00E4', U'\u07FF', U'\u0800', U'\uD7FF', U'\uE000', U'\uFFFF',
                      U'\U00010000', U'\U0001F600', U'\U0010FFFF'}) {
    SCOPED_TRACE(static_cast<unsigned>(cp));
    std::string utf8;
    AppendUtf8(utf8, cp);
    std::size_t i = 0;
    EXPECT_EQ(NextUtf8(utf8, i), cp);
    EXPECT_EQ(i, utf8.size());

    std::u16string utf16;
    AppendUtf16(utf16, cp);
    EXPECT_EQ(utf16.size(), cp >= 0x10000 ? 2u : 1u);
    i = 0;
    EXPECT_EQ(NextUtf16(utf16, i), cp);
    EXPECT_EQ(i, utf16.size());
  }
}

TEST(Utf, WhatUtf16CannotCarryIsReplaced) {
  std::u16string out;
  AppendUtf16(out, 0xD800);
  AppendUtf16(out, 0x110000);
  AppendUtf16(out, 0xDC00, u'?');
  EXPECT_EQ(out, u"\uFFFD\uFFFD?");
}

TEST(Utf, UnpairedSurrogatesAreSteppedOverOneByOne) {
  const std::u16string text = {0xDC00, 0xD800, u'A', 0xD83D, 0xDE00, 0xD800};
  std::size_t i = 0;
  EXPECT_EQ(NextUtf16(text, i), std::nullopt);  // a low one first
  EXPECT_EQ(i, 1u);
  EXPECT_EQ(NextUtf16(text, i), std::nullopt);  // a high one without its pair
  EXPECT_EQ(i, 2u);
  EXPECT_EQ(NextUtf16(text, i), U'A');
  EXPECT_EQ(NextUtf16(text, i), U'\U0001F600');
  EXPECT_EQ(i, 5u);
  EXPECT_EQ(NextUtf16(text, i), std::nullopt);  // a high one at the end
  EXPECT_EQ(i, 6u);
}

}  // namespace
}  // namespace vantorel
