// The tray menu's look, checked on real renders of a skinned QMenu.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QStandardPaths>
#include <QStyle>
#include <QSvgRenderer>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "gui/qt/menuskin.h"

namespace vantorel {
namespace {

// Colour numbers hold red in the low byte, then green, then blue.
QRgb FromColourNumber(unsigned number) {
  return qRgb(number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF);
}
// 14406350 splits into red 206, green 210 and blue 219, a grey that leans towards blue; 16744576
// on the next line splits into 128, 128 and 255.
const QRgb Select = FromColourNumber(14406350);
const QRgb CheckedFrame = FromColourNumber(16744576);
const QRgb Gray = qRgb(128, 128, 128);
const QRgb BtnFace = qRgb(240, 240, 240);

std::string Describe(QRgb c) {
  return "(" + std::to_string(qRed(c)) + "," + std::to_string(qGreen(c)) + "," +
         std::to_string(qBlue(c)) + ")";
}

// qGray weighs red, green and blue 11:16:5 and divides by 32, so Select comes out as (2266 + 3360
// + 1095) / 32 = 210, and Gray and BtnFace keep their own values, 128 and 240.
int Luminance(QRgb c) {
  return qGray(c);
}

// The menu as the tray shows it.
struct TTrayMenu {
  // Held by value and owns the actions that addAction returns, so the raw pointers below are good
  // for as long as this struct lives.
  QMenu Menu;
  QAction* Pause;
  QAction* Busy;
  QAction* Save;
  QAction* Login;
  QAction* Separator;
  QAction* Exit;
  QAction* About;

  // Busy is the one checked item; Save and Login can be checked but are not, which gives the tests
  // both states side by side. The skin goes on last, when all the items exist.
  TTrayMenu() {
    Pause = Menu.addAction(MenuImage(PauseMenuImage), "Pause monitoring");
    Busy = Menu.addAction(MenuImage(WarningMenuImage), "Busy sound alert");
    Busy->setCheckable(true);
    Busy->setChecked(true);
    Save = Menu.addAction(MenuImage(SaveMenuImage), "Save log file");
    Save->setCheckable(true);
    Login = Menu.addAction(MenuImage(StartAtLoginMenuImage), "Start at login");
    Login->setCheckable(true);
    Separator = Menu.addSeparator();
    Exit = Menu.addAction(MenuImage(ExitMenuImage), "Exit");
    About = Menu.addAction(MenuImage(AboutMenuImage), "About...");
    ApplyMenuSkin(&Menu);
  }
  // Grab leaves the popup open, so it is closed here before the next test shows its own.
  ~TTrayMenu() { Menu.hide(); }

  // The separator is left out because callers highlight these rows and measure their captions.
  std::vector<QAction*> Items() const { return {Pause, Busy, Save, Login, Exit, About}; }

  // Shows the menu on the first call only, so later calls render the same popup with another row
  // highlighted; null clears the highlight. Events are processed after the popup and again after
  // the change of row, so that both have taken effect before the picture is taken. RGB32 makes
  // every pixel opaque, so pixels can be compared with qRgb values by ==.
  QImage Grab(QAction* active) {
    if (!Menu.isVisible()) Menu.popup(QPoint(200, 200));
    QApplication::processEvents();
    Menu.setActiveAction(active);
    QApplication::processEvents();
    return Menu.grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  QRect Row(QAction* action) const { return Menu.actionGeometry(action); }
};

// Width of the run of button-face pixels at the left of a row: the image column.
int ColumnWidth(const QImage& image, const QRect& row) {
  // Follows the topmost pixel line of the row and stops at the first pixel that is not exactly
  // BtnFace. The result is 0 if the very first pixel differs.
  const int y = row.top();
  int x = row.left();
  while (x <= row.right() && image.pixel(x, y) == BtnFace) ++x;
  return x - row.left();
}

// Dark pixels of the text in a row, right of the image column.
struct TInk {
  int Count = 0;
  // Stays -1 when the row has no dark pixel.
  int Right = -1;
};
// Skips the first 24 pixels, where the image column lies, and the outermost pixel lines. Only
// pixels darker than 128 count, so the light fringes of smoothed letters are left out.
TInk TextInk(const QImage& image, const QRect& row) {
  TInk ink;
  for (int y = row.top() + 1; y < row.bottom(); ++y) {
    for (int x = row.left() + 24; x < row.right(); ++x) {
      if (Luminance(image.pixel(x, y)) < 128) {
        ++ink.Count;
        ink.Right = std::max(ink.Right, x);
      }
    }
  }
  return ink;
}

// The bounding box of pixels of one colour inside an area.
QRect BoxOf(const QImage& image, const QRect& area, QRgb colour) {
  // Starts null, and uniting a null rectangle with a pixel gives that pixel. Matches at (3, 5) and
  // (20, 22) alone would give a box 18 x 18, so the result does not prove an outline; callers
  // follow up with ExpectFramed. With no match it stays empty.
  QRect box;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (image.pixel(x, y) == colour) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

// The right and bottom of a QRect are its last pixels, so the loops include them. An empty box
// would run neither loop and pass unnoticed, which is why callers assert on the result of BoxOf
// first.
void ExpectFramed(const QImage& image, const QRect& box, QRgb colour) {
  for (int x = box.left(); x <= box.right(); ++x) {
    EXPECT_EQ(image.pixel(x, box.top()), colour) << "top edge x=" << x;
    EXPECT_EQ(image.pixel(x, box.bottom()), colour) << "bottom edge x=" << x;
  }
  for (int y = box.top(); y <= box.bottom(); ++y) {
    EXPECT_EQ(image.pixel(box.left(), y), colour) << "left edge y=" << y;
    EXPECT_EQ(image.pixel(box.right(), y), colour) << "right edge y=" << y;
  }
}

TEST(MenuSkin, GrabIsSavedForViewing) {
  TTrayMenu menu;
  menu.Menu.setDefaultAction(menu.Pause);
  const QImage image = menu.Grab(menu.Save);
  ASSERT_FALSE(image.isNull());
  // Equal sizes mean one image pixel per widget pixel, which lets the other tests use the
  // rectangles from Row directly as image coordinates.
  EXPECT_EQ(image.size(), menu.Menu.size());
  const QString path = QStringLiteral(VANTOREL_BINARY_DIR "/menu.png");
  ASSERT_TRUE(image.save(path)) << path.toStdString();
  // PNG is lossless, so the file read back must match exactly once it is in the format that Grab
  // returns.
  EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB32), image);
  // Enlarged without smoothing, for looking at single pixels.
  EXPECT_TRUE(
      image.scaled(image.size() * 4).save(QStringLiteral(VANTOREL_BINARY_DIR "/menu-4x.png")));
}

TEST(MenuSkin, HighlightedRowIsFilledWithSelectColourAndFramedInGrey) {
  TTrayMenu menu;
  menu.Menu.setDefaultAction(menu.Pause);
  // One menu serves all the rounds, so each round also shows that the highlight of the round
  // before has been cleared.
  for (QAction* active : menu.Items()) {
    SCOPED_TRACE(active->text().toStdString());
    const QImage image = menu.Grab(active);
    ASSERT_EQ(menu.Menu.activeAction(), active);
    const QRect row = menu.Row(active);
    // The row rectangle itself is the frame: its outermost pixels must be grey on all four sides.
    ExpectFramed(image, row, Gray);
    // Inside the frame: the image column and the empty end of the row.
    EXPECT_EQ(image.pixel(row.left() + 1, row.top() + 1), Select)
        << Describe(image.pixel(row.left() + 1, row.top() + 1));
    // Close to the right end, past the caption but still inside the frame; the next check takes
    // the line just above the bottom edge.
    EXPECT_EQ(image.pixel(row.right() - 2, row.center().y()), Select);
    EXPECT_EQ(image.pixel(row.center().x(), row.bottom() - 1), Select);
    for (QAction* other : menu.Items()) {
      if (other == active) continue;
      const QRect r = menu.Row(other);
      // A row that is not active must have neither the fill near its right end nor the frame at
      // its top left corner.
      EXPECT_NE(image.pixel(r.right() - 2, r.center().y()), Select) << other->text().toStdString();
      EXPECT_NE(image.pixel(r.left(), r.top()), Gray) << other->text().toStdString();
    }
  }
}

TEST(MenuSkin, RowsHaveImageColumnAndLeftToRightGradient) {
  TTrayMenu menu;
  const QImage image = menu.Grab(nullptr);
  for (QAction* action : menu.Items()) {
    SCOPED_TRACE(action->text().toStdString());
    const QRect row = menu.Row(action);
    const int column = ColumnWidth(image, row);
    // TextInk and the box searches take the first 24 pixels of a row as the image column, so a
    // narrower one would spoil their measurements.
    EXPECT_GE(column, 24);
    EXPECT_LT(column, row.width() / 2);
    // The first pixels of the gradient are read on the top line of the row, just past the end of
    // the column: for a column of 24 that is left + 25.
    const QRgb left = image.pixel(row.left() + column + 1, row.top());
    const QRgb right = image.pixel(row.right(), row.top());
    EXPECT_NE(left, right);
    EXPECT_GT(Luminance(left), Luminance(right)) << Describe(left) << " " << Describe(right);
    EXPECT_GE(Luminance(left), 250);
    // The dark end fades to about the luminance of BtnFace: 237 to 243 is accepted.
    EXPECT_LE(std::abs(Luminance(right) - 240), 3) << Describe(right);
  }
}

TEST(MenuSkin, SeparatorLineStandsOutFromTheBackground) {
  TTrayMenu menu;
  const QImage image = menu.Grab(nullptr);
  const QRect row = menu.Row(menu.Separator);
  ASSERT_GT(row.height(), 2);
  bool found = false;
  for (int y = row.top(); y <= row.bottom(); ++y) {
    const QRgb line = image.pixel(row.center().x(), y);
    // The background is sampled in the same pixel column as the line. The gradient runs from left
    // to right, so a difference along this column comes from the line and not from the gradient.
    const QRgb above = image.pixel(row.center().x(), row.top());
    if (Luminance(line) + 15 < Luminance(above)) found = true;
  }
  EXPECT_TRUE(found);
  EXPECT_LT(row.height(), menu.Row(menu.Exit).height());
}

TEST(MenuSkin, CheckedItemImageSitsInFramedTintedBox) {
  struct TCase {
    const char* name;
    bool active;
  };
  for (const TCase& c : {TCase{"idle", false}, TCase{"highlighted", true}}) {
    SCOPED_TRACE(c.name);
    TTrayMenu menu;
    const QImage image = menu.Grab(c.active ? menu.Busy : nullptr);
    const QRect row = menu.Row(menu.Busy);
    // Drawn in by one pixel at the left, top and bottom. A highlighted row has a frame in the same
    // grey, and with its edge included the box found would stretch to that frame.
    const QRect column(row.left() + 1, row.top() + 1, 23, row.height() - 2);
    const QRect box = BoxOf(image, column, Gray);
    ASSERT_FALSE(box.isEmpty());
    ExpectFramed(image, box, Gray);
    // The box surrounds the 16 px picture.
    EXPECT_GE(box.width(), 18);
    EXPECT_GE(box.height(), 18);
    // The pixel diagonally inside the frame's corner. The tint has to lie between Select and
    // white: red above 206 but below 255, with blue still above red.
    const QRgb tint = image.pixel(box.left() + 1, box.top() + 1);
    EXPECT_GT(qRed(tint), qRed(Select)) << Describe(tint);
    EXPECT_GT(qGreen(tint), qGreen(Select)) << Describe(tint);
    EXPECT_GT(qBlue(tint), qBlue(Select)) << Describe(tint);
    EXPECT_LT(qRed(tint), 255);
    EXPECT_GT(qBlue(tint), qRed(tint)) << "a tint of the grey-blue select colour";

    // Unchecked items with a picture have no box.
    for (QAction* plain : {menu.Save, menu.Login, menu.Exit}) {
      const QRect r = menu.Row(plain);
      EXPECT_TRUE(
          BoxOf(image, QRect(r.left() + 1, r.top() + 1, 23, r.height() - 2), Gray).isEmpty())
          << plain->text().toStdString();
    }
  }
}

TEST(MenuSkin, CheckedItemWithoutImageGetsCheckBox) {
  QMenu menu;
  QAction* checked = menu.addAction("Checked");
  checked->setCheckable(true);
  checked->setChecked(true);
  QAction* unchecked = menu.addAction("Unchecked");
  unchecked->setCheckable(true);
  ApplyMenuSkin(&menu);
  menu.popup(QPoint(10, 10));
  QApplication::processEvents();
  const QImage image = menu.grab().toImage().convertToFormat(QImage::Format_RGB32);
  menu.hide();

  const QRect row = menu.actionGeometry(checked);
  // Nothing is highlighted here, so the search may start at the very edge of the row.
  const QRect box = BoxOf(image, QRect(row.left(), row.top(), 24, row.height()), CheckedFrame);
  ASSERT_FALSE(box.isEmpty());
  ExpectFramed(image, box, CheckedFrame);
  EXPECT_GE(box.width(), 9);
  EXPECT_EQ(box.width(), box.height());
  int tick = 0;
  for (int y = box.top() + 1; y < box.bottom(); ++y) {
    // Counts only inside the frame. The frame colour has a luminance of 147, well above the limit
    // of 80, so dark pixels here belong to the mark.
    for (int x = box.left() + 1; x < box.right(); ++x) tick += Luminance(image.pixel(x, y)) < 80;
  }
  EXPECT_GE(tick, 10) << "the check mark";

  const QRect other = menu.actionGeometry(unchecked);
  // An unchecked item gets no empty box either: the frame colour must not appear in its column at
  // all.
  EXPECT_TRUE(
      BoxOf(image, QRect(other.left(), other.top(), 24, other.height()), CheckedFrame).isEmpty());
}

TEST(MenuSkin, DefaultItemTextIsBold) {
  TTrayMenu menu;
  // Taken before any default is set, as the yardstick for every round below.
  const QImage plain = menu.Grab(nullptr);
  for (QAction* chosen : menu.Items()) {
    SCOPED_TRACE(chosen->text().toStdString());
    // A menu has one default action, so this also takes the bold face from the item chosen in the
    // round before.
    menu.Menu.setDefaultAction(chosen);
    menu.Menu.update();
    const QImage image = menu.Grab(nullptr);
    for (QAction* action : menu.Items()) {
      // The current row rectangles are applied to both pictures, so the comparison relies on the
      // rows staying in place when the default changes.
      const TInk before = TextInk(plain, menu.Row(action));
      const TInk after = TextInk(image, menu.Row(action));
      ASSERT_GT(before.Count, 0) << action->text().toStdString();
      if (action == chosen) {
        // More than a tenth more ink: a caption with 100 dark pixels must grow past 110. Bold
        // letters are wider as well, so the last dark pixel has to move right.
        EXPECT_GT(after.Count, before.Count * 11 / 10);
        EXPECT_GT(after.Right, before.Right);
        EXPECT_LT(after.Right, menu.Row(action).right() - 8) << "bold text fits its row";
      } else {
        // Exact equality is possible because an unaffected caption is drawn again with the same
        // font at the same place.
        EXPECT_EQ(after.Count, before.Count) << action->text().toStdString();
      }
    }
  }
}

TEST(MenuSkin, DisabledItemTextIsGreyed) {
  TTrayMenu menu;
  const TInk enabled = TextInk(menu.Grab(nullptr), menu.Row(menu.Exit));
  ASSERT_GT(enabled.Count, 0);
  menu.Exit->setEnabled(false);
  const QImage image = menu.Grab(nullptr);
  const QRect row = menu.Row(menu.Exit);
  // The darkest ink of the caption is the grey of inactive captions, not black.
  int darkest = 255;
  for (int y = row.top(); y <= row.bottom(); ++y) {
    for (int x = row.left() + 24; x < row.right(); ++x) {
      darkest = std::min(darkest, Luminance(image.pixel(x, y)));
    }
  }
  EXPECT_GE(darkest, 118);
  EXPECT_LE(darkest, 150);
}

TEST(MenuSkin, FontIsTahomaOrDesktopSansAtEightPoints) {
  TTrayMenu menu;
  const QFont font = menu.Menu.font();
  EXPECT_EQ(font.pointSize(), 8);
  EXPECT_FALSE(font.bold());
  // The expected family depends on the fonts of the machine, but the size of 8 points holds in
  // both cases.
  if (QFontDatabase::families().contains("Tahoma", Qt::CaseInsensitive)) {
    EXPECT_EQ(font.family(), "Tahoma");
  } else {
    EXPECT_EQ(font.family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
  }
}

TEST(MenuSkin, ApplyingTwiceKeepsOneStyleAndNullIsIgnored) {
  TTrayMenu menu;
  QStyle* first = menu.Menu.style();
  // The skin gives the menu a style of its own and leaves that of the application alone.
  EXPECT_NE(first, QApplication::style());
  ApplyMenuSkin(&menu.Menu);
  // The same pointer shows that the second call kept the existing style and did not put another in
  // its place.
  EXPECT_EQ(menu.Menu.style(), first);
  // There is nothing to compare afterwards; the call only has to return.
  ApplyMenuSkin(nullptr);

  QMenu parent;
  // A submenu that exists when the parent is skinned must get the style and the font too.
  QMenu* sub = parent.addMenu("More");
  ApplyMenuSkin(&parent);
  EXPECT_NE(sub->style(), QApplication::style());
  EXPECT_EQ(sub->font(), MenuSkinFont());
}

// Each picture, at both densities: drawn, transparent in the corners, and in
// its own colours (so the indices are not mixed up).
struct TImageCase {
  int index;
  // Also becomes the suffix of the test's name, so it must be unique within the list even where an
  // index is repeated.
  const char* name;
  // Says whether an opaque pixel has the colour expected of this picture; only a share of the
  // pixels needs to pass.
  std::function<bool(QRgb)> colour;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TImageCase. It makes failures show the picture's name.
void PrintTo(const TImageCase& c, std::ostream* os) {
  *os << c.name;
}

class MenuImageTest : public ::testing::TestWithParam<TImageCase> {};

TEST_P(MenuImageTest, RendersAtBothDensities) {
  const TImageCase& c = GetParam();
  const QIcon icon = MenuImage(c.index);
  ASSERT_FALSE(icon.isNull());
  for (qreal ratio : {1.0, 2.0}) {
    SCOPED_TRACE(ratio);
    const QPixmap pixmap = icon.pixmap(QSize(16, 16), ratio);
    EXPECT_EQ(pixmap.devicePixelRatio(), ratio);
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    const int side = static_cast<int>(16 * ratio);
    ASSERT_EQ(image.size(), QSize(side, side));
    for (QPoint corner :
         {QPoint(0, 0), QPoint(side - 1, 0), QPoint(0, side - 1), QPoint(side - 1, side - 1)}) {
      EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << corner.x() << "," << corner.y();
    }
    int opaque = 0;
    int coloured = 0;
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        const QRgb p = image.pixel(x, y);
        // Only fully opaque pixels count; those at smoothed edges are partly transparent and are
        // left out.
        if (qAlpha(p) == 255) {
          ++opaque;
          coloured += c.colour(p);
        }
      }
    }
    // At 16 x 16 this asks for 32 to 255 opaque pixels with at least 12 in the expected colour; at
    // 32 x 32 for 128 to 1023 with at least 51. That rules out an empty picture and a filled
    // square.
    EXPECT_GE(opaque, side * side / 8);
    EXPECT_LT(opaque, side * side);
    EXPECT_GE(coloured, side * side / 20) << c.name;
  }
}

// Wide limits that tell pictures apart, not exact shades, and they may overlap: (230, 190, 50)
// passes both Gold and Yellow.
bool Gold(QRgb p) {
  return qRed(p) > 180 && qGreen(p) > 120 && qBlue(p) < 120 && qRed(p) > qGreen(p);
}
// Compares the channels with each other, so light and dark greens both pass as long as green leads
// by more than 40.
bool Green(QRgb p) {
  return qGreen(p) > qRed(p) + 40 && qGreen(p) > qBlue(p) + 40;
}
bool Yellow(QRgb p) {
  return qRed(p) > 220 && qGreen(p) > 180 && qBlue(p) < 120;
}
bool Red(QRgb p) {
  return qRed(p) > 180 && qGreen(p) < 80 && qBlue(p) < 80;
}
bool Blue(QRgb p) {
  return qBlue(p) > qRed(p) + 60 && qBlue(p) > qGreen(p) + 20;
}
// Needs red over green over blue with clear gaps, and red below 220 to keep bright golds out:
// (150, 100, 60) passes.
bool Brown(QRgb p) {
  return qRed(p) > qGreen(p) + 30 && qGreen(p) > qBlue(p) + 20 && qRed(p) < 220;
}

// Two pictures are listed twice with different colours, so that both parts of each are looked for:
// yellow and red in the warning, green and brown in the login picture.
INSTANTIATE_TEST_SUITE_P(All, MenuImageTest,
                         ::testing::Values(TImageCase{PauseMenuImage, "pause", Gold},
                                           TImageCase{PlayMenuImage, "play", Green},
                                           TImageCase{WarningMenuImage, "warning", Yellow},
                                           TImageCase{WarningMenuImage, "warning mark", Red},
                                           TImageCase{SaveMenuImage, "floppy", Blue},
                                           TImageCase{StartAtLoginMenuImage, "login arrow", Green},
                                           TImageCase{StartAtLoginMenuImage, "login door", Brown},
                                           TImageCase{ExitMenuImage, "exit", Red},
                                           TImageCase{AboutMenuImage, "about badge", Blue}),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "warning mark" becomes "warning_mark".
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (ch == ' ') ch = '_';
                           }
                           return name;
                         });

// The SVG file of a picture, drawn straight at `pixels` x `pixels`.
QImage DirectRender(int index, int pixels) {
  // Indexed by the menu image constants, so the order must follow theirs, and the index must be
  // from 0 to 6. The files are read from the resources, which MenuImage registers, so a call to
  // MenuImage has to come first.
  static const char* const Files[] = {"pause", "play", "warning", "floppy",
                                      "login", "exit", "about"};
  QSvgRenderer renderer(QStringLiteral(":/menu/%1.svg").arg(QLatin1String(Files[index])));
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter, QRectF(0, 0, pixels, pixels));
  // Ends the painting before the image is read for the conversion.
  painter.end();
  return image.convertToFormat(QImage::Format_ARGB32);
}

TEST(MenuImage, EachPictureIsOneIconRenderedOncePerRatio) {
  for (int index = 0; index < MenuImageCount; ++index) {
    SCOPED_TRACE(index);
    const QIcon first = MenuImage(index);
    const QIcon again = MenuImage(index);
    // Equal cache keys mean that both icons share the same data, not merely that they look alike.
    EXPECT_EQ(first.cacheKey(), again.cacheKey());
    // The same rendering each time a size is asked for again.
    for (int side : {16, 32}) {
      EXPECT_EQ(first.pixmap(QSize(side, side), 1.0).cacheKey(),
                again.pixmap(QSize(side, side), 1.0).cacheKey())
          << side;
    }
  }
}

// Painted into a device of any pixel ratio, a picture is the SVG rendered at
// that many device pixels, not a larger or smaller rendering scaled.
TEST(MenuImage, PaintedCrispAtTheDevicesRatio) {
  // 1.5 covers a fractional density, where the 16 logical pixels become 24 device pixels.
  for (qreal ratio : {1.0, 1.5, 2.0, 3.0}) {
    SCOPED_TRACE(ratio);
    const int side = static_cast<int>(16 * ratio);
    QImage device(side, side, QImage::Format_ARGB32_Premultiplied);
    device.setDevicePixelRatio(ratio);
    device.fill(Qt::transparent);
    {
      QPainter painter(&device);
      // The target is given in logical pixels; the device's ratio turns it into the full side x
      // side image.
      MenuImage(SaveMenuImage).paint(&painter, QRect(0, 0, 16, 16));
    }
    const QImage painted = device.convertToFormat(QImage::Format_ARGB32);
    const QImage expected = DirectRender(SaveMenuImage, side);
    int differing = 0;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) differing += painted.pixel(x, y) != expected.pixel(x, y);
    // Not one pixel may differ: a rendering made at another size and then scaled would show along
    // the edges.
    EXPECT_EQ(differing, 0);
  }
}

TEST(MenuImage, IndexOutsideTheListGivesNoPicture) {
  // MenuImageCount itself is the first index past the end.
  for (int index : {-1, MenuImageCount, 1000}) {
    SCOPED_TRACE(index);
    EXPECT_TRUE(MenuImage(index).isNull());
  }
}

TEST(MenuImage, ApplicationIconIsInTheResources) {
  MenuImage(0);  // registers the resources
  const QIcon icon(QStringLiteral(":/icons/vantorel.svg"));
  const QImage image = icon.pixmap(QSize(48, 48)).toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(image.size(), QSize(48, 48));
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(image.pixel(24, 24)), 255);
}

// The committed hicolor pictures are renders of the scalable icon: they must
// not drift from it, and must keep their transparent surround.
class AppIconSizeTest : public ::testing::TestWithParam<int> {};

TEST_P(AppIconSizeTest, PngMatchesTheScalableIcon) {
  const int size = GetParam();
  const QString png =
      QStringLiteral(VANTOREL_SOURCE_DIR "/resources/icons/hicolor/%1/vantorel.png").arg(size);
  QImage committed;
  // Loaded from the source tree, not from the compiled resources, so the test looks at the
  // committed file itself.
  ASSERT_TRUE(committed.load(png)) << png.toStdString();
  committed = committed.convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(committed.size(), QSize(size, size));

  QSvgRenderer renderer(QStringLiteral(VANTOREL_SOURCE_DIR "/resources/icons/vantorel.svg"));
  ASSERT_TRUE(renderer.isValid());
  QImage fresh(size, size, QImage::Format_ARGB32_Premultiplied);
  fresh.fill(Qt::transparent);
  {
    QPainter painter(&fresh);
    renderer.render(&painter, QRectF(0, 0, size, size));
  }
  fresh = fresh.convertToFormat(QImage::Format_ARGB32);

  int differing = 0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const QRgb a = committed.pixel(x, y);
      const QRgb b = fresh.pixel(x, y);
      // A pixel counts once, however many of its channels are off by more than 8; smaller
      // differences in rendering are let through.
      differing += std::abs(qAlpha(a) - qAlpha(b)) > 8 || std::abs(qRed(a) - qRed(b)) > 8 ||
                   std::abs(qGreen(a) - qGreen(b)) > 8 || std::abs(qBlue(a) - qBlue(b)) > 8;
    }
  }
  // One pixel in a hundred, rounded down: 2 for the 16 pixel picture and 655 for the one of 256.
  EXPECT_LE(differing, size * size / 100);
  EXPECT_EQ(qAlpha(committed.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(committed.pixel(size - 1, size - 1)), 0);
  const QRgb centre = committed.pixel(size / 2, size / 2);
  EXPECT_EQ(qAlpha(centre), 255);
  // Deep blue shows below the lens, clear of the handle and the gloss.
  const QRgb button = committed.pixel(size * 3 / 10, size * 3 / 4);
  EXPECT_GT(qBlue(button), qRed(button) + 60);
}

INSTANTIATE_TEST_SUITE_P(Hicolor, AppIconSizeTest, ::testing::Values(16, 32, 48, 128, 256));

TEST(DesktopFile, HasTheLauncherKeysAndPassesTheValidator) {
  QFile file(QStringLiteral(VANTOREL_SOURCE_DIR "/resources/com.tolvane.Vantorel.desktop"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.first(), "[Desktop Entry]");
  for (const char* line :
       {"Type=Application", "Name=Vantorel", "GenericName=CPU Load Monitor", "Exec=vantorel",
        "Icon=vantorel", "Terminal=false", "StartupNotify=false", "Categories=System;Monitor;"}) {
    // Compares whole lines, so a key with a longer value or a trailing space does not match.
    EXPECT_TRUE(lines.contains(QString::fromLatin1(line))) << line;
  }
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) {
    // "Comment=" is 8 characters long, so a longer line has some text after the key.
    return l.startsWith("Comment=") && l.size() > 8;
  }));

  const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
  // Leaves the test here, but the checks on the keys above have already run and their failures
  // still count.
  if (validator.isEmpty()) GTEST_SKIP() << "desktop-file-validate is not installed";
  QProcess process;
  process.start(validator, {file.fileName()});
  // Gives up after 30 seconds, so a validator that hangs fails the test instead of blocking the
  // run.
  ASSERT_TRUE(process.waitForFinished(30000));
  const QString output = QString::fromUtf8(process.readAll());
  // An exit code means something only after a normal exit, so both are checked.
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
  EXPECT_FALSE(output.contains("error:")) << output.toStdString();
}

}  // namespace
}  // namespace vantorel
