#pragma once
// The soft two-colour gradient behind the About window's information text.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantorel {

struct TPixel24 {
  uint8_t Red = 0;
  uint8_t Green = 0;
  uint8_t Blue = 0;
};
static_assert(sizeof(TPixel24) == 3, "rows are handed to image code as packed RGB");

// A 24-bit picture, rows top to bottom, each row left to right.
struct TBitmap24 {
  int Width = 0;
  int Height = 0;
  std::vector<TPixel24> Pixels;

  const TPixel24& Pixel(int x, int y) const {
    return Pixels[static_cast<std::size_t>(y) * Width + x];
  }
};

// Colours are numbered red in the lowest byte, then green, then blue. The
// top-left pixel is cornerColour; the colour falls off towards baseColour
// along a quarter cosine to the right and downwards, multiplied together.
// A width or height of zero or less gives an empty picture.
TBitmap24 PaintGradient(uint32_t cornerColour, uint32_t baseColour, int width, int height);

}  // namespace vantorel
