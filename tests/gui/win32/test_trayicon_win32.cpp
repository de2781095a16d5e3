// The tray images as the notification area gets them: icons of the asked
// size whose colour and mask bitmaps hold the grown, centred gauge.
#include <windows.h>
// windows.h first, on purpose: its macros must not reach into our names.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/trayiconscale.h"
#include "app/trayimages.h"
#include "dibcanvas.h"
#include "gui/win32/trayicon.h"

namespace vantorel {
namespace {

// The rows of a bitmap as 32-bit pixels (a mask comes out black and white).
std::vector<uint32_t> Pixels(HBITMAP bitmap, int size) {
  BITMAPINFO info = TopDownBitmapInfo(size, size);
  std::vector<uint32_t> pixels(static_cast<size_t>(size) * static_cast<size_t>(size));
  HDC dc = GetDC(nullptr);
  const int rows =
      GetDIBits(dc, bitmap, 0, static_cast<UINT>(size), pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  EXPECT_EQ(rows, size);
  return pixels;
}

// Odd widths too: each mask row is padded to 16 bits, so a wrong stride
// shears the mask from the second row on.
TEST(Win32TrayIcon, ColourAndMaskHoldTheGrownImageAtEverySize) {
  for (int size : {16, 20, 24, 30, 32, 36, 48}) {
    for (int index : {0, 9, 16, 17}) {
      SCOPED_TRACE("size " + std::to_string(size) + ", image " + std::to_string(index));
      const TTrayImage& image = TrayImages()[static_cast<size_t>(index)];
      HICON icon = CreateTrayIcon(image, size);
      ASSERT_NE(icon, nullptr);
      ICONINFO info{};
      ASSERT_TRUE(GetIconInfo(icon, &info));
      BITMAP colorInfo{};
      GetObjectW(info.hbmColor, sizeof(colorInfo), &colorInfo);
      EXPECT_EQ(colorInfo.bmWidth, size);
      EXPECT_EQ(colorInfo.bmHeight, size);
      const std::vector<uint32_t> color = Pixels(info.hbmColor, size);
      const std::vector<uint32_t> mask = Pixels(info.hbmMask, size);
      DeleteObject(info.hbmColor);
      DeleteObject(info.hbmMask);
      DestroyIcon(icon);

      const TSizedTrayImage expected = ScaleTrayImage(image, size);
      int wrong = 0;
      for (size_t i = 0; i < expected.Pixels.size(); ++i) {
        const TPixel& p = expected.Pixels[i];
        const uint32_t argb =
            p.A == 0 ? 0u
                     : (uint32_t{p.A} << 24) | (uint32_t{p.R} << 16) | (uint32_t{p.G} << 8) | p.B;
        const bool masked = (mask[i] & 0xffffff) != 0;  // white: see-through
        if (color[i] != argb || masked != (p.A == 0)) ++wrong;
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

}  // namespace
}  // namespace vantorel
