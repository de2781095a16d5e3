/*
 * Checks the 18 tray images pixel by pixel: images 0 to 16 are a gauge filled to that level, and
 * image 17 is the paused picture. Sample pixels pin the exact shades, then each row is classified
 * by two of its pixels and compared with the level rules, while symmetry and transparency are
 * checked separately. A small PNG writer and reader follow; the last test draws all images on one
 * sheet, writes it to disk, reads it back and compares the pixels. The reader accepts only the
 * stored, unfiltered form that the writer produces.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/trayimages.h"

namespace vantorel {
namespace {

constexpr TPixel Clear{0, 0, 0, 0};

// Nothing is range-checked: image must be 0 to 17, row and column 0 to 15.
TPixel At(int image, int row, int column) {
  return TrayImages()[image][row * 16 + column];
}

// Comparing pixels through this text makes a failure show all four channel values.
std::string Describe(const TPixel& p) {
  return std::to_string(p.R) + "," + std::to_string(p.G) + "," + std::to_string(p.B) + "," +
         std::to_string(p.A);
}

TEST(TrayImages, RepresentativePixels) {
  struct TCase {
    int Image, Row, Column;
    TPixel Expected;
  };
  const TCase cases[] = {
      {0, 15, 3, {135, 156, 192, 255}},   // empty gauge: bottom stripe, outer shade
      {0, 15, 12, {135, 156, 192, 255}},  //   mirrored
      {0, 1, 7, {154, 221, 255, 255}},    //   top stripe, inner shade
      {0, 14, 7, Clear},                  //   even rows are see-through
      {0, 0, 0, Clear},
      {1, 15, 7, {0, 233, 0, 255}},      // level 1: one green row
      {1, 15, 4, {0, 182, 0, 255}},      //
      {1, 13, 8, {154, 221, 255, 255}},  //   stripe above the fill
      {7, 9, 3, {163, 162, 0, 255}},     // level 7 reaches the first yellow row
      {7, 8, 5, Clear},                  //   even row above the fill
      {7, 7, 6, {154, 221, 255, 255}},   //   odd row above the fill
      {7, 10, 6, {0, 220, 0, 255}},      //
      {10, 6, 4, {181, 181, 0, 255}},    //
      {13, 3, 10, {202, 202, 0, 255}},   // level 13: top yellow row
      {13, 2, 10, Clear},                //
      {14, 2, 11, {208, 0, 0, 255}},     // level 14: first red row
      {14, 1, 9, {154, 221, 255, 255}},  //
      {16, 0, 3, {192, 0, 0, 255}},      // full gauge
      {16, 0, 8, {255, 0, 0, 255}},      //
      {16, 2, 9, {244, 0, 0, 255}},      //
      {16, 8, 2, Clear},                 //   outside the bar
      {16, 8, 13, Clear},                //
      {17, 1, 3, {138, 138, 138, 255}},  // paused: grey stripes only
      {17, 1, 4, {151, 151, 151, 255}},  //
      {17, 15, 5, {164, 164, 164, 255}},
      {17, 15, 8, {172, 172, 172, 255}},
      {17, 14, 8, Clear},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE("image " + std::to_string(c.Image) + " row " + std::to_string(c.Row) + " column " +
                 std::to_string(c.Column));
    EXPECT_EQ(Describe(At(c.Image, c.Row, c.Column)), Describe(c.Expected));
  }
}

// Green, Yellow and Red are filled rows; Stripe and Grey are the odd rows of an unfilled gauge and
// of the paused image. Unknown is never expected, so a row with unlisted shades fails its test.
enum class TRowKind { Clear, Green, Yellow, Red, Stripe, Grey, Unknown };

// Names a row by its outer and inner shades; everything else about the row
// is checked for symmetry and transparency separately.
TRowKind Kind(int image, int row) {
  struct TKey {
    TRowKind Kind;
    TPixel Outer, Inner;
  };
  const TKey keys[] = {
      {TRowKind::Green, {0, 163, 0, 255}, {0, 233, 0, 255}},
      {TRowKind::Yellow, {163, 162, 0, 255}, {233, 233, 0, 255}},
      {TRowKind::Red, {192, 0, 0, 255}, {255, 0, 0, 255}},
      {TRowKind::Stripe, {135, 156, 192, 255}, {154, 221, 255, 255}},
      {TRowKind::Grey, {138, 138, 138, 255}, {172, 172, 172, 255}},
      {TRowKind::Clear, Clear, Clear},
  };
  for (const TKey& key : keys) {
    // Column 3 is the bar's outer edge and column 7 lies in its middle. Both must match, and no
    // two keys share a pair, so the order of the keys does not matter.
    if (At(image, row, 3) == key.Outer && At(image, row, 7) == key.Inner) return key.Kind;
  }
  return TRowKind::Unknown;
}

// The colour depends on the row alone, not on the level: rows 10 to 15 are green, 3 to 9 yellow, 0
// to 2 red. Level 7 is thus the first to show yellow and level 14 the first to show red.
// Meaningful only for rows inside the fill.
TRowKind FillKind(int row) {
  if (row <= 2) return TRowKind::Red;
  if (row <= 9) return TRowKind::Yellow;
  return TRowKind::Green;
}

TEST(TrayImages, EveryRowFollowsTheLevelRules) {
  for (int image = 0; image < 18; ++image) {
    for (int row = 0; row < 16; ++row) {
      SCOPED_TRACE("image " + std::to_string(image) + " row " + std::to_string(row));
      TRowKind expected;
      // The paused image must be handled first: 16 - 17 is negative, so the fill rule below would
      // claim all its rows.
      if (image == 17) {
        expected = row % 2 == 1 ? TRowKind::Grey : TRowKind::Clear;
      } else if (row >= 16 - image) {
        // The fill grows from the bottom: level 7 covers rows 9 to 15, level 0 none and level 16
        // all of them.
        expected = FillKind(row);
      } else {
        expected = row % 2 == 1 ? TRowKind::Stripe : TRowKind::Clear;
      }
      // Cast to int so that a failure prints plain numbers for the kinds.
      EXPECT_EQ(static_cast<int>(Kind(image, row)), static_cast<int>(expected));
    }
  }
}

TEST(TrayImages, BarIsSymmetricAndEverythingElseFullyTransparent) {
  for (int image = 0; image < 18; ++image) {
    for (int row = 0; row < 16; ++row) {
      SCOPED_TRACE("image " + std::to_string(image) + " row " + std::to_string(row));
      for (int column = 0; column < 16; ++column) {
        TPixel p = At(image, row, column);
        EXPECT_TRUE(p.A == 0 || p.A == 255) << column;
        if (p.A == 0) {
          // A see-through pixel must also have zero colour, not just zero alpha.
          EXPECT_EQ(Describe(p), Describe(Clear)) << column;
        }
        if (column < 3 || column > 12) {
          EXPECT_EQ(p.A, 0) << column;
        }
        // Column 3 mirrors column 12, and 7 mirrors 8.
        EXPECT_EQ(Describe(p), Describe(At(image, row, 15 - column))) << column;
      }
      // A row is all or nothing across the bar.
      for (int column = 4; column <= 12; ++column)
        EXPECT_EQ(At(image, row, column).A, At(image, row, 3).A);
    }
  }
}

TEST(TrayImages, FilledRowCountEqualsTheLevel) {
  // Image 17 is left out because it is no level. Counting the rows does not rely on where the fill
  // begins, unlike the row rules above.
  for (int level = 0; level <= 16; ++level) {
    int filled = 0;
    for (int row = 0; row < 16; ++row) {
      TRowKind kind = Kind(level, row);
      if (kind == TRowKind::Green || kind == TRowKind::Yellow || kind == TRowKind::Red) ++filled;
    }
    EXPECT_EQ(filled, level) << "image " << level;
  }
}

// A minimal PNG writer for looking at the images: zlib stored blocks, so no
// compression library is needed.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
  // Inverting here and again on return lets a caller pass an earlier result as crc and continue
  // over more data.
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // mixed in only for a set bit, without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Reducing both sums at every step keeps each below 65521, so they fit the two 16-bit halves of
// the result. The single byte 97 gives a = 98 and b = 98, hence 0x00620062; empty input gives 1.
uint32_t Adler32(const uint8_t* data, size_t size) {
  uint32_t a = 1, b = 0;
  for (size_t i = 0; i < size; ++i) {
    a = (a + data[i]) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
  // Highest byte first, as PNG wants it: a width of 440 is stored as 00 00 01 B8.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The caller makes sure that four bytes are there from at onwards. Widening to uint32_t before the
// shift keeps a top byte of 0x80 or more out of the sign bit of an int.
uint32_t GetBig32(const std::vector<uint8_t>& in, size_t at) {
  return (uint32_t{in[at]} << 24) | (uint32_t{in[at + 1]} << 16) | (uint32_t{in[at + 2]} << 8) |
         in[at + 3];
}

// The length field counts the data alone, while the checksum covers type and data together; that
// is why the two are joined in body first. Exactly four characters of type are read.
void PutChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  PutBig32(png, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  PutBig32(png, Crc32(body.data(), body.size()));
}

// rgb holds width × height pixels, three bytes each.
std::vector<uint8_t> EncodePng(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb) {
  std::vector<uint8_t> raw;
  for (uint32_t y = 0; y < height; ++y) {
    // Each row gets this extra byte in front, so the sheet of 440 × 224 pixels becomes 224 × (440
    // × 3 + 1) = 295904 raw bytes.
    raw.push_back(0);  // filter: none
    auto row = rgb.begin() + static_cast<long>(y * width * 3);
    raw.insert(raw.end(), row, row + static_cast<long>(width * 3));
  }
  // The zlib header: deflate with a 32 KB window. The two bytes read as one number must divide by
  // 31, and 0x7801 = 30721 = 31 × 991.
  std::vector<uint8_t> z = {0x78, 0x01};
  size_t at = 0;
  // The body runs at least once, so even empty input gets the final block that ends a deflate
  // stream.
  do {
    // A stored block has a 16-bit length, so longer data is split: 295904 bytes make four full
    // blocks and one of 33764.
    size_t n = std::min<size_t>(raw.size() - at, 65535);
    bool last = at + n == raw.size();
    // Bit 0 marks the last block; the two type bits above it stay 0 for "stored".
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<uint8_t>(n));
    z.push_back(static_cast<uint8_t>(n >> 8));
    // The length is followed by its complement, both low byte first, unlike PNG's own numbers.
    z.push_back(static_cast<uint8_t>(~n));
    z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
    at += n;
  } while (at < raw.size());
  // Taken over the raw bytes, not over the block headers, and stored high byte first.
  PutBig32(z, Adler32(raw.data(), raw.size()));

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBig32(header, width);
  PutBig32(header, height);
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", z);
  PutChunk(png, "IEND", {});
  return png;
}

// Reads back what EncodePng writes (stored blocks only), checking every
// checksum on the way, so the sheet on disk is known to be sound.
bool DecodePng(const std::vector<uint8_t>& png, uint32_t& width, uint32_t& height,
               std::vector<uint8_t>& rgb, std::string& why) {
  const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (png.size() < 8 || !std::equal(signature, signature + 8, png.begin())) {
    why = "signature";
    return false;
  }
  std::vector<uint8_t> z;
  size_t at = 8;
  bool ended = false;
  // Only an IEND chunk ends the loop; data that runs out before it fails the size check below.
  while (!ended) {
    // Every chunk has 12 bytes besides its data: length, type and checksum, four each. An IEND
    // chunk is nothing more.
    if (at + 12 > png.size()) {
      why = "truncated chunk";
      return false;
    }
    uint32_t length = GetBig32(png, at);
    // Must come before the checksum, which reads the data and the four bytes after it.
    if (at + 12 + length > png.size()) {
      why = "chunk length";
      return false;
    }
    std::string type(png.begin() + static_cast<long>(at + 4),
                     png.begin() + static_cast<long>(at + 8));
    if (Crc32(&png[at + 4], length + 4) != GetBig32(png, at + 8 + length)) {
      why = "crc of " + type;
      return false;
    }
    const uint8_t* data = &png[at + 8];
    if (type == "IHDR") {
      width = GetBig32(png, at + 8);
      height = GetBig32(png, at + 12);
      // Bit depth and colour type: 8 and 2 stand for three one-byte channels, which the size check
      // and the row copy below count on.
      if (data[8] != 8 || data[9] != 2) {
        why = "pixel format";
        return false;
      }
    } else if (type == "IDAT") {
      // Data of several IDAT chunks forms one stream, so the pieces are joined before any block is
      // read.
      z.insert(z.end(), data, data + length);
    } else if (type == "IEND") {
      ended = true;
    }
    at += 12 + length;
  }
  std::vector<uint8_t> raw;
  // Steps over the two-byte zlib header to the first block.
  size_t p = 2;
  bool last = false;
  while (!last) {
    if (p + 5 > z.size()) {
      why = "deflate block";
      return false;
    }
    last = (z[p] & 1) != 0;
    size_t n = z[p + 1] | (size_t{z[p + 2]} << 8);
    size_t notN = z[p + 3] | (size_t{z[p + 4]} << 8);
    // Bits 1 and 2 hold the block type and must be 0 for "stored"; the length must agree with its
    // complement and stay inside the stream.
    if ((z[p] & 6) != 0 || (n ^ 0xFFFF) != notN || p + 5 + n > z.size()) {
      why = "stored block header";
      return false;
    }
    raw.insert(raw.end(), z.begin() + static_cast<long>(p + 5),
               z.begin() + static_cast<long>(p + 5 + n));
    p += 5 + n;
  }
  // Exactly the four checksum bytes may remain after the last block. The size is compared first,
  // so GetBig32 does not read past the end.
  if (p + 4 != z.size() || GetBig32(z, p) != Adler32(raw.data(), raw.size())) {
    why = "adler32";
    return false;
  }
  // Makes sure that every row the loop below steps to is really in raw.
  if (raw.size() != size_t{height} * (size_t{width} * 3 + 1)) {
    why = "image size";
    return false;
  }
  rgb.clear();
  for (uint32_t y = 0; y < height; ++y) {
    auto row = raw.begin() + static_cast<long>(y * (width * 3 + 1));
    if (*row != 0) {
      why = "filter";
      return false;
    }
    // Leaves the filter byte behind, so rgb ends up in the layout EncodePng took.
    rgb.insert(rgb.end(), row + 1, row + 1 + static_cast<long>(width * 3));
  }
  return true;
}

TEST(PngWriter, ChecksumsMatchKnownValues) {
  const std::string iend = "IEND";
  // An IEND chunk has no data, so its checksum covers the type alone and is the same in every PNG.
  EXPECT_EQ(Crc32(reinterpret_cast<const uint8_t*>(iend.data()), iend.size()), 0xAE426082u);
  const std::string wiki = "Wikipedia";
  EXPECT_EQ(Adler32(reinterpret_cast<const uint8_t*>(wiki.data()), wiki.size()), 0x11E60398u);
  const std::string digits = "123456789";
  EXPECT_EQ(Crc32(reinterpret_cast<const uint8_t*>(digits.data()), digits.size()), 0xCBF43926u);
}

// Writes trayimages.png into the build folder: the 18 images scaled × 4 on a
// dark panel colour, six to a row, for a person to look at.
TEST(TrayImages, SheetIsWrittenAndReadsBack) {
  constexpr uint32_t Scale = 4, Cell = 16 * Scale, Gap = 8, PerRow = 6;
  // 8 + 6 × 72 = 440 wide and 8 + 3 × 72 = 224 high, with a gap on every side of each cell.
  constexpr uint32_t Width = Gap + PerRow * (Cell + Gap);
  constexpr uint32_t Height = Gap + 3 * (Cell + Gap);
  const TPixel panel{60, 60, 60, 255};
  std::vector<TPixel> sheet(Width * Height, panel);
  for (uint32_t image = 0; image < 18; ++image) {
    uint32_t left = Gap + (image % PerRow) * (Cell + Gap);
    uint32_t top = Gap + (image / PerRow) * (Cell + Gap);
    for (uint32_t y = 0; y < Cell; ++y) {
      for (uint32_t x = 0; x < Cell; ++x) {
        TPixel p = TrayImages()[image][(y / Scale) * 16 + x / Scale];
        // Alpha is either 0 or 255, so nothing needs blending: the panel shows wherever the image
        // is clear.
        if (p.A == 255) sheet[(top + y) * Width + left + x] = p;
      }
    }
  }
  std::vector<uint8_t> rgb;
  for (const TPixel& p : sheet) rgb.insert(rgb.end(), {p.R, p.G, p.B});

  const std::string path = std::string(VANTOREL_BINARY_DIR) + "/trayimages.png";
  {
    std::vector<uint8_t> png = EncodePng(Width, Height, rgb);
    // The enclosing block closes the stream before the file is read back; otherwise buffered bytes
    // could still be missing.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    ASSERT_TRUE(out.good()) << path;
  }
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<uint8_t> written((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> decoded;
  std::string why;
  ASSERT_TRUE(DecodePng(written, width, height, decoded, why)) << why;
  EXPECT_EQ(width, Width);
  EXPECT_EQ(height, Height);
  EXPECT_EQ(decoded, rgb);
  // Spot check through the file: the full gauge's top-left bar pixel.
  size_t at = ((Gap + 2 * (Cell + Gap)) * Width + Gap + 4 * (Cell + Gap) + 3 * Scale) * 3;
  // Sheet row 152, column 296 + 3 × 4 = 308: byte (152 × 440 + 308) × 3 = 201564 is the red
  // channel.
  EXPECT_EQ(decoded[at], 192);
  EXPECT_EQ(decoded[at + 1], 0);
}

}  // namespace
}  // namespace vantorel
