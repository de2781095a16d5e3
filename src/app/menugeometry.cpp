#include "app/menugeometry.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "app/menulook.h"

namespace vantorel {
namespace {

constexpr int DesignDpi = 96;

}  // namespace

TMenuGeometry::TMenuGeometry(int dpi, int minColumn) : Dpi(dpi), Column(0) {
  Column = std::max({Scale(MenuLook::IconWidth),
                     Scale(MenuLook::PictureSize + MenuLook::ColumnPadding), minColumn});
}

int TMenuGeometry::Scale(int length) const {
  const int64_t product = int64_t{length} * Dpi;
  const int64_t half = DesignDpi / 2;
  return static_cast<int>(product >= 0 ? (product + half) / DesignDpi
                                       : (product - half) / DesignDpi);
}

int TMenuGeometry::LineWidth() const {
  return std::max(1, Scale(1));
}

int TMenuGeometry::PictureSize() const {
  return Scale(MenuLook::PictureSize);
}

TMenuSize TMenuGeometry::ItemSize(int textWidth, int lineHeight,
                                  std::optional<int> shortcutWidth) const {
  int width = Column + Scale(MenuLook::TextGap) + textWidth + Scale(MenuLook::RightMargin);
  if (shortcutWidth) width += Scale(MenuLook::ShortcutGap) + *shortcutWidth;
  const int height =
      std::max(Scale(MenuLook::MinItemHeight), lineHeight + Scale(MenuLook::TextPadding));
  return {width, height};
}

TMenuSize TMenuGeometry::SeparatorSize() const {
  // Scaled together: the sum rounds once.
  return {Column + Scale(MenuLook::TextGap + MenuLook::RightMargin),
          Scale(MenuLook::SeparatorHeight)};
}

TMenuItemLayout TMenuGeometry::Layout(const TMenuRect& item) const {
  TMenuItemLayout parts;
  const int height = item.Height();
  parts.Column = {item.Left, item.Top, item.Left + Column, item.Bottom};
  parts.TextArea = {item.Left + Column, item.Top, item.Right, item.Bottom};

  const int middle = item.Top + height / 2;
  // Ends a pixel short of the item's right edge.
  parts.Separator = {parts.TextArea.Left + Scale(MenuLook::TextGap) / 2, middle, item.Right - 1,
                     middle + LineWidth()};

  const int picture = PictureSize();
  const int pictureLeft = item.Left + (Column - picture) / 2;
  const int pictureTop = item.Top + (height - picture) / 2;
  parts.Picture = {pictureLeft, pictureTop, pictureLeft + picture, pictureTop + picture};
  const int margin = Scale(MenuLook::BoxMargin);
  parts.PictureBox = {parts.Picture.Left - margin, parts.Picture.Top - margin,
                      parts.Picture.Right + margin, parts.Picture.Bottom + margin};

  const int box = Scale(MenuLook::CheckBoxSize);
  const int boxLeft = item.Left + (Column - box) / 2;
  const int boxTop = item.Top + (height - box) / 2;
  parts.CheckBox = {boxLeft, boxTop, boxLeft + box, boxTop + box};

  parts.Text = {parts.TextArea.Left + Scale(MenuLook::TextGap), item.Top,
                item.Right - Scale(MenuLook::RightMargin), item.Bottom};

  // Half a picture, centred in the right margin's room (whose last pixel
  // column is the item's last).
  const int arrow = picture / 2;
  const int arrowLeft = item.Right - 1 - Scale(MenuLook::RightMargin) / 2 - arrow / 2;
  const int arrowTop = item.Top + (height - arrow) / 2;
  parts.SubmenuArrow = {arrowLeft, arrowTop, arrowLeft + arrow, arrowTop + arrow};
  return parts;
}

std::vector<TMenuPoint> TMenuGeometry::TickPixels() {
  std::vector<TMenuPoint> pixels;
  for (int row = 0; row < TickThickness; ++row) {
    for (size_t corner = 1; corner < std::size(TickCorners); ++corner) {
      const TMenuPoint from = TickCorners[corner - 1];
      const TMenuPoint to = TickCorners[corner];
      const int steps = std::max(std::abs(to.X - from.X), std::abs(to.Y - from.Y));
      for (int step = 0; step <= steps; ++step)
        pixels.push_back({from.X + (to.X - from.X) * step / steps,
                          from.Y + (to.Y - from.Y) * step / steps + row});
    }
  }
  return pixels;
}

}  // namespace vantorel
