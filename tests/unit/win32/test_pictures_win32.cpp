// The pictures rendered at build time: every rendition has the size its
// scale asks for, holds premultiplied pixels, and draws with its alpha.
#include <windows.h>
// windows.h first, on purpose: its macros must not reach into our names.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dibcanvas.h"
#include "gui/win32/pictures.h"

namespace vantorel {
namespace {

struct TPictureCase {
  TPictureId Id;
  const char* Name;
  int Width;  // at 96 dpi
  int Height;
};

constexpr TPictureCase AllPictures[] = {
    {TPictureId::MenuPause, "MenuPause", 16, 16},
    {TPictureId::MenuPlay, "MenuPlay", 16, 16},
    {TPictureId::MenuWarning, "MenuWarning", 16, 16},
    {TPictureId::MenuSave, "MenuSave", 16, 16},
    {TPictureId::MenuStartAtLogin, "MenuStartAtLogin", 16, 16},
    {TPictureId::MenuExit, "MenuExit", 16, 16},
    {TPictureId::MenuAbout, "MenuAbout", 16, 16},
    {TPictureId::AboutEmblem, "AboutEmblem", 128, 128},
    {TPictureId::AboutMaker, "AboutMaker", 48, 30},
    {TPictureId::AboutHome, "AboutHome", 16, 16},
    {TPictureId::AboutEnvelope, "AboutEnvelope", 16, 16},
    {TPictureId::AboutDonate, "AboutDonate", 37, 16},
    {TPictureId::AboutDonateDisabled, "AboutDonateDisabled", 37, 16},
};

uint32_t At(const TPicture& picture, int x, int y) {
  return picture
      .Pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.Width) + static_cast<size_t>(x)];
}

// Halves go up: 37 px at 150 % is 56.
int Scaled(int length, int percent) {
  return (length * percent + 50) / 100;
}

TEST(PicturesTest, EachDpiGetsTheNearestScaleAtOrAboveIt) {
  const struct {
    UINT Dpi;
    int Percent;
  } cases[] = {{0, 100},   {72, 100},  {96, 100},  {97, 150},  {120, 150},
               {144, 150}, {145, 200}, {192, 200}, {288, 200}, {1000, 200}};
  for (const TPictureCase& picture : AllPictures) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(picture.Name) + " at " + std::to_string(c.Dpi) + " dpi");
      const TPicture p = Picture(picture.Id, c.Dpi);
      ASSERT_NE(p.Pixels, nullptr);
      EXPECT_EQ(p.Width, Scaled(picture.Width, c.Percent));
      EXPECT_EQ(p.Height, Scaled(picture.Height, c.Percent));
    }
  }
}

TEST(PicturesTest, EveryRenditionIsPremultipliedWithTransparentCornersAndSomethingDrawn) {
  for (const TPictureCase& picture : AllPictures) {
    for (UINT dpi : {96u, 144u, 192u}) {
      SCOPED_TRACE(std::string(picture.Name) + " at " + std::to_string(dpi) + " dpi");
      const TPicture p = Picture(picture.Id, dpi);
      ASSERT_NE(p.Pixels, nullptr);
      int opaque = 0;
      bool premultiplied = true;
      for (int i = 0; i < p.Width * p.Height; ++i) {
        const uint32_t pixel = p.Pixels[i];
        const uint32_t alpha = pixel >> 24;
        for (int shift : {0, 8, 16})
          if (((pixel >> shift) & 0xff) > alpha) premultiplied = false;
        if (alpha == 255) ++opaque;
      }
      EXPECT_TRUE(premultiplied);
      // A picture that failed to render would be all clear.
      EXPECT_GT(opaque, p.Width * p.Height / 10);
      // Every picture lies on a transparent background.
      EXPECT_EQ(At(p, 0, 0), 0u);
      EXPECT_EQ(At(p, p.Width - 1, 0), 0u);
      EXPECT_EQ(At(p, 0, p.Height - 1), 0u);
      EXPECT_EQ(At(p, p.Width - 1, p.Height - 1), 0u);
    }
  }
}

// The pause sign's bars are drawn on whole pixels: an outline of #8c6410
// from column 3 (and 9), row 2, with a clear gap between the bars.
TEST(PicturesTest, PauseSignLiesOnWholePixelsAtEveryScale) {
  for (UINT dpi : {96u, 192u}) {
    SCOPED_TRACE(dpi);
    const int k = dpi == 96 ? 1 : 2;
    const TPicture p = Picture(TPictureId::MenuPause, dpi);
    EXPECT_EQ(At(p, 3 * k, 2 * k), 0xff8c6410u);
    EXPECT_EQ(At(p, 9 * k, 2 * k), 0xff8c6410u);
    EXPECT_EQ(At(p, 3 * k - 1, 8 * k), 0u);
    EXPECT_EQ(At(p, 3 * k, 2 * k - 1), 0u);
    for (int x = 7 * k; x < 9 * k; ++x) EXPECT_EQ(At(p, x, 8 * k), 0u) << x;
  }
}

// Filled with white, to draw on.
class TCanvas : public TDibCanvas {
 public:
  TCanvas(int width, int height) : TDibCanvas(width, height, 0x00ffffff) {}
  uint32_t Rgb(int x, int y) const { return Pixel(x, y) & 0xffffff; }
};

uint32_t OverWhite(uint32_t pixel) {
  const uint32_t clear = 255 - (pixel >> 24);
  uint32_t result = 0;
  for (int shift : {0, 8, 16}) result |= (((pixel >> shift) & 0xff) + clear) << shift;
  return result;
}

bool Near(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16}) {
    const int d = static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
    if (d < -1 || d > 1) return false;
  }
  return true;
}

TEST(PicturesTest, DrawingBlendsEachPixelByItsAlpha) {
  const TPicture p = Picture(TPictureId::MenuExit, 96);
  TCanvas canvas(20, 20);
  DrawPicture(canvas.Dc, p, 2, 3, p.Width, p.Height);
  int partial = 0;
  for (int y = 0; y < p.Height; ++y) {
    for (int x = 0; x < p.Width; ++x) {
      const uint32_t pixel = At(p, x, y);
      const uint8_t alpha = static_cast<uint8_t>(pixel >> 24);
      if (alpha > 0 && alpha < 255) ++partial;
      EXPECT_PRED2(Near, canvas.Rgb(x + 2, y + 3), OverWhite(pixel)) << x << "," << y;
    }
  }
  // The cross's smoothed edges: the blend was really put to the test.
  EXPECT_GT(partial, 0);
  // Nothing outside the rectangle.
  EXPECT_EQ(canvas.Rgb(1, 3), 0xffffffu);
  EXPECT_EQ(canvas.Rgb(18, 19), 0xffffffu);
}

TEST(PicturesTest, DrawingStretchesToTheRectangle) {
  const TPicture p = Picture(TPictureId::MenuPause, 96);
  TCanvas canvas(32, 32);
  DrawPicture(canvas.Dc, p, 0, 0, 32, 32);
  EXPECT_EQ(canvas.Rgb(6, 4), 0x8c6410u);
  EXPECT_EQ(canvas.Rgb(7, 5), 0x8c6410u);
  EXPECT_EQ(canvas.Rgb(0, 0), 0xffffffu);
  EXPECT_EQ(canvas.Rgb(15, 16), 0xffffffu);
}

TEST(PicturesTest, NothingIsDrawnForAnEmptyPictureOrRectangle) {
  TCanvas canvas(8, 8);
  DrawPicture(canvas.Dc, TPicture{}, 0, 0, 8, 8);
  DrawPicture(canvas.Dc, Picture(TPictureId::MenuPause, 96), 0, 0, 0, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(canvas.Rgb(x, y), 0xffffffu);
  EXPECT_EQ(Picture(static_cast<TPictureId>(99), 96).Pixels, nullptr);
}

}  // namespace
}  // namespace vantorel
