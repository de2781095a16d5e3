#pragma once
// The menu and About pictures, rendered from their SVG sources when the
// program is built, at 100 %, 150 % and 200 % of their size on a 96 dpi
// screen.

#include <windows.h>

#include <cstdint>

namespace vantorel {

struct TPicture {
  int Width = 0;
  int Height = 0;
  const uint32_t* Pixels = nullptr;  // premultiplied 0xAARRGGBB, top row first
};

// The menu pictures come first, in the order of the menu's image indices.
enum class TPictureId {
  MenuPause,
  MenuPlay,
  MenuWarning,
  MenuSave,
  MenuStartAtLogin,
  MenuExit,
  MenuAbout,
  AboutEmblem,
  AboutMaker,
  AboutHome,
  AboutEnvelope,
  AboutDonate,
  AboutDonateDisabled
};

// The rendition made for the nearest scale at or above dpi/96 (96 = 100 %);
// the largest one beyond 200 %.
TPicture Picture(TPictureId id, UINT dpi);

// Draws with per-pixel alpha (AlphaBlend) into the rectangle, stretching
// when its size is not the picture's.
void DrawPicture(HDC dc, const TPicture& picture, int x, int y, int width, int height);

}  // namespace vantorel
