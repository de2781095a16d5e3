#include "gui/win32/pictures.h"

#include <cstring>

#include "gui/win32/dib.h"
#include "gui/win32/picturetable.h"

namespace vantorel {

TPicture Picture(TPictureId id, UINT dpi) {
  const int index = static_cast<int>(id);
  if (index < 0 || index >= PictureIdCount) return {};
  // Rounding up: a picture shrunk by AlphaBlend stays sharper than one
  // blown up.
  for (int scale = 0; scale < PictureScaleCount; ++scale) {
    if (static_cast<unsigned long long>(PictureScales[scale]) * 96 >=
        static_cast<unsigned long long>(dpi) * 100)
      return PictureTable[index][scale];
  }
  return PictureTable[index][PictureScaleCount - 1];
}

void DrawPicture(HDC dc, const TPicture& picture, int x, int y, int width, int height) {
  if (!dc || !picture.Pixels || picture.Width <= 0 || picture.Height <= 0 || width <= 0 ||
      height <= 0)
    return;
  TDib source(dc, picture.Width, picture.Height);
  if (!source.Ok()) return;
  // 0xAARRGGBB words are the B, G, R, A bytes a 32-bit DIB holds.
  std::memcpy(source.Pixels, picture.Pixels,
              static_cast<size_t>(picture.Width) * static_cast<size_t>(picture.Height) * 4);
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  AlphaBlend(dc, x, y, width, height, source.Dc, 0, 0, picture.Width, picture.Height, blend);
}

}  // namespace vantorel
