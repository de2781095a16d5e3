#pragma once
// The tray menu's look, one for every system's skin: colours as 0xRRGGBB,
// lengths in pixels at 96 dpi, as in the classic Windows scheme the menu was
// designed for.

#include <cstdint>

namespace vantorel::MenuLook {

inline constexpr uint32_t BtnFace = 0xF0F0F0;
inline constexpr uint32_t MenuText = 0x000000;
inline constexpr uint32_t SelectColor = 0xCED2DB;        // 14406350
inline constexpr uint32_t SelectBorderColor = 0x808080;  // clGray
inline constexpr uint32_t DisabledColor = 0x808080;      // clInactiveCaption
inline constexpr uint32_t CheckedColor = 0x8080FF;       // 16744576
// A line in plain button-face grey vanishes on the gradient's grey end, so
// the separator is drawn a shade darker.
inline constexpr uint32_t SeparatorColor = 0xC8C8C8;

inline constexpr int IconWidth = 24;      // minimum width of the image column
inline constexpr int PictureSize = 16;    // the items' pictures
inline constexpr int ColumnPadding = 8;   // beside the picture, in the image column
inline constexpr int MinItemHeight = 22;  // a 16 px picture in a framed box
inline constexpr int TextPadding = 8;     // above and below the text, together
inline constexpr int SeparatorHeight = 7;
inline constexpr int TextGap = 8;       // image column to text
inline constexpr int ShortcutGap = 16;  // text to shortcut
inline constexpr int RightMargin = 20;  // room for a submenu arrow
inline constexpr int BoxMargin = 2;     // around a checked item's picture
inline constexpr int CheckBoxSize = 13;

}  // namespace vantorel::MenuLook
