#pragma once
// The About window's pictures: its client area in the form's look (flat, or
// glass where the desktop composes windows) and its owner-drawn buttons.

#include <windows.h>

#include <cstdint>

#include "about/aboutform.h"
#include "gui/win32/aboutlayout.h"

namespace vantorel {

// What one painting of the client area reads.
struct TAboutLook {
  const TAboutForm& Form;
  const TAboutLayout& Layout;
  const TAboutFonts& Fonts;
  HBITMAP Gradient = nullptr;  // BakImage at the layout's DPI; none yet when null
  bool GlassShown = false;     // the frame reaches into the client area
};

// Paints the client area, `width` by `height` pixels, from a buffer: no
// flicker, and the glass needs each pixel's coverage.
void PaintAboutClient(HDC dc, int width, int height, const TAboutLook& look);

// One of the three buttons: its face, its picture and caption, the focus.
void DrawAboutButton(const DRAWITEMSTRUCT& item, TAboutButtonId id, const TAboutLayout& layout,
                     HFONT font);

// The form's gradient as a bitmap one to one with its place at the
// layout's DPI; null while the form has none.
HBITMAP MakeAboutGradient(const TAboutForm& form, const TAboutLayout& layout);

// Glass pixels from two renderings of the same content, one over black and
// one over white: the difference gives the content's coverage, which is laid
// over the glass tint (premultiplied 0xAARRGGBB).
uint32_t GlassPixel(uint32_t overBlack, uint32_t overWhite, uint32_t tint);

}  // namespace vantorel
