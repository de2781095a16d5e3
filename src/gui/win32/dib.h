#pragma once
// 32-bit top-down DIB sections: the pixel layout every picture of the
// program is kept in (0xAARRGGBB words, top row first).

#include <windows.h>

#include <cstdint>

namespace vantorel {

// A bitmap `width` by `height` whose pixels `*pixels` then points at; null
// (and `*pixels` null) when the system makes none.
inline HBITMAP CreateDib32(HDC like, int width, int height, uint32_t** pixels) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(like, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap != nullptr && bits == nullptr) {
    DeleteObject(bitmap);
    bitmap = nullptr;
  }
  *pixels = static_cast<uint32_t*>(bits);
  return bitmap;
}

// Such a bitmap selected into a memory DC, to draw into or copy from.
struct TDib {
  TDib(HDC like, int width, int height) {
    Bitmap = CreateDib32(like, width, height, &Pixels);
    Dc = CreateCompatibleDC(like);
    if (Bitmap != nullptr && Dc != nullptr) Old = SelectObject(Dc, Bitmap);
  }
  ~TDib() {
    if (Dc != nullptr) {
      if (Old != nullptr) SelectObject(Dc, Old);
      DeleteDC(Dc);
    }
    if (Bitmap != nullptr) DeleteObject(Bitmap);
  }
  TDib(const TDib&) = delete;
  TDib& operator=(const TDib&) = delete;
  bool Ok() const { return Bitmap != nullptr && Dc != nullptr; }

  HBITMAP Bitmap = nullptr;
  HDC Dc = nullptr;
  HGDIOBJ Old = nullptr;
  uint32_t* Pixels = nullptr;
};

}  // namespace vantorel
