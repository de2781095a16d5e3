/*
 * Maps the About window's 96-dpi design to device pixels at one DPI, makes the fonts for it and
 * places the window. The named rectangles all use the same scaling, so painting and control
 * placement agree. Neither the layout nor the fonts rescale themselves, so a new DPI calls for new
 * ones. FrameSize yields the outer size that CentreWindow takes.
 */
#include "gui/win32/aboutlayout.h"

namespace vantorel {
namespace {

// BakPanel's children are placed in the panel's own coordinates, as the
// form describes them.
constexpr int BakPanelLeft = 150, BakPanelTop = 60, BakPanelWidth = 250, BakPanelHeight = 110;

// The caller owns the font, which is null on failure. Grey smoothing matters: GlassPixel reads
// coverage from the green channel alone, which holds while all three channels share one coverage,
// unlike ClearType's.
HFONT MakeFont(const wchar_t* face, int pixels, bool bold, bool italic) {
  // A negative height is the character height without internal leading,
  // which is what a pixel size means for the designed fonts.
  return CreateFontW(-pixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic ? TRUE : FALSE, FALSE,
                     FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, face);
}

}  // namespace

int TAboutLayout::Scale(int length) const {
  // Qualified, because the plain name would find this one-argument member.
  return vantorel::Scale(length, CurrentDpi);
}

RECT TAboutLayout::Rect(int left, int top, int width, int height) const {
  return RECT{Scale(left), Scale(top), Scale(left + width), Scale(top + height)};
}

RECT TAboutLayout::Client() const {
  return Rect(0, 0, TAboutForm::ClientWidth, TAboutForm::ClientHeight);
}

RECT TAboutLayout::Link() const {
  return Rect(14, 151, 130, 20);
}

RECT TAboutLayout::Title() const {
  return Rect(131, 6, 225, 45);
}

RECT TAboutLayout::Emblem() const {
  return Rect(13, 15, 128, 128);
}

RECT TAboutLayout::Maker() const {
  return Rect(354, 6, 48, 30);
}

RECT TAboutLayout::Panel() const {
  return Rect(BakPanelLeft, BakPanelTop, BakPanelWidth, BakPanelHeight);
}

RECT TAboutLayout::Gradient() const {
  return Rect(BakPanelLeft + 2, BakPanelTop + 2, TAboutForm::BakImageWidth,
              TAboutForm::BakImageHeight);
}

RECT TAboutLayout::Info() const {
  return Rect(BakPanelLeft + 15, BakPanelTop + 13, 220, 60);
}

// Offsets count from the panel's corner: at 96 dpi the Home button spans x 159 to 249 and y 139 to
// 164. An id outside the three gets an empty rectangle.
RECT TAboutLayout::Button(TAboutButtonId id) const {
  switch (id) {
    case HomeBtId:
      return Rect(BakPanelLeft + 9, BakPanelTop + 79, 90, 25);
    case DonateBtId:
      return Rect(BakPanelLeft + 105, BakPanelTop + 79, 90, 25);
    case ContactBtId:
      return Rect(BakPanelLeft + 201, BakPanelTop + 79, 40, 25);
  }
  return RECT{};
}

RECT TAboutLayout::GoldPanel() const {
  return Rect(0, 0, 12, TAboutForm::ClientHeight);
}

RECT TAboutLayout::GlassSolid(const TBlurRegion& strip) const {
  return RECT{Scale(TAboutForm::GlassLeft), Scale(strip.Bottom),
              Scale(TAboutForm::ClientWidth - TAboutForm::GlassRight),
              Scale(TAboutForm::ClientHeight - TAboutForm::GlassBottom)};
}

SIZE TAboutLayout::FrameSize(HWND window, DWORD style, DWORD exStyle) const {
  const RECT client = Client();
  RECT frame = client;
  AdjustFrameForDpi(frame, style, exStyle, CurrentDpi);
  SIZE size{frame.right - frame.left, frame.bottom - frame.top};
  // The frame the window really has wins over the one the metrics predict
  // (a window whose frame does not follow the DPI it is told of).
  RECT outer{}, inner{};
  // An empty client area, as in a minimised window, says nothing about the frame, so the
  // prediction stands.
  if (GetWindowRect(window, &outer) && GetClientRect(window, &inner) && inner.right > 0) {
    // Outer minus inner is the frame: 416 outside and 400 inside leave 16 to add to the scaled
    // client width.
    size.cx = client.right + (outer.right - outer.left) - inner.right;
    size.cy = client.bottom + (outer.bottom - outer.top) - inner.bottom;
  }
  return size;
}

TAboutFonts::TAboutFonts(UINT dpi) {
  TahomaFont = MakeFont(L"Tahoma", Scale(11, dpi), false, false);
  TitleFont = MakeFont(L"Arial", Scale(17, dpi), true, true);
  ButtonFont = MakeFont(L"Arial", Scale(10, dpi), false, false);
}

TAboutFonts::~TAboutFonts() {
  // A font that could not be made is null and is skipped.
  for (HFONT font : {TahomaFont, TitleFont, ButtonFont})
    if (font != nullptr) DeleteObject(font);
}

void CentreWindow(HWND window, HWND anchor, SIZE size) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (GetMonitorInfoW(MonitorFromWindow(anchor, MONITOR_DEFAULTTOPRIMARY), &monitor))
    area = monitor.rcWork;
  // On a work area 1920 wide, a window of 416 starts 752 from its left edge. A window larger than
  // the area overhangs both sides equally.
  const int left = area.left + (area.right - area.left - size.cx) / 2;
  const int top = area.top + (area.bottom - area.top - size.cy) / 2;
  SetWindowPos(window, nullptr, left, top, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace vantorel
