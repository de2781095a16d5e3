#pragma once
// The eighteen 16 × 16 tray images: 0–16 the gauge levels, 17 the paused
// image. Plain RGBA buffers; the GUI layer turns them into icons.

#include <array>
#include <cstdint>

namespace vantorel {

struct TPixel {
  uint8_t R, G, B, A;
  friend bool operator==(const TPixel&, const TPixel&) = default;
};

inline constexpr int TrayImageSize = 16;
inline constexpr int TrayImageCount = 18;

// Row-major, row 0 at the top. A is 0 (transparent) or 255 (opaque).
using TTrayImage = std::array<TPixel, TrayImageSize * TrayImageSize>;

// Drawn once on first use.
const std::array<TTrayImage, TrayImageCount>& TrayImages();

}  // namespace vantorel
