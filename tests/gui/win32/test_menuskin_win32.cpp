// The Windows tray menu's look, checked on real GDI renders of its items
// into 32-bit bitmaps, and the menu it builds for TrackPopupMenu.
#include <windows.h>
// windows.h first, on purpose: its macros must not reach into our names.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/menugeometry.h"
#include "dibcanvas.h"
#include "gui/win32/menuskin.h"

namespace vantorel {
namespace {

constexpr COLORREF White = RGB(255, 255, 255);
constexpr COLORREF BtnFace = RGB(240, 240, 240);
constexpr COLORREF Gray = RGB(128, 128, 128);
constexpr COLORREF Select = RGB(206, 210, 219);
constexpr COLORREF CheckedFrame = RGB(128, 128, 255);
constexpr COLORREF PauseOutline = RGB(0x8c, 0x64, 0x10);

// Makes a failed colour check print as (206,210,219) instead of one large decimal number.
std::string Describe(COLORREF c) {
  return "(" + std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," +
         std::to_string(GetBValue(c)) + ")";
}

// Filled with magenta so that a pixel the item left alone shows.
class TCanvas : public TDibCanvas {
 public:
  TCanvas(int width, int height) : TDibCanvas(width, height, 0x00ff00ff) {}

  // The bitmap keeps red in the high byte and blue in the low one, while a COLORREF has them the
  // other way round. Pixel 0x008c6410 comes out as RGB(0x8c, 0x64, 0x10).
  COLORREF At(int x, int y) const {
    const uint32_t p = Pixel(x, y);
    return RGB((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff);
  }
  // Pixels in the rectangle near black: the text's ink (the pictures'
  // darkest outlines are lighter).
  int DarkPixels(const RECT& r) const {
    int count = 0;
    // Right and bottom are exclusive, as is usual for a RECT.
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const COLORREF c = At(x, y);
        // The three channels must add up to less than 180. PauseOutline adds up to 140 + 100 + 16
        // = 256 and Gray to 384, so neither counts as ink.
        if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 60) ++count;
      }
    return count;
  }
  bool Untouched() const {
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x)
        if (At(x, y) != RGB(255, 0, 255)) return false;
    return true;
  }
  RECT Rect() const { return {0, 0, Width, Height}; }
};

// Items made here share the Id 1, so a test that has to tell them apart must go by position.
TSkinItem Item(const wchar_t* caption, int image = NoMenuImage) {
  TSkinItem item;
  item.Id = 1;
  item.Caption = caption;
  item.ImageIndex = image;
  return item;
}

TSkinItem SeparatorItem() {
  TSkinItem item;
  item.Separator = true;
  return item;
}

// Measuring needs a device context for the text but no room to draw, so one pixel will do.
SIZE Measure(const TSkinItem& item, UINT dpi) {
  TSkinFonts fonts(dpi);
  TCanvas canvas(1, 1);
  return MeasureSkinItem(canvas.Dc, fonts, item, dpi);
}

// The item fills the whole canvas, so the caller must size the canvas for the DPI it passes: 22
// rows for an item at 96, 44 at 192.
void Draw(TCanvas& canvas, const TSkinItem& item, UINT state, UINT dpi = 96, bool gradient = true) {
  TSkinFonts fonts(dpi);
  DrawSkinItem(canvas.Dc, fonts, canvas.Rect(), item, state, dpi, gradient);
}

// A macro rather than a function, so that a failure names the line of the test and further text
// can be streamed onto it.
#define EXPECT_COLOR(actual, expected) EXPECT_EQ(Describe(actual), Describe(expected))

TEST(Win32MenuSkin, ItemsAreMeasuredInBoldWithTheImageColumnAndMargins) {
  const SIZE pause = Measure(Item(L"Pause monitoring", 0), 96);
  // Height at 96 DPI; the canvases of the drawing tests below are 22 rows high to match.
  EXPECT_EQ(pause.cy, 22);
  // Column 24 + gap 8 + text + right margin 20.
  EXPECT_GT(pause.cx, 24 + 8 + 20 + 40);
  const SIZE exit = Measure(Item(L"Exit", 5), 96);
  EXPECT_EQ(exit.cy, 22);
  EXPECT_LT(exit.cx, pause.cx);
  EXPECT_GT(exit.cx, 24 + 8 + 20);

  // Measured in bold: exactly the width of the bold text plus the margins.
  TSkinFonts fonts(96);
  TCanvas canvas(1, 1);
  // The font is left selected at the end of the test. The canvas is declared after the fonts, so
  // it is destroyed before them.
  SelectObject(canvas.Dc, fonts.Bold());
  SIZE bold{};
  GetTextExtentPoint32W(canvas.Dc, L"Exit", 4, &bold);
  EXPECT_EQ(exit.cx, 24 + 8 + bold.cx + 20);

  const SIZE separator = Measure(SeparatorItem(), 96);
  EXPECT_EQ(separator.cy, 7);
}

// Heights are rounded to the nearest pixel with halves going up: 7 rows at 144 DPI are 10.5 and
// become 11, while 22 become exactly 33.
TEST(Win32MenuSkin, MeasuresGrowWithTheDpi) {
  const struct {
    UINT Dpi;
    int ItemHeight, SeparatorHeight;
  } cases[] = {{96, 22, 7}, {144, 33, 11}, {192, 44, 14}};
  const SIZE base = Measure(Item(L"Busy sound alert", 2), 96);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Dpi);
    const SIZE item = Measure(Item(L"Busy sound alert", 2), c.Dpi);
    EXPECT_EQ(item.cy, c.ItemHeight);
    EXPECT_EQ(Measure(SeparatorItem(), c.Dpi).cy, c.SeparatorHeight);
    // Margins scale exactly, the text's width nearly so.
    const int expected = MulDiv(base.cx, static_cast<int>(c.Dpi), 96);
    // Glyph widths are fitted to whole pixels at each font size, so the text does not grow in
    // exact proportion; hence the 4 px of slack.
    EXPECT_NEAR(item.cx, expected, 4);
  }
}

TEST(Win32MenuSkin, PlainItemHasImageColumnGradientAndPicture) {
  TCanvas canvas(150, 22);
  Draw(canvas, Item(L"Pause monitoring", 0), 0);
  EXPECT_COLOR(canvas.At(0, 0), BtnFace);
  // The last pixel of the 24 px column in the bottom row, so the column is known to span the full
  // height.
  EXPECT_COLOR(canvas.At(23, 21), BtnFace);
  // White at the column's edge, fading to button face at the right.
  EXPECT_GE(GetRValue(canvas.At(24, 0)), 253);
  // Button face is 240; one step either way is allowed for the rounding of the gradient.
  EXPECT_LE(GetRValue(canvas.At(149, 0)), 241);
  EXPECT_GE(GetRValue(canvas.At(149, 0)), 239);
  // Two points in between show a real fade, which a sudden jump from white to grey near the right
  // edge would also have to satisfy.
  EXPECT_GT(GetRValue(canvas.At(60, 0)), GetRValue(canvas.At(120, 0)));
  // The 16 px picture centred in the column: its outline starts at (3, 2).
  EXPECT_COLOR(canvas.At(4 + 3, 3 + 2), PauseOutline);
  // One pixel to the left is still bare column, which pins the picture's horizontal position. The
  // offsets are (24 - 16) / 2 = 4 and (22 - 16) / 2 = 3.
  EXPECT_COLOR(canvas.At(4 + 2, 3 + 2), BtnFace);
  // Black text right of the column, none inside it.
  EXPECT_GT(canvas.DarkPixels({32, 0, 130, 22}), 20);
  // Holds because the picture's outline is too light for DarkPixels, so a hit here would be text
  // that strayed into the column.
  EXPECT_EQ(canvas.DarkPixels({0, 0, 24, 22}), 0);
}

TEST(Win32MenuSkin, WithoutGradientTheTextAreaIsFlat) {
  TCanvas canvas(150, 22);
  Draw(canvas, Item(L"Exit", 5), 0, 96, false);
  // The same pixel is nearly white when the gradient is on.
  EXPECT_COLOR(canvas.At(24, 0), BtnFace);
  EXPECT_COLOR(canvas.At(149, 21), BtnFace);
}

TEST(Win32MenuSkin, HighlightedItemIsFilledWithSelectColourAndFramedInGrey) {
  TCanvas canvas(150, 22);
  Draw(canvas, Item(L"Exit", 5), ODS_SELECTED);
  // The four corners and a point on the top edge. Together with the inner corners below they show
  // a frame one pixel wide.
  for (POINT corner : {POINT{0, 0}, POINT{149, 0}, POINT{0, 21}, POINT{149, 21}, POINT{75, 0}})
    EXPECT_COLOR(canvas.At(corner.x, corner.y), Gray) << corner.x << "," << corner.y;
  EXPECT_COLOR(canvas.At(1, 1), Select);
  EXPECT_COLOR(canvas.At(148, 20), Select);
  // Far right in the text area: the highlight replaces the gradient there too, although Draw has
  // it on by default.
  EXPECT_COLOR(canvas.At(140, 1), Select);
}

TEST(Win32MenuSkin, CheckedPictureSitsInFramedTintedBox) {
  // Tinted 60 % towards white, 30 % while highlighted.
  const struct {
    UINT State;
    // Worked for red, where Select has 206: 206 + 0.6 * 49 = 235.4 gives 235, and 206 + 0.3 * 49 =
    // 220.7 gives 221.
    COLORREF Tint;
  } cases[] = {{ODS_CHECKED, RGB(235, 237, 241)}, {ODS_CHECKED | ODS_SELECTED, RGB(221, 224, 230)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.State);
    TCanvas canvas(150, 22);
    Draw(canvas, Item(L"Busy sound alert", 2), c.State);
    // The picture at (4, 3), 16 px; the box 2 px around it.
    EXPECT_COLOR(canvas.At(2, 1), Gray);
    // The picture covers 4 to 19 across and 3 to 18 down, so two pixels more put the box's far
    // corner at (21, 20).
    EXPECT_COLOR(canvas.At(21, 20), Gray);
    // One pixel in from the frame and one outside the picture, so the box's own fill shows here.
    EXPECT_COLOR(canvas.At(3, 2), c.Tint);
    EXPECT_COLOR(canvas.At(20, 19), c.Tint);
  }
  TCanvas unchecked(150, 22);
  Draw(unchecked, Item(L"Busy sound alert", 2), 0);
  // The same two places without the check: no frame and no tint, so the box belongs to the checked
  // state and not to the picture.
  EXPECT_COLOR(unchecked.At(2, 1), BtnFace);
  EXPECT_COLOR(unchecked.At(3, 2), BtnFace);
}

TEST(Win32MenuSkin, CheckedItemWithoutPictureGetsTickedBox) {
  TCanvas canvas(150, 22);
  Draw(canvas, Item(L"Option"), ODS_CHECKED);
  // A 13 px box centred in the 24 px column: from (5, 4).
  EXPECT_COLOR(canvas.At(5, 4), CheckedFrame);
  // The far corner: 5 + 12 = 17 and 4 + 12 = 16.
  EXPECT_COLOR(canvas.At(17, 16), CheckedFrame);
  EXPECT_COLOR(canvas.At(6, 5), RGB(235, 237, 241));
  // Two points on the tick's strokes, given from the box's corner; they are pure black, unlike the
  // frame.
  EXPECT_COLOR(canvas.At(5 + 3, 4 + 6), RGB(0, 0, 0));
  EXPECT_COLOR(canvas.At(5 + 9, 4 + 4), RGB(0, 0, 0));
  TCanvas unchecked(150, 22);
  Draw(unchecked, Item(L"Option"), 0);
  // With neither picture nor check the column must stay empty of ink.
  EXPECT_EQ(unchecked.DarkPixels({0, 0, 24, 22}), 0);
}

TEST(Win32MenuSkin, DefaultItemTextIsBold) {
  TCanvas plain(150, 22);
  TCanvas emphasised(150, 22);
  Draw(plain, Item(L"Continue monitoring", 1), 0);
  Draw(emphasised, Item(L"Continue monitoring", 1), ODS_DEFAULT);
  // The text starts at 32, the 24 px column plus the gap of 8.
  const RECT text{32, 0, 150, 22};
  // Bold strokes are thicker, so the same caption must leave over a quarter more dark pixels.
  // Comparing the two renders avoids fixed counts, which would hang on the installed font.
  EXPECT_GT(emphasised.DarkPixels(text), plain.DarkPixels(text) * 5 / 4);
}

TEST(Win32MenuSkin, DisabledItemTextIsGreyed) {
  TCanvas canvas(150, 22);
  Draw(canvas, Item(L"Exit", 5), ODS_DISABLED);
  // The grey text adds up to 384 over its channels, well above the limit for ink.
  EXPECT_EQ(canvas.DarkPixels({32, 0, 150, 22}), 0);
  bool grey = false;
  for (int y = 0; y < 22; ++y)
    for (int x = 32; x < 80; ++x)
      if (canvas.At(x, y) == Gray) grey = true;
  // Without this the test would also pass if no text were drawn at all.
  EXPECT_TRUE(grey);
}

TEST(Win32MenuSkin, SeparatorIsALineAcrossTheTextArea) {
  TCanvas canvas(150, 7);
  Draw(canvas, SeparatorItem(), 0);
  // The line runs from 28 to 148 in row 3, the middle of the 7 rows. The checks on either side,
  // above and below fix its ends and its thickness of one pixel.
  const COLORREF line = RGB(200, 200, 200);
  EXPECT_COLOR(canvas.At(28, 3), line);
  EXPECT_COLOR(canvas.At(148, 3), line);
  EXPECT_NE(canvas.At(27, 3), line);
  EXPECT_NE(canvas.At(149, 3), line);
  EXPECT_NE(canvas.At(80, 2), line);
  EXPECT_NE(canvas.At(80, 4), line);
  // The line must not run into the image column, which keeps its own background.
  EXPECT_COLOR(canvas.At(10, 3), BtnFace);
}

TEST(Win32MenuSkin, TwiceTheDpiDrawsTwiceAsLarge) {
  // Twice the 150 by 22 of the other tests, matching the 192 DPI passed to Draw.
  TCanvas canvas(300, 44);
  Draw(canvas, Item(L"Pause monitoring", 0), ODS_SELECTED | ODS_CHECKED, 192);
  // Two-pixel frames.
  EXPECT_COLOR(canvas.At(1, 1), Gray);
  // The first pixel inside the doubled frame; at 96 DPI the fill already starts at (1, 1).
  EXPECT_COLOR(canvas.At(2, 2), Select);
  // The 48 px column holds the 32 px picture at (8, 6), its box 4 px
  // around it with a 2 px frame.
  EXPECT_COLOR(canvas.At(8 + 6, 6 + 4), PauseOutline);
  // Just above the outline the box's tint shows, in its highlighted shade, since the item is both
  // selected and checked.
  EXPECT_COLOR(canvas.At(8 + 6, 6 + 3), RGB(221, 224, 230));
  EXPECT_COLOR(canvas.At(4, 2), Gray);
  EXPECT_COLOR(canvas.At(5, 3), Gray);
  EXPECT_COLOR(canvas.At(6, 4), RGB(221, 224, 230));
  EXPECT_EQ(canvas.DarkPixels({0, 0, 48, 44}), 0);
  // Twice the size means about four times the ink, so the limit of 20 at 96 DPI becomes 80. The
  // text area starts at 2 * 32 = 64.
  EXPECT_GT(canvas.DarkPixels({64, 0, 300, 44}), 80);
}

// The shared menu geometry rounds lengths as the system rounds the rest of
// the program's (fonts, the About window): a skin drawn at one DPI must not
// be off by a pixel between the two.
TEST(Win32MenuSkin, SharedGeometryScalesAsMulDiv) {
  // Includes DPIs below 96 and ones that give awkward fractions. Negative lengths matter as well:
  // MulDiv rounds halves away from zero, so -1 at 144 DPI is -1.5 and must become -2.
  for (int dpi : {72, 96, 110, 114, 120, 144, 168, 192, 240, 288}) {
    const TMenuGeometry geometry(dpi);
    // The assertion ends the test at the first mismatch, which keeps one rounding error from
    // printing hundreds of lines.
    for (int length = -40; length <= 300; ++length)
      ASSERT_EQ(geometry.Scale(length), MulDiv(length, dpi, 96)) << length << " at " << dpi;
  }
}

// The seven items as the tray builds them.
std::vector<TSkinItem> TrayItems(bool paused) {
  // Ids and picture numbers are not positions: the separator at position 4 has neither, so Exit
  // has Id 6, picture 5 and position 5.
  auto item = [](UINT id, const wchar_t* caption, int image, bool checked = false) {
    TSkinItem i;
    i.Id = id;
    i.Caption = caption;
    i.ImageIndex = image;
    i.Checked = checked;
    return i;
  };
  std::vector<TSkinItem> items = {
      item(1, paused ? L"Continue monitoring" : L"Pause monitoring", paused ? 1 : 0),
      item(2, L"Busy sound alert", 2, true),
      item(3, L"Save log file", 3),
      item(4, L"Start with Windows", 4, true),
      SeparatorItem(),
      item(6, L"Exit", 5),
      item(7, L"About...", 6),
  };
  // The first item is the default one while paused; otherwise the menu has none.
  items[0].Default = paused;
  return items;
}

TEST(Win32MenuSkin, MenuHoldsTheItemsWithTextChecksAndDefault) {
  TSkinnedMenu menu(TrayItems(true), 96);
  HMENU handle = menu.Handle();
  ASSERT_NE(handle, nullptr);
  ASSERT_EQ(GetMenuItemCount(handle), 7);
  // FALSE asks for the item's identifier, so the 1 here is the Id of the first item, whose
  // position is 0.
  EXPECT_EQ(GetMenuDefaultItem(handle, FALSE, 0), 1u);
  const wchar_t* captions[] = {L"Continue monitoring",
                               L"Busy sound alert",
                               L"Save log file",
                               L"Start with Windows",
                               L"",
                               L"Exit",
                               L"About..."};
  const bool checked[] = {false, true, false, true, false, false, false};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    // Cleared first, so the separator, which has no text to copy, compares equal to its empty
    // caption.
    wchar_t text[64]{};
    GetMenuStringW(handle, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(text), std::wstring(captions[i]));
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE | MIIM_STATE;
    ASSERT_TRUE(GetMenuItemInfoW(handle, static_cast<UINT>(i), TRUE, &info));
    // The separator must carry this flag too, otherwise the system would draw it in its own style.
    EXPECT_TRUE(info.fType & MFT_OWNERDRAW);
    EXPECT_EQ((info.fType & MFT_SEPARATOR) != 0, i == 4);
    EXPECT_EQ((info.fState & MFS_CHECKED) != 0, checked[i]);
  }
  TSkinnedMenu running(TrayItems(false), 96);
  // The system answers -1 when a menu has no default item.
  EXPECT_EQ(GetMenuDefaultItem(running.Handle(), FALSE, 0), static_cast<UINT>(-1));
}

TEST(Win32MenuSkin, MenuAnswersMeasureAndDrawForItsOwnItemsOnly) {
  TSkinnedMenu menu(TrayItems(true), 96);
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_DATA;
  // Takes the item data that the menu itself stored, because the system hands the same value back
  // in its measure and draw messages.
  ASSERT_TRUE(GetMenuItemInfoW(menu.Handle(), 0, TRUE, &info));

  MEASUREITEMSTRUCT measure{};
  measure.CtlType = ODT_MENU;
  measure.itemID = 1;
  measure.itemData = info.dwItemData;
  LRESULT result = 0;
  ASSERT_TRUE(menu.HandleMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure), result));
  // The answer must agree with the skin's own measuring, with the bold text width included.
  const SIZE expected = Measure(TrayItems(true)[0], 96);
  EXPECT_EQ(measure.itemWidth, static_cast<UINT>(expected.cx));
  EXPECT_EQ(measure.itemHeight, static_cast<UINT>(expected.cy));

  // The default item is bold because the menu says so, whatever the
  // system's flags.
  TCanvas fromMenu(150, 22);
  // The item state stays zero, so ODS_DEFAULT is not set and the bold text can come only from the
  // menu's own item.
  DRAWITEMSTRUCT draw{};
  draw.CtlType = ODT_MENU;
  draw.itemID = 1;
  // For menus this field carries the menu's handle in place of a window's.
  draw.hwndItem = reinterpret_cast<HWND>(menu.Handle());
  draw.hDC = fromMenu.Dc;
  draw.rcItem = fromMenu.Rect();
  draw.itemData = info.dwItemData;
  ASSERT_TRUE(menu.HandleMessage(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw), result));
  TCanvas bold(150, 22);
  Draw(bold, TrayItems(true)[0], ODS_DEFAULT);
  const RECT text{32, 0, 150, 22};
  EXPECT_EQ(fromMenu.DarkPixels(text), bold.DarkPixels(text));

  // Another menu's items, or a control's, are left to their owners.
  MEASUREITEMSTRUCT foreign = measure;
  // A measure message holds no menu handle, so the item data is what the menu has to recognise its
  // own items by.
  foreign.itemData = 12345;
  EXPECT_FALSE(menu.HandleMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&foreign), result));
  foreign = measure;
  foreign.CtlType = ODT_BUTTON;
  EXPECT_FALSE(menu.HandleMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&foreign), result));
  TSkinnedMenu other(TrayItems(false), 96);
  TCanvas untouched(150, 22);
  // Keeps this menu's item data and changes the handle and the canvas, so the handle alone must be
  // enough to refuse the drawing.
  DRAWITEMSTRUCT otherDraw = draw;
  otherDraw.hwndItem = reinterpret_cast<HWND>(other.Handle());
  otherDraw.hDC = untouched.Dc;
  EXPECT_FALSE(menu.HandleMessage(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&otherDraw), result));
  // A refusal must also leave the canvas alone, not merely return false.
  EXPECT_TRUE(untouched.Untouched());
}

TEST(Win32MenuSkin, MnemonicsInCaptionsChooseTheirItem) {
  // The separator takes position 1, so the last item answers with 2. Both captioned items have Id
  // 1, which shows that the answer is a position.
  std::vector<TSkinItem> items = {Item(L"&Pause"), SeparatorItem(), Item(L"Save && e&xit")};
  TSkinnedMenu menu(std::move(items), 96);
  const struct {
    wchar_t Key;
    LRESULT Expected;
  } cases[] = {{L'p', MAKELRESULT(0, MNC_EXECUTE)},
               {L'X', MAKELRESULT(2, MNC_EXECUTE)},
               {L'e', MAKELRESULT(0, MNC_IGNORE)},  // "&&" is a plain ampersand
               {L's', MAKELRESULT(0, MNC_IGNORE)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<char>(c.Key));
    // Starts at a value none of the cases expects, so a handler that leaves it unset fails the
    // comparison.
    LRESULT result = -1;
    ASSERT_TRUE(menu.HandleMessage(WM_MENUCHAR, MAKEWPARAM(c.Key, MF_POPUP),
                                   reinterpret_cast<LPARAM>(menu.Handle()), result));
    EXPECT_EQ(result, c.Expected);
  }
  LRESULT result = 0;
  // The message names no menu here, so it is not this one's to answer, although p would match.
  EXPECT_FALSE(menu.HandleMessage(WM_MENUCHAR, MAKEWPARAM(L'p', MF_POPUP), 0, result));
}

}  // namespace
}  // namespace vantorel
