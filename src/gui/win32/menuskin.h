#pragma once
// The tray menu drawn by the program (owner-drawn items): a light gradient
// behind the text, an image column in button-face grey, a grey-blue framed
// highlight, framed tinted boxes behind checked items' pictures and a bold
// default item; every length scaled for the DPI.

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/menulook.h"
#include "app/view.h"

namespace vantorel {

// A 0xRRGGBB colour as GDI takes it.
constexpr COLORREF SkinColor(uint32_t rgb) {
  return RGB((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255);
}

inline constexpr COLORREF SkinBtnFace = SkinColor(MenuLook::BtnFace);
inline constexpr COLORREF SkinMenuText = SkinColor(MenuLook::MenuText);
inline constexpr COLORREF SkinSelectColor = SkinColor(MenuLook::SelectColor);
inline constexpr COLORREF SkinSelectBorderColor = SkinColor(MenuLook::SelectBorderColor);
inline constexpr COLORREF SkinDisabledColor = SkinColor(MenuLook::DisabledColor);
inline constexpr COLORREF SkinCheckedColor = SkinColor(MenuLook::CheckedColor);
inline constexpr COLORREF SkinSeparatorColor = SkinColor(MenuLook::SeparatorColor);

// `color` moved towards white by the fraction `towardsWhite`.
COLORREF SkinTint(COLORREF color, double towardsWhite);

struct TSkinItem {
  UINT Id = 0;  // the command TrackPopupMenu returns
  std::wstring Caption;
  int ImageIndex = NoMenuImage;
  bool Separator = false;
  // How the menu is made; drawing takes them from the menu's state.
  bool Checked = false;
  bool Default = false;
};

// The fonts of one DPI: Tahoma 8 pt (11 px at 96 dpi), regular and bold.
class TSkinFonts {
 public:
  explicit TSkinFonts(UINT dpi);
  ~TSkinFonts();
  TSkinFonts(const TSkinFonts&) = delete;
  TSkinFonts& operator=(const TSkinFonts&) = delete;
  HFONT Regular() const { return RegularFont; }
  HFONT Bold() const { return BoldFont; }

 private:
  HFONT RegularFont = nullptr;
  HFONT BoldFont = nullptr;
};

// The size an item asks for. Every item is measured in bold, so the menu
// keeps its width when the default item moves.
SIZE MeasureSkinItem(HDC dc, const TSkinFonts& fonts, const TSkinItem& item, UINT dpi);

// Draws the item into `rect`; `state` holds the ODS_ flags of WM_DRAWITEM
// (selected, checked, default, disabled, no accelerator underline).
// `gradient` is false on displays of 15 bits per pixel or fewer.
void DrawSkinItem(HDC dc, const TSkinFonts& fonts, const RECT& rect, const TSkinItem& item,
                  UINT state, UINT dpi, bool gradient);

// A pop-up menu of skinned items. The owner window passes its
// WM_MEASUREITEM, WM_DRAWITEM and WM_MENUCHAR to HandleMessage while the
// menu is open.
class TSkinnedMenu {
 public:
  TSkinnedMenu(std::vector<TSkinItem> items, UINT dpi);
  ~TSkinnedMenu();
  TSkinnedMenu(const TSkinnedMenu&) = delete;
  TSkinnedMenu& operator=(const TSkinnedMenu&) = delete;

  HMENU Handle() const { return Menu; }
  UINT Dpi() const { return ItemDpi; }
  // True when the message was this menu's; `result` is then the answer.
  bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

 private:
  const TSkinItem* ItemOf(ULONG_PTR data) const;

  std::vector<std::unique_ptr<TSkinItem>> Items;
  UINT ItemDpi;
  TSkinFonts Fonts;
  HMENU Menu = nullptr;
  HBRUSH Background = nullptr;
};

}  // namespace vantorel
