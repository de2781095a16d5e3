#pragma once
// 32-bit top-down bitmaps for tests that draw with GDI or read pixels back:
// 0xAARRGGBB words, top row first. Kept apart from the program's own maker,
// so that a fault there is not mirrored here.

#include <windows.h>

#include <cstdint>

namespace vantorel {

inline BITMAPINFO TopDownBitmapInfo(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// A DIB section selected into a memory DC, every pixel `fill` to begin with.
class TDibCanvas {
 public:
  TDibCanvas(int width, int height, uint32_t fill) : Width(width), Height(height) {
    const BITMAPINFO info = TopDownBitmapInfo(width, height);
    Dc = CreateCompatibleDC(nullptr);
    Bitmap =
        CreateDIBSection(Dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&Bits), nullptr, 0);
    Old = SelectObject(Dc, Bitmap);
    for (int i = 0; i < width * height; ++i) Bits[i] = fill;
  }
  ~TDibCanvas() {
    SelectObject(Dc, Old);
    DeleteObject(Bitmap);
    DeleteDC(Dc);
  }
  TDibCanvas(const TDibCanvas&) = delete;
  TDibCanvas& operator=(const TDibCanvas&) = delete;

  // Flushed first: GDI may still hold drawing back.
  const uint32_t* Pixels() const {
    GdiFlush();
    return Bits;
  }
  uint32_t Pixel(int x, int y) const { return Pixels()[y * Width + x]; }

  HDC Dc = nullptr;
  const int Width;
  const int Height;

 private:
  HBITMAP Bitmap = nullptr;
  HGDIOBJ Old = nullptr;
  uint32_t* Bits = nullptr;
};

}  // namespace vantorel
