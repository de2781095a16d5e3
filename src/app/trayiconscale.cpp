/*
 * Fits a tray image into a square of another size by copying source pixels without blending, so
 * the colours stay exact.
 */
#include "app/trayiconscale.h"

#include <cstddef>

namespace vantorel {

TSizedTrayImage ScaleTrayImage(const TTrayImage& image, int size) {
  TSizedTrayImage result;
  if (size < 1) return result;
  result.Size = size;
  result.Pixels.assign(static_cast<size_t>(size) * static_cast<size_t>(size), TPixel{0, 0, 0, 0});
  auto target = [&](int row, int column) -> TPixel& {
    return result
        .Pixels[static_cast<size_t>(row) * static_cast<size_t>(size) + static_cast<size_t>(column)];
  };
  if (size < TrayImageSize) {
    // Multiplying before dividing keeps the fraction: at size 10, row 9 reads source row 14.
    for (int row = 0; row < size; ++row)
      for (int column = 0; column < size; ++column)
        target(row, column) =
            image[(row * TrayImageSize / size) * TrayImageSize + column * TrayImageSize / size];
    return result;
  }
  const int factor = size / TrayImageSize;
  // Size 40 gives factor 2 and margin 4; the margin keeps the transparent fill from above.
  const int margin = (size - factor * TrayImageSize) / 2;
  for (int row = 0; row < factor * TrayImageSize; ++row)
    for (int column = 0; column < factor * TrayImageSize; ++column)
      target(margin + row, margin + column) =
          image[(row / factor) * TrayImageSize + column / factor];
  return result;
}

}  // namespace vantorel
