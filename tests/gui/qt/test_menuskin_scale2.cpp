// The tray menu on a screen scaled by 2: its pictures are drawn with twice as
// many pixels as their logical size, not enlarged.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include "gui/qt/menuskin.h"

namespace vantorel {
namespace {

// Set before the test environment makes the application.
const bool ScaleSet = qputenv("QT_SCALE_FACTOR", "2");

TEST(MenuSkinAtScale2, PictureHasTwiceItsLogicalSizeInPixels) {
  ASSERT_TRUE(ScaleSet);
  ASSERT_EQ(qApp->devicePixelRatio(), 2.0);
  QMenu menu;
  QAction* save = menu.addAction(MenuImage(SaveMenuImage), QStringLiteral("Save log file"));
  ApplyMenuSkin(&menu);
  menu.popup(QPoint(50, 50));
  QApplication::processEvents();
  ASSERT_EQ(menu.devicePixelRatio(), 2.0);

  const QPixmap picture = save->icon().pixmap(QSize(16, 16), menu.devicePixelRatio());
  EXPECT_EQ(picture.size(), QSize(32, 32));
  EXPECT_EQ(picture.deviceIndependentSize(), QSizeF(16, 16));

  // What the menu shows: the 16 x 16 logical place holds the SVG rendered at
  // 32 x 32, pixel for pixel where the picture is opaque.
  const QPixmap grab = menu.grab();
  menu.hide();
  ASSERT_EQ(grab.devicePixelRatio(), 2.0);
  const QImage shown = grab.toImage().convertToFormat(QImage::Format_ARGB32);
  const QRect row = menu.actionGeometry(save);
  // The picture is centred in the 24 px image column.
  const QPoint place((row.left() + 4) * 2, (row.top() + (row.height() - 16) / 2) * 2);

  QSvgRenderer renderer(QStringLiteral(":/menu/floppy.svg"));
  ASSERT_TRUE(renderer.isValid());
  QImage expected(32, 32, QImage::Format_ARGB32_Premultiplied);
  expected.fill(Qt::transparent);
  {
    QPainter painter(&expected);
    renderer.render(&painter, QRectF(0, 0, 32, 32));
  }
  expected = expected.convertToFormat(QImage::Format_ARGB32);
  int opaque = 0;
  int differing = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const QRgb want = expected.pixel(x, y);
      if (qAlpha(want) != 255) continue;
      ++opaque;
      differing += (shown.pixel(place.x() + x, place.y() + y) | 0xFF000000u) != want;
    }
  EXPECT_GT(opaque, 32 * 32 / 8);
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace vantorel
