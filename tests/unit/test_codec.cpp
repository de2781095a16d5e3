/*
 * Tests a Base64-style codec that uses its own ordering of the standard 64 symbols. Expected
 * encodings are written as six-bit values and turned into characters through Sym, so the cases
 * hold for whatever order CodecAlphabet has. Encoding is checked on fixed groups and on lengths;
 * decoding by round trips, then on cut-off and malformed input, where DecodeText gives bytes
 * instead of an error.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <string>

#include "support/codec.h"

namespace vantorel {
namespace {

const std::string StandardSet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// v must be 0 to 63; a negative one would turn into a huge index.
char Sym(int v) {
  return CodecAlphabet[static_cast<size_t>(v)];
}

// Each value is reduced modulo 256, so an expectation may hold an unreduced sum. Zero bytes count
// as content, where a plain string literal would be cut off.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(static_cast<unsigned char>(v));
  return s;
}

TEST(CodecAlphabet, IsAShuffleOfTheStandardSetWithoutPad) {
  // With 64 characters here, equal sets also rule out a repeated character: a duplicate would
  // leave mine with fewer than 64 members.
  ASSERT_EQ(CodecAlphabet.size(), 64u);
  const std::set<char> mine(CodecAlphabet.begin(), CodecAlphabet.end());
  const std::set<char> standard(StandardSet.begin(), StandardSet.end());
  EXPECT_EQ(mine, standard);
  EXPECT_EQ(CodecAlphabet.find('='), std::string_view::npos);
  EXPECT_NE(std::string(CodecAlphabet), StandardSet);
}

struct TEncodeCase {
  std::string Source;
  std::string Expected;
};

// For 77, 97, 110 the bits 010011 010110 000101 101110 give 19, 22, 5, 46. With 77 alone the
// second symbol keeps two real bits and four zero bits: 01 0000 is 16.
TEST(EncodeText, GroupsAndPads) {
  const TEncodeCase cases[] = {
      {"", ""},
      {Bytes({77}), {Sym(19), Sym(16), '=', '='}},
      {Bytes({77, 97}), {Sym(19), Sym(22), Sym(4), '='}},
      {Bytes({77, 97, 110}), {Sym(19), Sym(22), Sym(5), Sym(46)}},
      {Bytes({0, 0, 0}), {Sym(0), Sym(0), Sym(0), Sym(0)}},
      {Bytes({255, 255, 255}), {Sym(63), Sym(63), Sym(63), Sym(63)}},
      {Bytes({255}), {Sym(63), Sym(48), '=', '='}},
      {Bytes({77, 97, 110, 77}), {Sym(19), Sym(22), Sym(5), Sym(46), Sym(19), Sym(16), '=', '='}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Source));
    EXPECT_EQ(EncodeText(c.Source), c.Expected);
  }
}

TEST(EncodeText, LengthIsFourPerStartedGroupWithPadOnlyAtTheEnd) {
  std::mt19937 rng(7);
  for (size_t n = 0; n < 40; ++n) {
    std::string s(n, '\0');
    for (auto& ch : s) ch = static_cast<char>(rng());
    const std::string e = EncodeText(s);
    SCOPED_TRACE(n);
    EXPECT_EQ(e.size(), (n + 2) / 3 * 4);
    // For n = 4 there are two groups, so 8 characters, and the single byte in the last group
    // leaves 2 pads.
    const size_t pads = n % 3 == 0 ? 0 : 3 - n % 3;
    for (size_t i = 0; i < e.size(); ++i) {
      if (i + pads >= e.size()) {
        EXPECT_EQ(e[i], '=');
      } else {
        EXPECT_NE(CodecAlphabet.find(e[i]), std::string_view::npos);
      }
    }
  }
}

TEST(DecodeText, RoundTripsEveryByteString) {
  std::string all;
  // 256 bytes are 85 full groups and one byte over, so this also passes through the two-pad
  // ending.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(DecodeText(EncodeText(all)), all);
  for (int b : {0, 255}) {
    for (size_t n = 1; n <= 7; ++n) {
      const std::string s(n, static_cast<char>(b));
      SCOPED_TRACE(testing::Message() << "byte " << b << " x" << n);
      EXPECT_EQ(DecodeText(EncodeText(s)), s);
    }
  }
  std::mt19937 rng(2026);
  for (int round = 0; round < 2000; ++round) {
    std::string s(rng() % 50, '\0');
    for (auto& ch : s) ch = static_cast<char>(rng());
    ASSERT_EQ(DecodeText(EncodeText(s)), s) << testing::PrintToString(s);
  }
}

// Only whole groups of four are decoded: one to three leftover characters add nothing, and what
// came before them stays.
TEST(DecodeText, IgnoresAPartialTrailingGroup) {
  const std::string group = EncodeText("Man");
  const struct {
    std::string Input;
    std::string Expected;
  } cases[] = {
      {"", ""},
      {group.substr(0, 1), ""},
      {group.substr(0, 2), ""},
      {group.substr(0, 3), ""},
      {"===", ""},
      {group + group.substr(0, 1), "Man"},
      {group + group.substr(0, 2), "Man"},
      {group + group.substr(0, 3), "Man"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Input);
    EXPECT_EQ(DecodeText(c.Input), c.Expected);
  }
}

// A character outside the alphabet counts as -1 in the group's arithmetic.
TEST(DecodeText, MalformedGroupsFollowTheArithmetic) {
  const char bad = '*';                     // not in the alphabet
  const int A = 19, B = 22, C = 5, D = 46;  // "Man" = 77, 97, 110
  // For a bad first character, 4 * -1 + (22 >> 4) is -3, which as a byte is 253, the 252 + 1
  // expected here. A bad fourth one gives 64 * (5 & 3) - 1 = 63. A pad in the third place drops
  // the second output byte and leaves the fourth symbol's 46 by itself.
  const struct {
    const char* Name;
    std::string Input;
    std::string Expected;
  } cases[] = {
      {"first outside", {bad, Sym(B), Sym(C), Sym(D)}, Bytes({252 + (B >> 4), 97, 110})},
      {"second outside", {Sym(A), bad, Sym(C), Sym(D)}, Bytes({4 * A, 240 + (C >> 2), 110})},
      {"third outside", {Sym(A), Sym(B), bad, Sym(D)}, Bytes({77, 16 * (B & 15), 192 + D})},
      {"fourth outside", {Sym(A), Sym(B), Sym(C), bad}, Bytes({77, 97, 64 * (C & 3) - 1})},
      {"fourth outside, C&3 = 0",
       {Sym(A), Sym(B), Sym(4), bad},
       Bytes({77, 16 * (B & 15) + 1, 255})},
      {"first and second outside", {bad, bad, Sym(C), Sym(D)}, Bytes({252, 240 + (C >> 2), 110})},
      {"third and fourth outside", {Sym(A), Sym(B), bad, bad}, Bytes({77, 16 * (B & 15), 191})},
      {"pad first", {'=', Sym(B), Sym(C), Sym(D)}, Bytes({252 + (B >> 4), 97, 110})},
      {"pad second", {Sym(A), '=', Sym(C), Sym(D)}, Bytes({4 * A, 240 + (C >> 2), 110})},
      {"pad third, letter fourth", {Sym(A), Sym(B), '=', Sym(D)}, Bytes({77, D})},
      {"pad third and fourth", {Sym(A), Sym(B), '=', '='}, Bytes({77})},
      {"pad fourth", {Sym(A), Sym(B), Sym(C), '='}, Bytes({77, 97})},
      {"zero byte", {Sym(A), Sym(B), Sym(C), '\0'}, Bytes({77, 97, 64 * (C & 3) - 1})},
      {"high byte",
       {static_cast<char>(0xC3), Sym(B), Sym(C), Sym(D)},
       Bytes({252 + (B >> 4), 97, 110})},
      {"all outside", {bad, bad, bad, bad}, Bytes({252, 240, 191})},
      {"pad does not end decoding",
       {Sym(A), Sym(B), '=', '=', Sym(A), Sym(B), Sym(C), Sym(D)},
       Bytes({77, 77, 97, 110})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(DecodeText(c.Input), c.Expected);
  }
}

TEST(DecodeText, NeverReadsPastShortOrOddInput) {
  // Each input is copied to a buffer of exactly its size so a sanitizer
  // catches a read past it.
  std::mt19937 rng(99);
  for (int round = 0; round < 3000; ++round) {
    const size_t n = rng() % 13;
    std::string s(n, '\0');
    for (auto& ch : s) ch = static_cast<char>(rng());
    const std::unique_ptr<char[]> exact(new char[n ? n : 1]);
    std::copy(s.begin(), s.end(), exact.get());
    const std::string out = DecodeText(std::string_view(exact.get(), n));
    // At most three bytes per whole group.
    ASSERT_LE(out.size(), n / 4 * 3);
    // Pads drop at most the second and third byte of a group, so a whole group still gives at
    // least one.
    ASSERT_GE(out.size(), n / 4);
  }
}

}  // namespace
}  // namespace vantorel
