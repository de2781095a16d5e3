// Pictures on a screen of twice the density (QT_SCALE_FACTOR=2, set before
// the application starts): drawn at the device's resolution, not enlarged
// from their 1x versions; and the tray gauge in the sizes each kind of tray
// asks for.
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QToolButton>
#include <chrono>
#include <optional>
#include <string>

#include "app/trayimages.h"
#include "gui/qt/aboutdialog.h"
#include "gui/qt/trayhost.h"
#include "host_fakes.h"
#include "mainform_fakes.h"
#include "qt_host_fixture.h"

namespace vantorel::testing {
namespace {

// Before main(), so before the shared test environment makes the application.
const bool DoubleScale = [] { return qputenv("QT_SCALE_FACTOR", "2"); }();

TOpenInBrowser NoBrowser() {
  return [](const std::string&) { return false; };
}

TEnableBlurBehind NoBlur() {
  return [](uint64_t, bool, const TBlurRegion&, bool, uint32_t) { return BlurServiceMissing; };
}

// The SVG source drawn straight at a pixel size: what a sharp picture is.
QImage Source(const QString& path, QSize pixels) {
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QSvgRenderer renderer(path);
  EXPECT_TRUE(renderer.isValid()) << path.toStdString();
  QPainter painter(&image);
  renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
  return image;
}

// Pixels that differ by more than a rounding step; a picture enlarged from
// half the size differs along every edge.
int Differing(const QImage& a, const QImage& b) {
  const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  int differing = 0;
  for (int row = 0; row < x.height(); ++row)
    for (int col = 0; col < x.width(); ++col) {
      const QRgb p = x.pixel(col, row);
      const QRgb q = y.pixel(col, row);
      differing += std::abs(qRed(p) - qRed(q)) > 2 || std::abs(qGreen(p) - qGreen(q)) > 2 ||
                   std::abs(qBlue(p) - qBlue(q)) > 2 || std::abs(qAlpha(p) - qAlpha(q)) > 2;
    }
  return differing;
}

TEST(HighDensity, TheScreenIsOfTwiceTheDensity) {
  ASSERT_TRUE(DoubleScale);
  EXPECT_EQ(qApp->devicePixelRatio(), 2.0);
}

TEST(HighDensity, AboutPicturesAreDrawnFromTheirSourcesAtTwiceTheirSize) {
  TFakeSystemInfo system;
  TAboutDialog dialog(nullptr, system, NoBrowser(), NoBlur());
  struct TPictureCase {
    const char* Name;
    const char* Source;
  };
  for (const TPictureCase& c : {TPictureCase{"IconImage", ":/about/emblem.svg"},
                                TPictureCase{"TolvaneImage", ":/about/maker.svg"}}) {
    SCOPED_TRACE(c.Name);
    auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(c.Name));
    ASSERT_NE(label, nullptr);
    const QPixmap picture = label->pixmap();
    EXPECT_EQ(picture.devicePixelRatio(), 2.0);
    ASSERT_EQ(picture.size(), label->size() * 2);
    const QImage sharp = Source(QString::fromLatin1(c.Source), label->size() * 2);
    EXPECT_LE(Differing(picture.toImage(), sharp), picture.width() * picture.height() / 1000);
  }
}

TEST(HighDensity, ButtonGlyphsAreDrawnFromTheirSourcesAtTwiceTheirSize) {
  TFakeSystemInfo system;
  TAboutDialog dialog(nullptr, system, NoBrowser(), NoBlur());
  struct TGlyphCase {
    const char* Button;
    QIcon::Mode Mode;
    const char* Source;
  };
  const TGlyphCase glyphs[] = {
      {"HomeBt", QIcon::Normal, ":/about/home.svg"},
      {"ContactBt", QIcon::Normal, ":/about/envelope.svg"},
      {"DonateBt", QIcon::Normal, ":/about/donate.svg"},
      {"DonateBt", QIcon::Disabled, ":/about/donate_disabled.svg"},
  };
  for (const TGlyphCase& g : glyphs) {
    SCOPED_TRACE(std::string(g.Button) + (g.Mode == QIcon::Disabled ? " disabled" : ""));
    auto* button = dialog.findChild<QToolButton*>(QString::fromLatin1(g.Button));
    ASSERT_NE(button, nullptr);
    const QSize logical = button->iconSize();
    // As the button's style asks for it: the logical size at the button's density.
    const QPixmap glyph = button->icon().pixmap(logical, button->devicePixelRatioF(), g.Mode);
    EXPECT_EQ(glyph.devicePixelRatio(), 2.0);
    ASSERT_EQ(glyph.size(), logical * 2);
    const QImage sharp = Source(QString::fromLatin1(g.Source), logical * 2);
    EXPECT_LE(Differing(glyph.toImage(), sharp), glyph.width() * glyph.height() / 1000);
  }
}

class TrayIconTest : public TQtHostFixture {
 protected:
  // Where the gauge pixel (x, y) of a tray image lies in a picture that
  // shows it enlarged scale times from (left, top); the rest is transparent.
  static void ExpectGauge(const QImage& picture, int index, int scale, int left, int top) {
    const QImage image = picture.convertToFormat(QImage::Format_RGBA8888);
    const TTrayImage& gauge = TrayImages()[static_cast<size_t>(index)];
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const int gx = (x - left) / scale;
        const int gy = (y - top) / scale;
        const bool inside = x >= left && y >= top && gx < 16 && gy < 16;
        const QColor got = image.pixelColor(x, y);
        if (!inside) {
          ASSERT_EQ(got.alpha(), 0) << "outside the gauge at " << x << "," << y;
          continue;
        }
        const TPixel& want = gauge[static_cast<size_t>(gy * 16 + gx)];
        ASSERT_EQ(got.alpha(), want.A) << x << "," << y;
        if (want.A) {
          ASSERT_EQ(got.rgb(), QColor(want.R, want.G, want.B).rgb()) << x << "," << y;
        }
      }
  }
};

// A StatusNotifierItem host is sent every size the icon lists, each drawn at
// that size: the gauge enlarged by whole pixels, centred.
TEST_F(TrayIconTest, StatusNotifierHostsGetEverySizeEnlargedByWholePixels) {
  struct TSizeCase {
    int Side, Scale, Offset;
  };
  const TSizeCase sizes[] = {{16, 1, 0}, {22, 1, 3}, {24, 1, 4}, {32, 2, 0}, {48, 3, 0}};
  for (int index : {0, 9, 16, 17}) {
    const QIcon& icon = Host->TrayIcons()[static_cast<size_t>(index)];
    QList<QSize> listed;
    for (const TSizeCase& s : sizes) listed.append(QSize(s.Side, s.Side));
    EXPECT_EQ(icon.availableSizes(), listed);
    for (const TSizeCase& s : sizes) {
      SCOPED_TRACE("image " + std::to_string(index) + " at " + std::to_string(s.Side));
      const QPixmap rendition = icon.pixmap(QSize(s.Side, s.Side), 1.0);
      ASSERT_EQ(rendition.size(), QSize(s.Side, s.Side));
      ExpectGauge(rendition.toImage(), index, s.Scale, s.Offset, s.Offset);
    }
  }
}

// An XEmbed tray has the icon paint itself into the tray's window, here the
// 22 x 22 window trayer gives: 16 x 16 in the middle whatever the window's
// size, each pixel a whole block of device pixels.
TEST_F(TrayIconTest, TrayWindowsGetTheGaugePixelExactAtSixteen) {
  struct TWindowCase {
    int Side;
    qreal Ratio;
  };
  for (const TWindowCase& w :
       {TWindowCase{22, 1.0}, TWindowCase{22, 2.0}, TWindowCase{48, 1.0}, TWindowCase{32, 2.0}}) {
    SCOPED_TRACE(std::to_string(w.Side) + " at " + std::to_string(w.Ratio));
    const int pixels = static_cast<int>(w.Side * w.Ratio);
    QImage window(pixels, pixels, QImage::Format_RGBA8888);
    window.setDevicePixelRatio(w.Ratio);
    window.fill(Qt::transparent);
    {
      QPainter painter(&window);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);  // must not blur the gauge
      Host->TrayIcons()[5].paint(&painter, QRect(0, 0, w.Side, w.Side));
    }
    const int scale = static_cast<int>(w.Ratio);
    const int offset = (pixels - 16 * scale) / 2;
    ExpectGauge(window, 5, scale, offset, offset);
  }
}

}  // namespace
}  // namespace vantorel::testing
