#include "gui/win32/pictures.h"

#include <cstring>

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
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = picture.Width;
  info.bmiHeader.biHeight = -picture.Height;  // top row first, as the table
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) {
    if (bitmap) DeleteObject(bitmap);
    return;
  }
  // 0xAARRGGBB words are the B, G, R, A bytes a 32-bit DIB holds.
  std::memcpy(bits, picture.Pixels,
              static_cast<size_t>(picture.Width) * static_cast<size_t>(picture.Height) * 4);
  HDC source = CreateCompatibleDC(dc);
  if (source) {
    HGDIOBJ old = SelectObject(source, bitmap);
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(dc, x, y, width, height, source, 0, 0, picture.Width, picture.Height, blend);
    SelectObject(source, old);
    DeleteDC(source);
  }
  DeleteObject(bitmap);
}

}  // namespace vantorel
