// The tray image at the notification area's size: whole-pixel growth,
// centred, pixel-exact at 16.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/trayiconscale.h"
#include "app/trayimages.h"

namespace vantorel {
namespace {

constexpr TPixel Clear{0, 0, 0, 0};

// A source whose every pixel is different, so a pixel taken from the wrong
// place shows.
TTrayImage Numbered() {
  // Red holds the column and green the row: index 35 gives red 3 and green 2.
  TTrayImage image{};
  for (int i = 0; i < TrayImageSize * TrayImageSize; ++i)
    image[static_cast<size_t>(i)] =
        TPixel{static_cast<uint8_t>(i % 16), static_cast<uint8_t>(i / 16), 7, 255};
  return image;
}

// Pixels lie row after row, Size to a row. The index is not range-checked, so row and column must
// be below Size.
TPixel At(const TSizedTrayImage& image, int row, int column) {
  return image.Pixels[static_cast<size_t>(row * image.Size + column)];
}

TEST(TrayIconScale, SixteenIsTheImageItself) {
  for (const TTrayImage& image : TrayImages()) {
    const TSizedTrayImage sized = ScaleTrayImage(image, 16);
    ASSERT_EQ(sized.Size, 16);
    // The four-iterator form also fails when the two lengths differ.
    EXPECT_TRUE(std::equal(image.begin(), image.end(), sized.Pixels.begin(), sized.Pixels.end()));
  }
}

// size, whole-pixel factor, margin before the image
TEST(TrayIconScale, GrowsByWholePixelsAndCentres) {
  const struct {
    // Margin is half the leftover, rounded down: at 31, (31 - 16) / 2 gives 7, leaving 8 on the
    // far side.
    int Size, Factor, Margin;
  } cases[] = {{20, 1, 2}, {24, 1, 4}, {31, 1, 7}, {32, 2, 0},
               {36, 2, 2}, {40, 2, 4}, {48, 3, 0}, {64, 4, 0}};
  const TTrayImage source = Numbered();
  for (const auto& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.Size));
    const TSizedTrayImage sized = ScaleTrayImage(source, c.Size);
    ASSERT_EQ(sized.Size, c.Size);
    // Checked before the loops, which read every index below Size × Size.
    ASSERT_EQ(sized.Pixels.size(), static_cast<size_t>(c.Size * c.Size));
    const int end = c.Margin + 16 * c.Factor;
    for (int row = 0; row < c.Size; ++row) {
      for (int column = 0; column < c.Size; ++column) {
        const bool inside = row >= c.Margin && row < end && column >= c.Margin && column < end;
        // Undoes the scaling: at size 36, row 5 comes from source row (5 - 2) / 2 = 1.
        const TPixel expected =
            inside ? source[static_cast<size_t>(((row - c.Margin) / c.Factor) * 16 +
                                                (column - c.Margin) / c.Factor)]
                   : Clear;
        // Stops at the first wrong pixel; size 64 alone has 4096 to compare.
        ASSERT_EQ(At(sized, row, column), expected) << "row " << row << ", column " << column;
      }
    }
  }
}

// The busiest gauge at 200 %: every stripe row becomes two whole rows, and
// the bar's first column (3) becomes columns 6 and 7.
TEST(TrayIconScale, GaugeStripesStayWholeAtTwice) {
  const TSizedTrayImage sized = ScaleTrayImage(TrayImages()[0], 32);
  for (int row = 0; row < 32; ++row) {
    SCOPED_TRACE(row);
    // Source stripes sit on odd rows, so rows 2, 3, 6, 7 and so on are opaque here.
    const bool stripe = (row / 2) % 2 == 1;
    EXPECT_EQ(At(sized, row, 5).A, 0);
    EXPECT_EQ(At(sized, row, 6).A, stripe ? 255 : 0);
    EXPECT_EQ(At(sized, row, 7), At(sized, row, 6));
    // Column 26 comes from source column 13, the first one past the bar.
    EXPECT_EQ(At(sized, row, 26).A, 0);
  }
}

TEST(TrayIconScale, BelowSixteenTakesTheNearestPixels) {
  const TTrayImage source = Numbered();
  const TSizedTrayImage sized = ScaleTrayImage(source, 8);
  ASSERT_EQ(sized.Size, 8);
  // Half size keeps every second pixel: row 3, column 5 reads source row 6, column 10.
  for (int row = 0; row < 8; ++row)
    for (int column = 0; column < 8; ++column)
      EXPECT_EQ(At(sized, row, column), source[static_cast<size_t>(row * 2 * 16 + column * 2)]);
}

TEST(TrayIconScale, NoSizeGivesNoImage) {
  // A negative size counts as no size, just like zero.
  for (int size : {0, -16}) {
    const TSizedTrayImage sized = ScaleTrayImage(TrayImages()[3], size);
    EXPECT_EQ(sized.Size, 0);
    EXPECT_TRUE(sized.Pixels.empty());
  }
}

}  // namespace
}  // namespace vantorel
