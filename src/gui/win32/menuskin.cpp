/*
 * Draws a popup menu's items in the program's own look. TSkinnedMenu builds an owner-drawn menu
 * whose entries carry pointers to its items, and the window that shows the menu passes its
 * messages to HandleMessage. That finds the item again and hands it to MeasureSkinItem or
 * DrawSkinItem, which take their places from TMenuGeometry at the menu's DPI. Both share the fonts
 * that the menu object owns, so it must outlive the showing of the menu.
 */
#include "gui/win32/menuskin.h"

#include <cwctype>
#include <optional>

#include "app/menugeometry.h"
#include "gui/win32/dpi.h"
#include "gui/win32/pictures.h"

namespace vantorel {
namespace {

// Tahoma 8 pt at 96 dpi: the font is this skin's own.
constexpr int FontHeight = 11;

RECT ToRect(const TMenuRect& r) {
  return {r.Left, r.Top, r.Right, r.Bottom};
}

void Fill(HDC dc, const RECT& rect, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

// A frame of `width` pixels inside the rectangle.
void Frame(HDC dc, const RECT& rect, COLORREF color, int width) {
  HBRUSH brush = CreateSolidBrush(color);
  // The strips lie inside the rectangle and overlap at the corners, which doesn't show in a single
  // solid colour. For a 10 by 10 box at the origin and width 1, the right side is {9, 0, 10, 10}.
  const RECT sides[] = {
      {rect.left, rect.top, rect.right, rect.top + width},
      {rect.left, rect.bottom - width, rect.right, rect.bottom},
      {rect.left, rect.top, rect.left + width, rect.bottom},
      {rect.right - width, rect.top, rect.right, rect.bottom},
  };
  for (const RECT& side : sides) FillRect(dc, &side, brush);
  DeleteObject(brush);
}

void FramedBox(HDC dc, const RECT& box, COLORREF fill, COLORREF frame, int frameWidth) {
  // The fill covers the whole box, so the frame must come second.
  Fill(dc, box, fill);
  Frame(dc, box, frame, frameWidth);
}

void HorizontalGradient(HDC dc, const RECT& rect, COLORREF from, COLORREF to) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  // GradientFill takes 16-bit channels with the colour in the high byte: 255 becomes 65280.
  auto channel = [](BYTE value) { return static_cast<COLOR16>(value << 8); };
  TRIVERTEX vertices[2] = {
      {rect.left, rect.top, channel(GetRValue(from)), channel(GetGValue(from)),
       channel(GetBValue(from)), 0},
      {rect.right, rect.bottom, channel(GetRValue(to)), channel(GetGValue(to)),
       channel(GetBValue(to)), 0},
  };
  GRADIENT_RECT span{0, 1};
  // If the system can't draw the gradient, the area gets the end colour, so it is never left
  // unpainted.
  if (!GradientFill(dc, vertices, 2, &span, 1, GRADIENT_FILL_RECT_H)) Fill(dc, rect, to);
}

// The classic three-pixel-thick tick in a framed box, for a checked item
// that has no picture.
void DrawCheck(HDC dc, const TMenuGeometry& geometry, const RECT& box, COLORREF ink) {
  const int unit = geometry.LineWidth();
  FramedBox(dc, box, SkinTint(SkinSelectColor, 0.6), SkinCheckedColor, unit);
  HBRUSH brush = CreateSolidBrush(ink);
  for (const TMenuPoint& dot : TMenuGeometry::TickPixels()) {
    // The dots are on a 96-dpi grid. Position and dot size are both scaled, so the tick grows with
    // the box.
    const int x = box.left + geometry.Scale(dot.X);
    const int y = box.top + geometry.Scale(dot.Y);
    const RECT pixel{x, y, x + unit, y + unit};
    FillRect(dc, &pixel, brush);
  }
  DeleteObject(brush);
}

// The caption up to its tab, and what follows the tab (a shortcut).
std::pair<std::wstring, std::wstring> SplitCaption(const std::wstring& caption) {
  // Only the first tab divides: "Open\tCtrl+O" gives "Open" and "Ctrl+O". Without a tab the
  // shortcut is empty.
  const size_t tab = caption.find(L'\t');
  if (tab == std::wstring::npos) return {caption, std::wstring()};
  return {caption.substr(0, tab), caption.substr(tab + 1)};
}

// The character after the caption's '&' (a "&&" is a plain ampersand), or 0.
wchar_t Mnemonic(const std::wstring& caption) {
  // Steps over "&&" as a pair. In "A && &B" the first '&' is followed by another, the search goes
  // on two characters later and returns 'B'. A lone '&' at the end gives 0.
  for (size_t at = caption.find(L'&'); at != std::wstring::npos && at + 1 < caption.size();
       at = caption.find(L'&', at + 2)) {
    if (caption[at + 1] != L'&') return caption[at + 1];
  }
  return 0;
}

}  // namespace

COLORREF SkinTint(COLORREF color, double towardsWhite) {
  // Moves a channel the given part of its way to 255, rounded. With 0.6, a channel of 100 becomes
  // 100 + 93 = 193. The part must lie between 0 and 1, or the result leaves the byte's range.
  auto mix = [&](int v) {
    return static_cast<BYTE>(v + static_cast<int>((255 - v) * towardsWhite + 0.5));
  };
  return RGB(mix(GetRValue(color)), mix(GetGValue(color)), mix(GetBValue(color)));
}

TSkinFonts::TSkinFonts(UINT dpi) {
  auto make = [dpi](int weight) {
    // A negative height asks for the height of the characters, not of the whole line cell. At 144
    // dpi, 11 becomes 16.5 and is rounded to 17.
    return CreateFontW(-Scale(FontHeight, dpi), 0, 0, 0, weight, FALSE, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_SWISS, L"Tahoma");
  };
  RegularFont = make(FW_NORMAL);
  BoldFont = make(FW_BOLD);
}

TSkinFonts::~TSkinFonts() {
  if (RegularFont) DeleteObject(RegularFont);
  if (BoldFont) DeleteObject(BoldFont);
}

SIZE MeasureSkinItem(HDC dc, const TSkinFonts& fonts, const TSkinItem& item, UINT dpi) {
  const TMenuGeometry geometry(static_cast<int>(dpi));
  if (item.Separator) {
    const TMenuSize size = geometry.SeparatorSize();
    return {size.Width, size.Height};
  }
  // Measured in bold although most items may be drawn regular: the default item is bold, and the
  // width must be enough for it.
  HGDIOBJ old = SelectObject(dc, fonts.Bold());
  const auto [text, shortcut] = SplitCaption(item.Caption);
  RECT bounds{0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &bounds,
            DT_CALCRECT | DT_SINGLELINE | DT_LEFT);
  // Stays empty without a shortcut, so the geometry can tell "none" from a width of zero.
  std::optional<int> shortcutWidth;
  if (!shortcut.empty()) {
    RECT shortcutBounds{0, 0, 0, 0};
    DrawTextW(dc, shortcut.c_str(), static_cast<int>(shortcut.size()), &shortcutBounds,
              DT_CALCRECT | DT_SINGLELINE | DT_LEFT);
    shortcutWidth = shortcutBounds.right - shortcutBounds.left;
  }
  TEXTMETRICW metrics{};
  // Must be read while the bold font is still selected.
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  const TMenuSize size = geometry.ItemSize(bounds.right - bounds.left,
                                           static_cast<int>(metrics.tmHeight), shortcutWidth);
  return {size.Width, size.Height};
}

void DrawSkinItem(HDC dc, const TSkinFonts& fonts, const RECT& rect, const TSkinItem& item,
                  UINT state, UINT dpi, bool gradient) {
  const TMenuGeometry geometry(static_cast<int>(dpi));
  const TMenuItemLayout parts = geometry.Layout({rect.left, rect.top, rect.right, rect.bottom});
  const int frame = geometry.LineWidth();

  // Painted from back to front: background, selection, picture or tick, then text. Each step
  // covers part of the one before, so the order must stay.
  Fill(dc, ToRect(parts.Column), SkinBtnFace);
  if (gradient)
    HorizontalGradient(dc, ToRect(parts.TextArea), RGB(255, 255, 255), SkinBtnFace);
  else
    Fill(dc, ToRect(parts.TextArea), SkinBtnFace);

  if (item.Separator) {
    Fill(dc, ToRect(parts.Separator), SkinSeparatorColor);
    return;
  }

  const bool enabled = !(state & (ODS_DISABLED | ODS_GRAYED));
  const bool selected = state & ODS_SELECTED;
  const bool checked = state & ODS_CHECKED;
  // The selection covers the whole item, picture column included.
  if (selected) FramedBox(dc, rect, SkinSelectColor, SkinSelectBorderColor, frame);

  // The picture, in a framed box when the item is checked.
  const TPicture picture = item.ImageIndex >= 0 && item.ImageIndex < MenuImageCount
                               ? Picture(static_cast<TPictureId>(item.ImageIndex), dpi)
                               : TPicture{};
  // A picture takes the place of the tick, so a checked item with a picture shows its state only
  // by the box around it. The tick is for items whose index is out of range or whose picture has
  // no pixels.
  if (picture.Pixels) {
    if (checked)
      FramedBox(dc, ToRect(parts.PictureBox), SkinTint(SkinSelectColor, selected ? 0.3 : 0.6),
                SkinSelectBorderColor, frame);
    const TMenuRect& place = parts.Picture;
    DrawPicture(dc, picture, place.Left, place.Top, place.Width(), place.Height());
  } else if (checked) {
    DrawCheck(dc, geometry, ToRect(parts.CheckBox), enabled ? SkinMenuText : SkinDisabledColor);
  }

  // Text, with the shortcut (after a tab) at the right.
  HGDIOBJ oldFont = SelectObject(dc, (state & ODS_DEFAULT) ? fonts.Bold() : fonts.Regular());
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColor = SetTextColor(dc, enabled ? SkinMenuText : SkinDisabledColor);
  UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOCLIP;
  // Hides the underline of the mnemonic while the system reports that keyboard cues are off. The
  // '&' itself isn't drawn in either case.
  if (state & ODS_NOACCEL) flags |= DT_HIDEPREFIX;
  RECT textRect = ToRect(parts.Text);
  const auto [text, shortcut] = SplitCaption(item.Caption);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect, flags | DT_LEFT);
  if (!shortcut.empty())
    DrawTextW(dc, shortcut.c_str(), static_cast<int>(shortcut.size()), &textRect, flags | DT_RIGHT);
  // The DC belongs to the system, so its state is put back. The font matters most, as a font still
  // selected into a DC can't be deleted properly.
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
}

TSkinnedMenu::TSkinnedMenu(std::vector<TSkinItem> items, UINT dpi) : ItemDpi(dpi), Fonts(dpi) {
  Menu = CreatePopupMenu();
  // Without a menu the object stays empty: Items has no entries and HandleMessage finds nothing to
  // answer for.
  if (!Menu) return;
  Background = CreateSolidBrush(SkinBtnFace);
  MENUINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = MIM_BACKGROUND;
  info.hbrBack = Background;
  SetMenuInfo(Menu, &info);

  for (TSkinItem& source : items) {
    // Each item has its own allocation, so its address stays the same when the vector grows. The
    // menu entry keeps that address, and so does the caption pointer taken from the item.
    Items.push_back(std::make_unique<TSkinItem>(std::move(source)));
    TSkinItem& item = *Items.back();
    MENUITEMINFOW entry{};
    entry.cbSize = sizeof(entry);
    entry.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_DATA;
    entry.fType = MFT_OWNERDRAW | (item.Separator ? MFT_SEPARATOR : 0);
    entry.fState = item.Checked ? MFS_CHECKED : MFS_UNCHECKED;
    entry.wID = item.Id;
    entry.dwItemData = reinterpret_cast<ULONG_PTR>(&item);
    if (!item.Separator) {
      // The text stays with the item: the system finds mnemonics in it, and
      // accessibility tools and tests read it.
      entry.fMask |= MIIM_STRING;
      entry.dwTypeData = item.Caption.data();
      entry.cch = static_cast<UINT>(item.Caption.size());
    }
    // Appends by position, which keeps the menu in the order of Items. WM_MENUCHAR depends on
    // that.
    InsertMenuItemW(Menu, GetMenuItemCount(Menu), TRUE, &entry);
    if (item.Default) SetMenuDefaultItem(Menu, item.Id, FALSE);
  }
}

TSkinnedMenu::~TSkinnedMenu() {
  // The menu goes first, since it still refers to the background brush.
  if (Menu) DestroyMenu(Menu);
  if (Background) DeleteObject(Background);
}

const TSkinItem* TSkinnedMenu::ItemOf(ULONG_PTR data) const {
  // The value is only compared, never followed as a pointer. Data from another owner-drawn menu
  // matches nothing and yields null.
  for (const auto& item : Items)
    if (reinterpret_cast<ULONG_PTR>(item.get()) == data) return item.get();
  return nullptr;
}

// True means the message was answered and `result` is set. On false `result` is untouched, and the
// caller should go on with its own handling.
bool TSkinnedMenu::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (!measure || measure->CtlType != ODT_MENU) return false;
      // MEASUREITEMSTRUCT doesn't name the menu, so the item data alone shows whether the entry is
      // one of this menu's.
      const TSkinItem* item = ItemOf(measure->itemData);
      if (!item) return false;
      // The message brings no DC, so the text is measured on the screen's.
      HDC screen = GetDC(nullptr);
      const SIZE size = MeasureSkinItem(screen, Fonts, *item, ItemDpi);
      ReleaseDC(nullptr, screen);
      measure->itemWidth = static_cast<UINT>(size.cx);
      measure->itemHeight = static_cast<UINT>(size.cy);
      result = TRUE;
      return true;
    }
    case WM_DRAWITEM: {
      auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      // For a menu item, hwndItem holds the menu's handle and not a window's.
      if (!draw || draw->CtlType != ODT_MENU || reinterpret_cast<HMENU>(draw->hwndItem) != Menu)
        return false;
      const TSkinItem* item = ItemOf(draw->itemData);
      if (!item) return false;
      UINT state = draw->itemState;
      // The menu's own default item decides, whatever the system reports.
      if (GetMenuDefaultItem(Menu, FALSE, 0) == draw->itemID)
        state |= ODS_DEFAULT;
      else
        state &= ~static_cast<UINT>(ODS_DEFAULT);
      // From 16 bits per pixel up the text area gets its gradient. With 256 colours or fewer it is
      // filled flat.
      const bool gradient =
          GetDeviceCaps(draw->hDC, BITSPIXEL) * GetDeviceCaps(draw->hDC, PLANES) > 15;
      DrawSkinItem(draw->hDC, Fonts, draw->rcItem, *item, state, ItemDpi, gradient);
      result = TRUE;
      return true;
    }
    case WM_MENUCHAR: {
      if (reinterpret_cast<HMENU>(lParam) != Menu) return false;
      // Reached only when the system found no mnemonic itself.
      const wchar_t key = static_cast<wchar_t>(std::towupper(LOWORD(wParam)));
      for (size_t i = 0; i < Items.size(); ++i) {
        const wchar_t mnemonic = Mnemonic(Items[i]->Caption);
        // The comparison ignores case, and when two items share a letter the first one wins.
        // Disabled items are not looked at here.
        if (!Items[i]->Separator && mnemonic && std::towupper(mnemonic) == key) {
          // The low word is the item's position, not its id, and MNC_EXECUTE makes the system
          // choose that item.
          result = MAKELRESULT(static_cast<WORD>(i), MNC_EXECUTE);
          return true;
        }
      }
      // No item has this letter: the system drops the key and the menu stays open.
      result = MAKELRESULT(0, MNC_IGNORE);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace vantorel
