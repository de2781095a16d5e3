/*
 * Paints the gauge pictures from fixed colour tables, as rows of a bar that fills from the bottom
 * up. DrawTrayImages picks a shade set for each row, PaintRow spreads it across the bar, and
 * TrayImages keeps the finished set for later callers.
 */
#include "app/trayimages.h"

namespace vantorel {
namespace {

constexpr int BarLeft = 3;
constexpr int BarRight = 12;

// Five shades per row kind, from the outer pair of columns inward.
using TShades = std::array<TPixel, 5>;

constexpr TShades GreenFill = {
    {{0, 163, 0, 255}, {0, 182, 0, 255}, {0, 202, 0, 255}, {0, 220, 0, 255}, {0, 233, 0, 255}}};
constexpr TShades YellowFill = {{{163, 162, 0, 255},
                                 {181, 181, 0, 255},
                                 {202, 202, 0, 255},
                                 {220, 220, 0, 255},
                                 {233, 233, 0, 255}}};
constexpr TShades RedFill = {
    {{192, 0, 0, 255}, {208, 0, 0, 255}, {227, 0, 0, 255}, {244, 0, 0, 255}, {255, 0, 0, 255}}};
constexpr TShades EmptyStripe = {{{135, 156, 192, 255},
                                  {142, 180, 216, 255},
                                  {150, 204, 239, 255},
                                  {154, 221, 255, 255},
                                  {154, 221, 255, 255}}};
constexpr TShades PausedStripe = {{{138, 138, 138, 255},
                                   {151, 151, 151, 255},
                                   {164, 164, 164, 255},
                                   {172, 172, 172, 255},
                                   {172, 172, 172, 255}}};

// The colour depends on the row, not the level: levels 1 to 6 show green alone, level 7 adds the
// first yellow row and level 14 the first red one.
const TShades& FillShades(int row) {
  if (row >= 10) return GreenFill;
  if (row >= 3) return YellowFill;
  return RedFill;
}

void PaintRow(TTrayImage& image, int row, const TShades& shades) {
  for (int column = BarLeft; column <= BarRight; ++column) {
    // Distance to the nearer edge, which mirrors the shades: columns 3 and 12 give 0, columns 7
    // and 8 give 4, the last index of the table.
    int fromEdge = column - BarLeft < BarRight - column ? column - BarLeft : BarRight - column;
    image[row * TrayImageSize + column] = shades[fromEdge];
  }
}

std::array<TTrayImage, TrayImageCount> DrawTrayImages() {
  std::array<TTrayImage, TrayImageCount> images{};  // all transparent black
  for (int level = 0; level <= 16; ++level) {
    for (int row = 0; row < TrayImageSize; ++row) {
      // Level 5 fills rows 11 to 15 and leaves stripes on odd rows 1 to 9; level 0 fills none.
      if (row >= TrayImageSize - level) {
        PaintRow(images[level], row, FillShades(row));
      } else if (row % 2 == 1) {
        PaintRow(images[level], row, EmptyStripe);
      }
    }
  }
  for (int row = 1; row < TrayImageSize; row += 2) PaintRow(images[17], row, PausedStripe);
  return images;
}

}  // namespace

const std::array<TTrayImage, TrayImageCount>& TrayImages() {
  // Initialised once even when threads race here, and the returned reference stays valid until the
  // program exits.
  static const std::array<TTrayImage, TrayImageCount> images = DrawTrayImages();
  return images;
}

}  // namespace vantorel
