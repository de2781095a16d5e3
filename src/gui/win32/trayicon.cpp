/*
 * Turns a tray image into an HICON. The image is scaled to the requested size, its pixels are
 * packed into a 32-bit colour bitmap while a monochrome mask collects the fully transparent ones,
 * and CreateIconIndirect joins the two.
 */
#include "gui/win32/trayicon.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "app/trayiconscale.h"
#include "gui/win32/dib.h"

namespace vantorel {

HICON CreateTrayIcon(const TTrayImage& image, int size) {
  const TSizedTrayImage sized = ScaleTrayImage(image, size);
  uint32_t* pixels = nullptr;
  HBITMAP color = CreateDib32(nullptr, sized.Size, sized.Size, &pixels);
  if (!color) throw std::runtime_error("Can't create the tray image");
  // Monochrome rows are padded to 16 bits.
  const size_t maskStride = static_cast<size_t>((sized.Size + 15) / 16) * 2;
  // A row of 20 pixels takes (20 + 15) / 16 * 2 = 4 bytes. Zero bits mean opaque.
  std::vector<uint8_t> mask(maskStride * static_cast<size_t>(sized.Size), 0);
  for (int row = 0; row < sized.Size; ++row) {
    for (int column = 0; column < sized.Size; ++column) {
      const size_t i =
          static_cast<size_t>(row) * static_cast<size_t>(sized.Size) + static_cast<size_t>(column);
      const TPixel& p = sized.Pixels[i];
      if (p.A == 0) {
        pixels[i] = 0;
        // The leftmost pixel is the highest bit: column 10 sets 0x80 >> 2 = 0x20 in the row's
        // second byte.
        mask[static_cast<size_t>(row) * maskStride + static_cast<size_t>(column / 8)] |=
            static_cast<uint8_t>(0x80 >> (column % 8));
      } else {
        pixels[i] = (uint32_t{p.A} << 24) | (uint32_t{p.R} << 16) | (uint32_t{p.G} << 8) | p.B;
      }
    }
  }
  HBITMAP monochrome = CreateBitmap(sized.Size, sized.Size, 1, 1, mask.data());
  ICONINFO iconInfo{};
  iconInfo.fIcon = TRUE;
  iconInfo.hbmColor = color;
  iconInfo.hbmMask = monochrome;
  HICON icon = monochrome ? CreateIconIndirect(&iconInfo) : nullptr;
  // CreateIconIndirect copies both bitmaps, so they are deleted whether or not it succeeded.
  DeleteObject(color);
  if (monochrome) DeleteObject(monochrome);
  if (!icon) throw std::runtime_error("Can't create the tray image");
  return icon;
}

}  // namespace vantorel
