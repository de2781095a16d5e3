#include "about/gradient.h"

#include <cmath>

namespace vantorel {
namespace {

// pi/2 rounded to 64-bit mantissa precision.
constexpr long double HalfPi = 1.57079632679489661926L;

uint8_t Channel(double base, double diff, double fx, double fy) {
  // The sum can sit just above an exact half; doubles would lose that
  // excess and round the other way, so keep the extended format to the end.
  const long double value = (static_cast<long double>(fx) * fy) * diff + base;
  long double rounded = std::nearbyintl(value);  // ties go to the even neighbour
  if (rounded < 0) rounded = 0;
  if (rounded > 255) rounded = 255;
  return static_cast<uint8_t>(rounded);
}

// The cosine is taken in extended precision and then stored as a double.
double Falloff(int position, int extent) {
  return static_cast<double>(std::cos(static_cast<long double>(position) * HalfPi / extent));
}

}  // namespace

TBitmap24 PaintGradient(uint32_t cornerColour, uint32_t baseColour, int width, int height) {
  TBitmap24 bitmap;
  if (width <= 0 || height <= 0) return bitmap;
  bitmap.Width = width;
  bitmap.Height = height;
  bitmap.Pixels.resize(static_cast<std::size_t>(width) * height);

  const double baseR = baseColour & 255;
  const double baseG = (baseColour >> 8) & 255;
  const double baseB = (baseColour >> 16) & 255;
  const double dR = static_cast<double>(cornerColour & 255) - baseR;
  const double dG = static_cast<double>((cornerColour >> 8) & 255) - baseG;
  const double dB = static_cast<double>((cornerColour >> 16) & 255) - baseB;

  std::vector<double> fxs(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x) fxs[x] = Falloff(x, width);

  TPixel24* out = bitmap.Pixels.data();
  for (int y = 0; y < height; ++y) {
    const double fy = Falloff(y, height);
    for (int x = 0; x < width; ++x) {
      const double fx = fxs[x];
      out->Red = Channel(baseR, dR, fx, fy);
      out->Green = Channel(baseG, dG, fx, fy);
      out->Blue = Channel(baseB, dB, fx, fy);
      ++out;
    }
  }
  return bitmap;
}

}  // namespace vantorel
