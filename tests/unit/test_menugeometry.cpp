// The tray menu's item geometry both skins draw from: sizes and the places
// of an item's parts at the design's 96 dpi and at higher densities, worked
// out by hand from the menu's look.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <utility>

#include "app/menugeometry.h"

namespace vantorel {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// TMenuRect and not in the unnamed one below. Without it, a failed comparison would print raw
// bytes.
void PrintTo(const TMenuRect& r, std::ostream* os) {
  *os << "{" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << "}";
}
// Found in the same way, for the size comparisons.
void PrintTo(const TMenuSize& s, std::ostream* os) {
  *os << s.Width << " x " << s.Height;
}

namespace {

// The scaled length is Length x Dpi / 96, and halves go away from zero on both sides: 2 at 120 is
// 2.5 and becomes 3, and -2 becomes -3. Below 96 the length shrinks, so 100 at 72 is 75, and 1 at
// 48 is 0.5 and still gives 1.
TEST(MenuGeometry, ScaleRoundsToTheNearestPixelHalvesAway) {
  struct TCase {
    int Length, Dpi, Scaled;
  };
  const TCase cases[] = {
      {24, 96, 24},  {1, 120, 1},   {2, 120, 3},  {7, 144, 11},  {13, 144, 20}, {11, 120, 14},
      {3, 168, 5},   {22, 144, 33}, {7, 192, 14}, {1, 144, 2},   {0, 144, 0},   {-2, 120, -3},
      {-1, 120, -1}, {100, 72, 75}, {1, 48, 1},   {20, 110, 23}, {8, 110, 9},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Length) + " at " + std::to_string(c.Dpi));
    EXPECT_EQ(TMenuGeometry(c.Dpi).Scale(c.Length), c.Scaled);
  }
}

TEST(MenuGeometry, ColumnLineAndPictureFollowTheDensity) {
  struct TCase {
    int Dpi, Column, Line, Picture;
  };
  const TCase cases[] = {{96, 24, 1, 16},  {120, 30, 1, 20}, {144, 36, 2, 24},
                         {168, 42, 2, 28}, {192, 48, 2, 32}, {288, 72, 3, 48}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Dpi);
    const TMenuGeometry geometry(c.Dpi);
    EXPECT_EQ(geometry.ColumnWidth(), c.Column);
    EXPECT_EQ(geometry.LineWidth(), c.Line);
    EXPECT_EQ(geometry.PictureSize(), c.Picture);
  }
}

// The second constructor argument is the toolkit's own column width, and the larger of the two is
// used: 20 loses against 24, while 30 wins and moves everything to its right, so the text starts
// at 30 + 8 = 38.
TEST(MenuGeometry, AToolkitsWiderPictureColumnWins) {
  EXPECT_EQ(TMenuGeometry(96, 20).ColumnWidth(), 24);
  EXPECT_EQ(TMenuGeometry(96, 30).ColumnWidth(), 30);
  EXPECT_EQ(TMenuGeometry(96, 30).ItemSize(50, 13, std::nullopt).Width, 30 + 8 + 50 + 20);
  EXPECT_EQ(TMenuGeometry(96, 30).Layout({0, 0, 150, 22}).Text.Left, 38);
}

// The height is the line height plus a scaled 8, but at least a scaled 22: at 96 dpi a line of 13
// gives 21 and is raised to 22, while 16 gives 24.
TEST(MenuGeometry, ItemSizes) {
  struct TCase {
    const char* What;
    int Dpi, TextWidth, LineHeight;
    // Empty means no shortcut at all. A width of 0 still reserves the gap of 16 before it, so 102
    // becomes 118, and the two must not be treated alike.
    std::optional<int> Shortcut;
    TMenuSize Size;
  };
  const TCase cases[] = {
      // Column 24, gap 8, text, right margin 20; at least 22 high.
      {"plain", 96, 50, 13, std::nullopt, {102, 22}},
      {"tall font", 96, 50, 16, std::nullopt, {102, 24}},
      {"shortcut", 96, 50, 13, 30, {102 + 16 + 30, 22}},
      {"shortcut measured by the toolkit", 96, 50, 13, 0, {118, 22}},
      {"nothing", 96, 0, 0, std::nullopt, {52, 22}},
      {"150 %", 144, 75, 20, std::nullopt, {36 + 12 + 75 + 30, 33}},
      {"150 %, tall font", 144, 75, 26, std::nullopt, {153, 38}},
      {"150 %, shortcut", 144, 75, 20, 45, {153 + 24 + 45, 33}},
      {"200 %", 192, 100, 26, std::nullopt, {48 + 16 + 100 + 40, 44}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(TMenuGeometry(c.Dpi).ItemSize(c.TextWidth, c.LineHeight, c.Shortcut), c.Size);
  }
}

// A separator has no text: its width is the column plus gap and margin, and its height is 7
// scaled, so 10.5 at 144 dpi becomes 11.
TEST(MenuGeometry, SeparatorSizes) {
  struct TCase {
    int Dpi;
    TMenuSize Size;
  };
  // Gap and margin scale as one length: at 114 dpi their 28 pixels become
  // 33, where the two scaled apart would make 10 + 24.
  const TCase cases[] = {{96, {24 + 28, 7}},
                         {114, {29 + 33, 8}},
                         {120, {30 + 35, 9}},
                         {144, {36 + 42, 11}},
                         {192, {48 + 56, 14}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Dpi);
    EXPECT_EQ(TMenuGeometry(c.Dpi).SeparatorSize(), c.Size);
  }
}

// An item's rectangle in menu coordinates and the expected places of its parts, in the same
// coordinates.
struct TLayoutCase {
  const char* What;
  int Dpi;
  TMenuRect Item;
  TMenuItemLayout Parts;
};

// Worked at 96 dpi: the picture of 16 is centred in the 24 x 22 column at (4, 3), and its box is 2
// wider on each side. The check box of 13 leaves 11 and 9 pixels over, halved downwards to (5, 4).
// The text runs from 24 + 8 to 150 - 20. The second case is the same item moved by (2, 40), which
// catches a part that forgets the item's origin.
TEST(MenuGeometry, PartsOfAnItem) {
  const TLayoutCase cases[] = {
      {"96 dpi",
       96,
       {0, 0, 150, 22},
       {
           .Column = {0, 0, 24, 22},
           .TextArea = {24, 0, 150, 22},
           .Separator = {28, 11, 149, 12},
           .Picture = {4, 3, 20, 19},
           .PictureBox = {2, 1, 22, 21},
           .CheckBox = {5, 4, 18, 17},
           .Text = {32, 0, 130, 22},
           .SubmenuArrow = {135, 7, 143, 15},
       }},
      {"96 dpi, further down the menu",
       96,
       {2, 40, 152, 62},
       {
           .Column = {2, 40, 26, 62},
           .TextArea = {26, 40, 152, 62},
           .Separator = {30, 51, 151, 52},
           .Picture = {6, 43, 22, 59},
           .PictureBox = {4, 41, 24, 61},
           .CheckBox = {7, 44, 20, 57},
           .Text = {34, 40, 132, 62},
           .SubmenuArrow = {137, 47, 145, 55},
       }},
      {"150 %",
       144,
       {0, 0, 200, 33},
       {
           .Column = {0, 0, 36, 33},
           .TextArea = {36, 0, 200, 33},
           .Separator = {42, 16, 199, 18},
           .Picture = {6, 4, 30, 28},
           .PictureBox = {3, 1, 33, 31},
           .CheckBox = {8, 6, 28, 26},
           .Text = {48, 0, 170, 33},
           .SubmenuArrow = {178, 10, 190, 22},
       }},
      {"200 %",
       192,
       {0, 0, 300, 44},
       {
           .Column = {0, 0, 48, 44},
           .TextArea = {48, 0, 300, 44},
           .Separator = {56, 22, 299, 24},
           .Picture = {8, 6, 40, 38},
           .PictureBox = {4, 2, 44, 42},
           .CheckBox = {11, 9, 37, 35},
           .Text = {64, 0, 260, 44},
           .SubmenuArrow = {271, 14, 287, 30},
       }},
  };
  for (const TLayoutCase& c : cases) {
    SCOPED_TRACE(c.What);
    const TMenuItemLayout got = TMenuGeometry(c.Dpi).Layout(c.Item);
    // Each part is paired with a name, so a failure tells which one is off, and EXPECT lets the
    // remaining parts be checked as well.
    const std::pair<const char*, std::pair<TMenuRect, TMenuRect>> parts[] = {
        {"column", {got.Column, c.Parts.Column}},
        {"text area", {got.TextArea, c.Parts.TextArea}},
        {"separator", {got.Separator, c.Parts.Separator}},
        {"picture", {got.Picture, c.Parts.Picture}},
        {"picture box", {got.PictureBox, c.Parts.PictureBox}},
        {"check box", {got.CheckBox, c.Parts.CheckBox}},
        {"text", {got.Text, c.Parts.Text}},
        {"submenu arrow", {got.SubmenuArrow, c.Parts.SubmenuArrow}},
    };
    for (const auto& [name, rects] : parts) EXPECT_EQ(rects.first, rects.second) << name;
  }
}

// The line lies across the middle of a separator's own height.
TEST(MenuGeometry, SeparatorLineAcrossTheMiddle) {
  struct TCase {
    int Dpi;
    TMenuRect Item, Line;
  };
  const TCase cases[] = {{96, {0, 0, 150, 7}, {28, 3, 149, 4}},
                         {144, {0, 0, 200, 11}, {42, 5, 199, 7}},
                         {192, {10, 20, 310, 34}, {66, 27, 309, 29}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Dpi);
    EXPECT_EQ(TMenuGeometry(c.Dpi).Layout(c.Item).Separator, c.Line);
  }
}

// Three rows of the line (3,6) (5,8) (9,4), each pixel once per row: 21
// pixels, all inside the check box's frame.
TEST(MenuGeometry, TickPixelsFollowTheCornersThreeRowsThick) {
  const std::vector<TMenuPoint> pixels = TMenuGeometry::TickPixels();
  std::set<std::pair<int, int>> distinct;
  for (const TMenuPoint& p : pixels) distinct.insert({p.X, p.Y});
  // Seven columns down to (5,8) and up again to (9,4), each repeated one and two pixels lower,
  // make 7 x 3 = 21.
  std::set<std::pair<int, int>> expected;
  for (int row = 0; row < 3; ++row)
    for (const auto& [x, y] : {std::pair{3, 6}, {4, 7}, {5, 8}, {6, 7}, {7, 6}, {8, 5}, {9, 4}})
      expected.insert({x, y + row});
  EXPECT_EQ(distinct, expected);
  // The check box is 13 pixels wide, so 0 and 12 are its frame. The lowest pixel of the tick is at
  // 8 + 2 = 10 and stays inside.
  for (const TMenuPoint& p : pixels) {
    EXPECT_GT(std::min(p.X, p.Y), 0) << p.X << "," << p.Y;
    EXPECT_LT(std::max(p.X, p.Y), 12) << p.X << "," << p.Y;
  }
}

}  // namespace
}  // namespace vantorel
