#pragma once
// The 16 × 16 tray image at the size a notification area asks for: a
// high-DPI taskbar wants 20, 24, 32… pixels. The gauge's one-pixel stripes
// would blur or come out uneven at a fractional scale, so the image grows by
// whole pixels only and sits centred on a transparent square.

#include <vector>

#include "app/trayimages.h"

namespace vantorel {

// A square of size × size pixels, row-major, row 0 at the top.
struct TSizedTrayImage {
  int Size = 0;
  std::vector<TPixel> Pixels;
};

// Each source pixel becomes a block of size / 16 pixels on a side, centred
// (the odd pixel of margin goes right and below). Below 16 the nearest
// source pixel is taken, as nothing whole fits. A size below 1 gives an
// empty image.
TSizedTrayImage ScaleTrayImage(const TTrayImage& image, int size);

}  // namespace vantorel
