/*
 * Turns each three bytes into four symbols of CodecAlphabet and back. The reverse table is derived
 * from the alphabet at compile time, and the build stops if the alphabet has a repeated symbol,
 * the pad or a wrong length. Encoding works with shifts on unsigned bytes, decoding with signed
 * division so that unknown characters have a defined result.
 */
#include "support/codec.h"

#include <array>
#include <cstdint>

namespace vantorel {

namespace {

constexpr char Pad = '=';

constexpr std::array<int8_t, 256> MakeValues() {
  std::array<int8_t, 256> values{};
  for (auto& v : values) v = -1;
  for (size_t i = 0; i < CodecAlphabet.size(); ++i)
    values[static_cast<unsigned char>(CodecAlphabet[i])] = static_cast<int8_t>(i);
  return values;
}

constexpr std::array<int8_t, 256> Values = MakeValues();

static_assert(CodecAlphabet.size() == 64);

// A repeated character keeps only its later index in Values, so the lookup for the earlier one
// fails here.
constexpr bool AlphabetIsSound() {
  for (size_t i = 0; i < 64; ++i) {
    if (CodecAlphabet[i] == Pad) return false;
    if (Values[static_cast<unsigned char>(CodecAlphabet[i])] != static_cast<int8_t>(i))
      return false;  // a repeated character
  }
  return true;
}
static_assert(AlphabetIsSound());

int ValueOf(char c) {
  return Values[static_cast<unsigned char>(c)];
}

char Low8(int v) {
  return static_cast<char>(static_cast<unsigned char>(v & 0xFF));
}

}  // namespace

std::string EncodeText(std::string_view source) {
  std::string out;
  // Rounds up to whole groups: 5 bytes give 7 / 3 * 4 = 8 characters.
  out.reserve((source.size() + 2) / 3 * 4);
  auto byteAt = [&](size_t i) {
    return static_cast<unsigned>(static_cast<unsigned char>(source[i]));
  };
  size_t i = 0;
  for (; i + 3 <= source.size(); i += 3) {
    const unsigned a = byteAt(i), b = byteAt(i + 1), c = byteAt(i + 2);
    out += CodecAlphabet[a >> 2];
    out += CodecAlphabet[((a & 3) << 4) | (b >> 4)];
    out += CodecAlphabet[((b & 15) << 2) | (c >> 6)];
    out += CodecAlphabet[c & 63];
  }
  const size_t rest = source.size() - i;
  if (rest == 2) {
    const unsigned a = byteAt(i), b = byteAt(i + 1);
    out += CodecAlphabet[a >> 2];
    out += CodecAlphabet[((a & 3) << 4) | (b >> 4)];
    out += CodecAlphabet[(b & 15) << 2];
    out += Pad;
  } else if (rest == 1) {
    const unsigned a = byteAt(i);
    out += CodecAlphabet[a >> 2];
    out += CodecAlphabet[(a & 3) << 4];
    out += Pad;
    out += Pad;
  }
  return out;
}

std::string DecodeText(std::string_view stored) {
  std::string out;
  const size_t groups = stored.size() / 4;
  out.reserve(groups * 3);
  for (size_t g = 0; g < groups; ++g) {
    const char* p = stored.data() + g * 4;
    // Signed arithmetic on purpose: C++ division truncates towards zero and
    // the remainder takes the dividend's sign, which is exactly what the
    // stored texts' decoding of -1 values relies on.
    const int a = ValueOf(p[0]);
    const int b = ValueOf(p[1]);
    const bool thirdPad = p[2] == Pad;
    const bool fourthPad = p[3] == Pad;
    const int c = thirdPad ? 0 : ValueOf(p[2]);
    const int d = fourthPad ? 0 : ValueOf(p[3]);
    // An unknown first character with b = 5 gives 4 * -1 + 0 = -4, stored as 0xFC.
    out += Low8(4 * a + b / 16);
    if (!thirdPad) out += Low8(16 * (b % 16) + c / 4);
    // Each pad drops only its own byte, so a pad in third place with a symbol after it still
    // yields two bytes.
    if (!fourthPad) out += Low8(64 * (c % 4) + d);
  }
  return out;
}

}  // namespace vantorel
