#pragma once
// The About window's design at the DPI of the monitor it is on: the places
// the form gives in 96-dpi client pixels, the fonts of that size, the frame
// around the designed client area and the window's place on the screen.

#include <windows.h>

#include "about/aboutform.h"
#include "gui/win32/dpi.h"

namespace vantorel {

// Control ids of the three buttons.
enum TAboutButtonId : int { HomeBtId = 101, DonateBtId = 102, ContactBtId = 103 };

class TAboutLayout {
 public:
  explicit TAboutLayout(UINT dpi = BaseDpi) : CurrentDpi(dpi) {}

  UINT Dpi() const { return CurrentDpi; }
  // A length of the 96-dpi design at this DPI.
  int Scale(int length) const;
  // A designed rectangle; its edges are scaled, not its size, so that
  // neighbours stay neighbours.
  RECT Rect(int left, int top, int width, int height) const;

  RECT Client() const;  // the whole client area
  RECT Link() const;    // the maker's name, a link
  RECT Title() const;   // the product's name
  RECT Emblem() const;
  // Reaches two pixels past the right edge, as designed.
  RECT Maker() const;
  RECT Panel() const;     // BakPanel, with its bevels
  RECT Gradient() const;  // BakImage, inside the panel's bevels
  RECT Info() const;      // the information text on the gradient
  RECT Button(TAboutButtonId id) const;
  RECT GoldPanel() const;
  // With the glass frame: what stays solid, inside the frame's margins and
  // below the blurred strip.
  RECT GlassSolid(const TBlurRegion& strip) const;

  // The window's size around the designed client area, for a window of
  // those styles: as the window's frame really is, once it has one.
  SIZE FrameSize(HWND window, DWORD style, DWORD exStyle) const;

 private:
  UINT CurrentDpi;
};

// The window's fonts at one DPI.
class TAboutFonts {
 public:
  explicit TAboutFonts(UINT dpi);
  ~TAboutFonts();
  TAboutFonts(const TAboutFonts&) = delete;
  TAboutFonts& operator=(const TAboutFonts&) = delete;

  HFONT Tahoma() const { return TahomaFont; }  // the link, the information, the hints
  HFONT Title() const { return TitleFont; }    // the product's name
  HFONT Button() const { return ButtonFont; }  // the buttons' captions

 private:
  HFONT TahomaFont = nullptr;
  HFONT TitleFont = nullptr;
  HFONT ButtonFont = nullptr;
};

// Places the window, `size` large, in the middle of the work area of the
// monitor `anchor` is on (the primary one without it).
void CentreWindow(HWND window, HWND anchor, SIZE size);

}  // namespace vantorel
