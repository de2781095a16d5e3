/*
 * Paints the About window's client area off screen and copies it out in one step, draws its
 * owner-drawn buttons and builds the gradient picture. Without glass one Render pass is enough;
 * with glass PaintAboutClient renders over black and over white, and GlassPixel merges the two
 * into pixels with alpha. The gradient comes ready-made through the look and must have been built
 * for the same layout, because it is copied unscaled.
 */
#include "gui/win32/aboutpaint.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>

#include "about/gradient.h"
#include "gui/win32/dib.h"
#include "gui/win32/pictures.h"
#include "gui/win32/widetext.h"

namespace vantorel {
namespace {

// The glass tint's opacity, as the Linux window uses it.
constexpr uint32_t GlassAlpha = 170;

// Bits above the third byte are dropped: 0x01C8A050 gives red 0x50, green 0xA0 and blue 0xC8.
COLORREF ColorOf(uint32_t number) {
  // The form's colour numbers already have red in the lowest byte.
  return RGB(number & 255, (number >> 8) & 255, (number >> 16) & 255);
}

// Leaves the DC's background colour changed; labels are unaffected because they are drawn in
// transparent mode.
void Fill(HDC dc, const RECT& rect, COLORREF colour) {
  // ExtTextOut fills without a brush to make and free.
  SetBkColor(dc, colour);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

void FillXY(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  const RECT rect{left, top, right, bottom};
  Fill(dc, rect, colour);
}

// With glow, eight white copies are drawn around the place first and the coloured text goes on
// top. The caller sets transparent mode beforehand, or each copy would paint a box over the last.
void DrawLabel(HDC dc, const TAboutLayout& layout, const std::u16string& caption, const RECT& r,
               HFONT font, COLORREF colour, UINT format, bool glow) {
  const std::wstring text = Wide(caption);
  const HGDIOBJ old = SelectObject(dc, font);
  if (glow) {
    // A halo of one pixel keeps the dark text readable on the dark glass.
    SetTextColor(dc, RGB(255, 255, 255));
    // At least 1, because d is also the loops' step and 0 would never end them. With d = 2 the
    // offsets are -2, 0 and 2.
    const int d = std::max(1, layout.Scale(1));
    for (int dy = -d; dy <= d; dy += d)
      for (int dx = -d; dx <= d; dx += d) {
        if (dx == 0 && dy == 0) continue;
        RECT shifted = r;
        OffsetRect(&shifted, dx, dy);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &shifted, format);
      }
  }
  SetTextColor(dc, colour);
  RECT place = r;
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &place, format);
  // The font belongs to the caller and must not stay selected, since a selected font cannot be
  // deleted properly.
  SelectObject(dc, old);
}

// The client area over `glassBackground` where the glass shows through.
void Render(HDC dc, int width, int height, COLORREF glassBackground, const TAboutLook& look) {
  const TAboutForm& form = look.Form;
  const TAboutLayout& layout = look.Layout;
  Fill(dc, RECT{0, 0, width, height}, look.GlassShown ? glassBackground : ColorOf(form.Color));
  if (look.GlassShown) Fill(dc, layout.GlassSolid(form.BlurRegion), ColorOf(form.Color));
  auto picture = [&](TPictureId id, const RECT& r) {
    DrawPicture(dc, Picture(id, layout.Dpi()), r.left, r.top, r.right - r.left, r.bottom - r.top);
  };
  picture(TPictureId::AboutEmblem, layout.Emblem());
  picture(TPictureId::AboutMaker, layout.Maker());

  SetBkMode(dc, TRANSPARENT);
  const UINT centred = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP;
  const COLORREF labelColour = ColorOf(TAboutForm::LabelTextColor);
  DrawLabel(dc, layout, form.TolvaneCaption, layout.Link(), look.Fonts.Tahoma(), labelColour,
            centred, form.GlassFrame);
  DrawLabel(dc, layout, form.ProdNameCaption, layout.Title(), look.Fonts.Title(), labelColour,
            centred, form.GlassFrame);

  // BakPanel: its colour, a raised outer and a lowered inner bevel.
  const RECT panel = layout.Panel();
  Fill(dc, panel, ColorOf(TAboutForm::BakPanelColor));
  const int line = std::max(1, layout.Scale(1));
  // The top and left lines stop one line short, so the bottom-right colour owns the two shared
  // corners. At 96 dpi the bevels take x 150 and 151 on the left, and the gradient starts at 152.
  auto bevel = [&](int inset, COLORREF topLeft, COLORREF bottomRight) {
    const int l = panel.left + inset, t = panel.top + inset;
    const int r = panel.right - inset, b = panel.bottom - inset;  // exclusive
    FillXY(dc, l, t, r - line, t + line, topLeft);
    FillXY(dc, l, t, l + line, b - line, topLeft);
    FillXY(dc, r - line, t, r, b, bottomRight);
    FillXY(dc, l, b - line, r, b, bottomRight);
  };
  bevel(0, RGB(255, 255, 255), RGB(160, 160, 160));
  bevel(line, RGB(160, 160, 160), RGB(255, 255, 255));

  // Without a gradient the plain panel colour stays as the background of the text.
  if (look.Gradient != nullptr) {
    const RECT place = layout.Gradient();
    HDC source = CreateCompatibleDC(dc);
    if (source != nullptr) {
      const HGDIOBJ old = SelectObject(source, look.Gradient);
      // One to one: the picture was made at the size it takes here.
      BitBlt(dc, place.left, place.top, place.right - place.left, place.bottom - place.top, source,
             0, 0, SRCCOPY);
      // A bitmap can be selected into one DC at a time, and the second glass pass selects this one
      // again, so it is released here.
      SelectObject(source, old);
      DeleteDC(source);
    }
  }
  DrawLabel(dc, layout, form.InfoCaption, layout.Info(), look.Fonts.Tahoma(), RGB(0, 0, 0),
            DT_CENTER | DT_TOP | DT_WORDBREAK | DT_NOPREFIX, false);

  if (form.GoldPanelVisible) Fill(dc, layout.GoldPanel(), ColorOf(TAboutForm::GoldPanelColor));
}

}  // namespace

// Both inputs are the same pixel from the two passes, and tint is premultiplied ARGB, as is the
// result. An untouched pixel (0 over black, 255 over white) has coverage 0 and becomes the tint
// itself. Equal values mean coverage 255 and keep their colour with alpha 255. Black text at half
// coverage (0 and 127) has coverage 128, and with a tint alpha of 170 ends at 128 + 85 = 213.
uint32_t GlassPixel(uint32_t overBlack, uint32_t overWhite, uint32_t tint) {
  // Over black a pixel holds the content premultiplied by its coverage;
  // over white it holds that plus the white left uncovered.
  const int black = static_cast<int>((overBlack >> 8) & 255);
  const int white = static_cast<int>((overWhite >> 8) & 255);
  const uint32_t coverage = static_cast<uint32_t>(std::clamp(255 - (white - black), 0, 255));
  const uint32_t open = 255 - coverage;
  auto over = [&](uint32_t content, int shift) {
    const uint32_t glass = (tint >> shift) & 255;
    // Adding 127 rounds the division to nearest; the cap keeps a sum above 255 from spilling into
    // the neighbouring channel.
    return std::min<uint32_t>(255, content + (open * glass + 127) / 255);
  };
  return (over(coverage, 24) << 24) | (over((overBlack >> 16) & 255, 16) << 16) |
         (over((overBlack >> 8) & 255, 8) << 8) | over(overBlack & 255, 0);
}

// Draws nothing for an empty size or when the first buffer cannot be made. If just the second one
// fails, the pass over black is copied out unmerged.
void PaintAboutClient(HDC dc, int width, int height, const TAboutLook& look) {
  if (width <= 0 || height <= 0) return;
  TDib first(dc, width, height);
  if (!first.Ok()) return;
  Render(first.Dc, width, height, RGB(0, 0, 0), look);
  if (look.GlassShown) {
    // The glass shows through wherever the desktop sees alpha below 255:
    // render over black and over white to learn each pixel's coverage.
    TDib second(dc, width, height);
    if (second.Ok()) {
      Render(second.Dc, width, height, RGB(255, 255, 255), look);
      // GDI may batch its drawing, so it has to be finished before the pixels are read directly.
      GdiFlush();
      const uint32_t c = look.Form.Color;
      // Premultiplies a colour channel by the glass opacity: 255 becomes 170 and 128 becomes 85.
      auto tinted = [](uint32_t channel) { return (channel * GlassAlpha + 127) / 255; };
      // The form's colour has red in the lowest byte while the pixels have blue there, so red and
      // blue change places.
      const uint32_t tint = (GlassAlpha << 24) | (tinted(c & 255) << 16) |
                            (tinted((c >> 8) & 255) << 8) | tinted((c >> 16) & 255);
      const RECT solid = look.Layout.GlassSolid(look.Form.BlurRegion);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const std::size_t i = static_cast<std::size_t>(y) * width + x;
          const POINT at{x, y};
          // GDI drawing does not maintain the alpha byte, so solid pixels are made opaque here.
          // PtInRect leaves out the right and bottom edges, just as Fill does, so both agree on
          // the border.
          first.Pixels[i] = PtInRect(&solid, at)
                                ? first.Pixels[i] | 0xFF000000u
                                : GlassPixel(first.Pixels[i], second.Pixels[i], tint);
        }
    }
  }
  BitBlt(dc, 0, 0, width, height, first.Dc, 0, 0, SRCCOPY);
}

// Repaints the whole face from the item's state, so it relies on nothing drawn earlier. A pushed
// button moves picture and caption by one device pixel at any DPI.
void DrawAboutButton(const DRAWITEMSTRUCT& item, TAboutButtonId id, const TAboutLayout& layout,
                     HFONT font) {
  HDC dc = item.hDC;
  const RECT bounds = item.rcItem;
  const bool pushed = (item.itemState & ODS_SELECTED) != 0;
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  RECT face = bounds;
  DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
  const int shift = pushed ? 1 : 0;

  TPictureId glyph = TPictureId::AboutHome;
  int glyphWidth = 16;
  if (id == DonateBtId) {
    glyph = disabled ? TPictureId::AboutDonateDisabled : TPictureId::AboutDonate;
    glyphWidth = 37;
  } else if (id == ContactBtId) {
    glyph = TPictureId::AboutEnvelope;
  }
  // Holds 31 characters and the terminator; a longer caption is cut.
  wchar_t caption[32]{};
  const int length = GetWindowTextW(item.hwndItem, caption, static_cast<int>(std::size(caption)));
  const int w = layout.Scale(glyphWidth);
  const int h = layout.Scale(16);
  const int top = bounds.top + (bounds.bottom - bounds.top - h) / 2 + shift;
  // Picture then caption from the left, as on Linux; a picture alone is
  // centred.
  const int left = length > 0 ? bounds.left + layout.Scale(4) + shift
                              : bounds.left + (bounds.right - bounds.left - w) / 2 + shift;
  DrawPicture(dc, Picture(glyph, layout.Dpi()), left, top, w, h);
  if (length > 0) {
    const HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, disabled ? GetSysColor(COLOR_GRAYTEXT) : ColorOf(TAboutForm::ButtonTextColor));
    // At 96 dpi the 16-pixel picture starts 4 from the left edge, so the caption starts at 4 + 16
    // + 3 = 23; beside the 37-pixel donate picture it starts at 44.
    RECT text{left + w + layout.Scale(3), bounds.top + shift, bounds.right, bounds.bottom + shift};
    DrawTextW(dc, caption, length, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
  }
  // Windows sets ODS_NOFOCUSRECT while keyboard cues are hidden. DrawFocusRect inverts pixels, so
  // a second call on the same face would erase the frame.
  if ((item.itemState & ODS_FOCUS) != 0 && (item.itemState & ODS_NOFOCUSRECT) == 0) {
    RECT focus = bounds;
    InflateRect(&focus, -layout.Scale(3), -layout.Scale(3));
    DrawFocusRect(dc, &focus);
  }
}

// The caller owns the bitmap and frees it with DeleteObject. Null comes back for an empty picture
// or a failed creation, which Render accepts.
HBITMAP MakeAboutGradient(const TAboutForm& form, const TAboutLayout& layout) {
  // At 96 dpi the window logic's own picture, pixel for pixel; elsewhere the
  // same arithmetic over the image's size on this screen.
  const RECT place = layout.Gradient();
  const bool designed = layout.Dpi() == BaseDpi;
  const TBitmap24 scaled =
      designed ? TBitmap24{}
               : PaintGradient(TAboutForm::GradientCorner, TAboutForm::BakPanelColor,
                               place.right - place.left, place.bottom - place.top);
  // Both candidates outlive the reference: the form's picture belongs to the caller, and the
  // scaled one lasts until the function returns.
  const TBitmap24& picture = designed ? form.BakImage : scaled;
  if (picture.Width <= 0 || picture.Height <= 0) return nullptr;
  uint32_t* pixels = nullptr;
  HBITMAP bitmap = CreateDib32(nullptr, picture.Width, picture.Height, &pixels);
  if (bitmap == nullptr) return nullptr;
  // Copies in storage order, so the picture's pixels must be packed without row padding and number
  // no more than width times height.
  for (std::size_t i = 0; i < picture.Pixels.size(); ++i) {
    const TPixel24& p = picture.Pixels[i];
    pixels[i] = 0xFF000000u | (uint32_t{p.Red} << 16) | (uint32_t{p.Green} << 8) | p.Blue;
  }
  return bitmap;
}

}  // namespace vantorel
