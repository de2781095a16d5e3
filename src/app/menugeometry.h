#pragma once
// Where the parts of a tray menu item lie, for every system's skin: sizes
// and places come from menulook.h here, once. A skin measures its caption
// with its own toolkit and turns these rectangles into its own types.

#include <optional>
#include <vector>

namespace vantorel {

// Pixels; Right and Bottom are exclusive, as in a Windows RECT.
struct TMenuRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  friend bool operator==(const TMenuRect&, const TMenuRect&) = default;
};

struct TMenuSize {
  int Width = 0;
  int Height = 0;
  friend bool operator==(const TMenuSize&, const TMenuSize&) = default;
};

struct TMenuPoint {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TMenuPoint&, const TMenuPoint&) = default;
};

// The parts of one item, in the coordinates its rectangle is given in.
struct TMenuItemLayout {
  TMenuRect Column;        // the image column
  TMenuRect TextArea;      // right of it, under the gradient
  TMenuRect Separator;     // a separator item's line
  TMenuRect Picture;       // centred in the column
  TMenuRect PictureBox;    // the framed box behind a checked item's picture
  TMenuRect CheckBox;      // the tick's framed box, for a checked item without picture
  TMenuRect Text;          // the caption from its left, a shortcut at its right
  TMenuRect SubmenuArrow;  // in the room the right margin keeps
};

// The tick of a checked item without picture: a line through these corners,
// given at 96 dpi from the check box's corner, TickThickness rows thick.
inline constexpr TMenuPoint TickCorners[] = {{3, 6}, {5, 8}, {9, 4}};
inline constexpr int TickThickness = 3;

// The menu's lengths at one screen density.
class TMenuGeometry {
 public:
  // `dpi` dots per inch, 96 being the design's; `minColumn` pixels is the
  // least image column the toolkit asks for (room for its widest picture).
  explicit TMenuGeometry(int dpi = 96, int minColumn = 0);

  // A 96-dpi length at this density, rounded to the nearest pixel (halves
  // away from zero), as Windows' MulDiv rounds.
  int Scale(int length) const;
  int ColumnWidth() const { return Column; }
  // Frames and lines: one pixel at 96 dpi, whole pixels above.
  int LineWidth() const;
  int PictureSize() const;

  // An item whose caption up to its tab is `textWidth` pixels wide, in a
  // font whose lines are `lineHeight` high. `shortcutWidth` only when the
  // caption has a shortcut after a tab; 0 where the toolkit makes the
  // shortcut's own room itself. Items are measured in the bold font, so that
  // the menu keeps its width when the default item moves.
  TMenuSize ItemSize(int textWidth, int lineHeight, std::optional<int> shortcutWidth) const;
  TMenuSize SeparatorSize() const;

  // The parts of the item drawn into `item`.
  TMenuItemLayout Layout(const TMenuRect& item) const;

  // The tick's pixels at 96 dpi from the check box's corner, row by row of
  // its thickness; at a higher density each becomes a block LineWidth()
  // pixels square at the scaled place.
  static std::vector<TMenuPoint> TickPixels();

 private:
  int Dpi;
  int Column;
};

}  // namespace vantorel
