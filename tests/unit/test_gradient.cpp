/*
 * Checks the painted two-colour gradient, pixel by pixel against known values and as a whole for
 * its shape. A pixel is the base colour plus the difference to the corner colour, weighted by the
 * cosine of its column times the cosine of its row. The colour therefore starts at the corner
 * colour in the top left and nears the base colour towards the far edges. One test repeats the sum
 * in plain doubles to show why the painter needs more precision.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "about/gradient.h"

namespace vantorel {
namespace {

// Red is the lowest byte: 241 + 240 * 256 + 239 * 65536 makes this number.
constexpr uint32_t Corner = 15724785;  // 241, 240, 239
constexpr uint32_t Base = 10659756;    // 172, 167, 162

struct TPixelCase {
  int X, Y;
  int Red, Green, Blue;
};

class GradientTableTest : public ::testing::TestWithParam<TPixelCase> {};

TEST_P(GradientTableTest, AboutWindowGradientPixel) {
  // Static, so the picture is painted once and shared by all the pixel cases.
  static const TBitmap24 bitmap = PaintGradient(Corner, Base, 200, 100);
  const TPixelCase& c = GetParam();
  ASSERT_EQ(bitmap.Width, 200);
  ASSERT_EQ(bitmap.Height, 100);
  const TPixel24& p = bitmap.Pixel(c.X, c.Y);
  EXPECT_EQ(p.Red, c.Red);
  EXPECT_EQ(p.Green, c.Green);
  EXPECT_EQ(p.Blue, c.Blue);
}

// At (100, 0) the column's cosine is about 0.7071, so red is 172 + 69 * 0.7071, about 220.8, which
// rounds to 221. The last column and row stop just short of a quarter turn, so (199, 0) still
// gives 173 and not 172.
INSTANTIATE_TEST_SUITE_P(
    Pixels, GradientTableTest,
    ::testing::Values(TPixelCase{0, 0, 241, 240, 239}, TPixelCase{199, 0, 173, 168, 163},
                      TPixelCase{0, 99, 173, 168, 163}, TPixelCase{199, 99, 172, 167, 162},
                      TPixelCase{100, 0, 221, 219, 216}, TPixelCase{0, 50, 221, 219, 216},
                      TPixelCase{50, 25, 231, 229, 228},
                      // just above a half: needs extended precision
                      TPixelCase{100, 50, 207, 204, 201}));

// The same pixel worked out in plain doubles rounds the other way; this is
// what the (100, 50) row above would see if the extended format were lost.
TEST(GradientPrecisionTest, DoublesLoseTheExcessAtTheMiddle) {
  const double halfPi = 1.5707963267948966;
  const double fx = std::cos(100 * halfPi / 200);
  const double fy = std::cos(50 * halfPi / 100);
  const double f = fx * fy;
  // The factor is about one half, so red is about 206.5. Once the tiny excess is lost in the sum,
  // the tie goes to the even 206; blue likewise goes from 200.5 to 200.
  EXPECT_EQ(std::nearbyint(f * (241.0 - 172.0) + 172.0), 206.0);
  EXPECT_EQ(std::nearbyint(f * (240.0 - 167.0) + 167.0), 204.0);
  EXPECT_EQ(std::nearbyint(f * (239.0 - 162.0) + 162.0), 200.0);

  const TPixel24 p = PaintGradient(Corner, Base, 200, 100).Pixel(100, 50);
  // Green is left out because 203.5 rounds to 204 either way and cannot show a difference.
  EXPECT_NE(p.Red, 206);
  EXPECT_NE(p.Blue, 200);
}

struct TColourPair {
  uint32_t Corner, Base;
  int Width, Height;
};

class GradientShapeTest : public ::testing::TestWithParam<TColourPair> {};

TEST_P(GradientShapeTest, CornerExactAndEveryPixelBetweenTheColours) {
  const TColourPair& c = GetParam();
  const TBitmap24 bitmap = PaintGradient(c.Corner, c.Base, c.Width, c.Height);
  ASSERT_EQ(bitmap.Pixels.size(), static_cast<size_t>(c.Width) * c.Height);
  const TPixel24& corner = bitmap.Pixel(0, 0);
  // At (0, 0) both cosines are 1, so the corner colour must come out without any rounding error.
  EXPECT_EQ(corner.Red, c.Corner & 255);
  EXPECT_EQ(corner.Green, (c.Corner >> 8) & 255);
  EXPECT_EQ(corner.Blue, (c.Corner >> 16) & 255);
  for (int y = 0; y < c.Height; ++y) {
    for (int x = 0; x < c.Width; ++x) {
      const TPixel24& p = bitmap.Pixel(x, y);
      const int channels[3] = {p.Red, p.Green, p.Blue};
      for (int k = 0; k < 3; ++k) {
        const int a = (c.Corner >> (8 * k)) & 255;
        const int b = (c.Base >> (8 * k)) & 255;
        // Takes the smaller and the greater of the two, because the base may be brighter than the
        // corner, as in the black to white case.
        ASSERT_GE(channels[k], std::min(a, b)) << x << "," << y << " channel " << k;
        ASSERT_LE(channels[k], std::max(a, b)) << x << "," << y << " channel " << k;
      }
      // The colour never moves back towards the corner along a row.
      if (x > 0) {
        const TPixel24& left = bitmap.Pixel(x - 1, y);
        const int base = c.Base & 255;
        // Measured as a distance from the base, so it holds for rising and falling colours alike.
        // Only red is compared.
        ASSERT_LE(std::abs(p.Red - base), std::abs(left.Red - base)) << x << "," << y;
      }
    }
  }
}

// The 1 by 1 picture consists of the corner alone, and 3 by 300 tries sides of very different
// length.
INSTANTIATE_TEST_SUITE_P(Colours, GradientShapeTest,
                         ::testing::Values(TColourPair{Corner, Base, 200, 100},
                                           TColourPair{0x00FFFFFF, 0x00000000, 64, 32},
                                           TColourPair{0x00000000, 0x00FFFFFF, 31, 17},
                                           TColourPair{0x000000FF, 0x00FF0000, 1, 1},
                                           TColourPair{0x00123456, 0x00654321, 3, 300}));

TEST(GradientTest, EmptySizesGiveAnEmptyPicture) {
  const int sizes[][2] = {{0, 0}, {0, 10}, {10, 0}, {-5, 10}, {10, -1}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
    const TBitmap24 bitmap = PaintGradient(Corner, Base, size[0], size[1]);
    EXPECT_TRUE(bitmap.Pixels.empty());
    // A negative side must not be kept as given: -5 by 10 would make -50 here.
    EXPECT_EQ(bitmap.Width * bitmap.Height, 0);
  }
}

}  // namespace
}  // namespace vantorel
