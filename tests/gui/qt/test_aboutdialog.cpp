#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QToolButton>
#include <QWindow>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "about/aboutform.h"
#include "fake_systeminfo.h"
#include "gui/qt/aboutdialog.h"
#include "support/codec.h"
#include "support/fixedtexts.h"
#include "vantorel_version.h"

// QtGui's entry for key input as the window system delivers it (QtTest uses
// the same); it also sets the modifier state that the application reports.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* w, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString& text = QString(), bool autorep = false,
                                    ushort count = 1);

namespace vantorel {
namespace {

using testing::TFakeSystemInfo;

// Shows the window and lets the event loop run until it is on screen.
bool ShowAndWait(QWidget& window) {
  window.show();
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 5000) {
    QApplication::processEvents();
    if (window.windowHandle() != nullptr && window.windowHandle()->isExposed()) return true;
  }
  return false;
}

// A left press and release in the middle of the control, delivered to the
// window as the window system delivers them, so Qt picks the receiver.
void Click(QWidget* control) {
  QWindow* window = control->window()->windowHandle();
  ASSERT_NE(window, nullptr);
  const QPointF local = QRectF(control->rect()).center();
  const QPointF inWindow = control->mapTo(control->window(), local);
  const QPointF global = control->mapToGlobal(local);
  QMouseEvent press(QEvent::MouseButtonPress, inWindow, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(window, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, inWindow, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(window, &release);
  QApplication::processEvents();
}

struct TPlacement {
  const char* Name;
  QRect Geometry;
};

class AboutDialogTest : public ::testing::Test {
 protected:
  template <typename T = QWidget>
  T* Control(TAboutDialog& dialog, const char* name) {
    T* control = dialog.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  static QColor At(const QImage& image, int x, int y) { return image.pixelColor(x, y); }
  TFakeSystemInfo System;
  std::vector<std::string> Opened;
  TOpenInBrowser Recorder() {
    return [this](const std::string& address) {
      Opened.push_back(address);
      return false;  // a failed launch must change nothing
    };
  }
  // A desktop without a blur service, as offscreen is.
  static TEnableBlurBehind NoBlur() {
    return [](uint64_t, bool, const TBlurRegion&, bool, uint32_t) { return BlurServiceMissing; };
  }
};

TEST_F(AboutDialogTest, WindowAndControlsAsDesigned) {
  TAboutDialog dialog(nullptr, System, Recorder(), NoBlur());
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("About..."));
  EXPECT_EQ(dialog.size(), QSize(400, 170));
  EXPECT_EQ(dialog.minimumSize(), QSize(400, 170));
  EXPECT_EQ(dialog.maximumSize(), QSize(400, 170));
  const Qt::WindowFlags flags = dialog.windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint));
  // Centred on the screen.
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QPoint offset = dialog.geometry().center() - screen->geometry().center();
  EXPECT_LE(offset.manhattanLength(), 1) << offset.x() << "," << offset.y();

  const TPlacement placements[] = {
      {"IconImage", {13, 15, 128, 128}},    {"TolvaneImage", {354, 6, 48, 30}},
      {"TolvaneLabel", {14, 151, 130, 20}}, {"ProdNameLabel", {131, 6, 225, 45}},
      {"BakPanel", {150, 60, 250, 110}},    {"BakImage", {2, 2, 200, 100}},
      {"ContactBt", {201, 79, 40, 25}},     {"HomeBt", {9, 79, 90, 25}},
      {"InfoLabel", {15, 13, 220, 60}},     {"DonateBt", {105, 79, 90, 25}},
      {"GoldPanel", {0, 0, 12, 170}},
  };
  for (const TPlacement& p : placements) {
    SCOPED_TRACE(p.Name);
    QWidget* control = Control(dialog, p.Name);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->geometry(), p.Geometry);
  }
  // Panels stand above the form's other controls; GoldPanel is created last.
  const auto kids = dialog.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_FALSE(kids.isEmpty());
  EXPECT_EQ(kids.last()->objectName(), QStringLiteral("GoldPanel"));
}

TEST_F(AboutDialogTest, TextsHintsAndFonts) {
  TAboutDialog dialog(nullptr, System, Recorder(), NoBlur());
  const TAboutForm& form = dialog.Form();
  auto* prodName = Control<QLabel>(dialog, "ProdNameLabel");
  auto* tolvane = Control<QLabel>(dialog, "TolvaneLabel");
  auto* info = Control<QLabel>(dialog, "InfoLabel");
  ASSERT_TRUE(prodName && tolvane && info);
  EXPECT_EQ(prodName->text(), QString::fromStdU16String(form.ProdNameCaption));
  EXPECT_EQ(tolvane->text(), QString::fromStdU16String(form.TolvaneCaption));
  EXPECT_TRUE(
      info->text().startsWith(QStringLiteral("version %1\n\n").arg(QLatin1String(ProgramVersion))));
  EXPECT_FALSE(info->text().contains(QLatin1Char('\r')));
  EXPECT_TRUE(info->wordWrap());
  EXPECT_EQ(info->alignment(), Qt::AlignHCenter | Qt::AlignTop);
  for (QLabel* label : {prodName, tolvane, info}) {
    SCOPED_TRACE(label->objectName().toStdString());
    // "&" must show as itself: no mnemonic and no rich text.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->buddy(), nullptr);
    EXPECT_FALSE(label->autoFillBackground());
  }
  EXPECT_EQ(prodName->font().pixelSize(), 17);
  EXPECT_TRUE(prodName->font().bold());
  EXPECT_TRUE(prodName->font().italic());
  EXPECT_EQ(tolvane->font().pixelSize(), 11);
  EXPECT_EQ(tolvane->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(prodName->palette().color(QPalette::WindowText), QColor(1, 1, 1));

  struct TButtonCase {
    const char* Name;
    QString Caption;
    std::u16string Hint;
  };
  const TButtonCase buttons[] = {
      {"HomeBt", QStringLiteral("Home"), form.HomeHint},
      {"DonateBt", QStringLiteral("Donate"), form.DonateHint},
      {"ContactBt", QString(), form.ContactHint},
  };
  for (const TButtonCase& b : buttons) {
    SCOPED_TRACE(b.Name);
    auto* button = Control<QToolButton>(dialog, b.Name);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), b.Caption);
    EXPECT_EQ(button->toolTip(), QString::fromStdU16String(b.Hint));
    EXPECT_FALSE(button->toolTip().isEmpty());
    EXPECT_FALSE(button->autoRaise());
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_EQ(button->font().pixelSize(), 10);
    EXPECT_EQ(button->palette().color(QPalette::ButtonText), QColor(75, 75, 75));
  }
}

TEST_F(AboutDialogTest, GlyphsHaveTransparentBackgroundsAndAGreyDisabledLook) {
  TAboutDialog dialog(nullptr, System, Recorder(), NoBlur());
  struct TGlyphCase {
    const char* Button;
    QSize Size;
  };
  const TGlyphCase glyphs[] = {
      {"HomeBt", {16, 16}}, {"ContactBt", {16, 16}}, {"DonateBt", {37, 16}}};
  for (const TGlyphCase& g : glyphs) {
    SCOPED_TRACE(g.Button);
    auto* button = Control<QToolButton>(dialog, g.Button);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->iconSize(), g.Size);
    const QImage image = button->icon().pixmap(g.Size).toImage();
    ASSERT_EQ(image.size(), g.Size);
    // The lower-left corner is background, and background is see-through.
    EXPECT_EQ(image.pixelColor(0, g.Size.height() - 1).alpha(), 0);
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        coloured += c.alpha() == 255 && c.saturation() > 60;
      }
    EXPECT_GT(coloured, 10);
  }
  // The Donate glyph's second image is grey.
  auto* donate = Control<QToolButton>(dialog, "DonateBt");
  ASSERT_NE(donate, nullptr);
  const QImage disabled = donate->icon().pixmap(QSize(37, 16), QIcon::Disabled).toImage();
  int opaque = 0;
  for (int y = 0; y < disabled.height(); ++y)
    for (int x = 0; x < disabled.width(); ++x) {
      const QColor c = disabled.pixelColor(x, y);
      if (c.alpha() == 0) continue;
      ++opaque;
      EXPECT_LE(c.saturation(), 10) << x << "," << y;
    }
  EXPECT_GT(opaque, 100);
}

TEST_F(AboutDialogTest, FlatLookWithoutBlurServiceShowsTheGradient) {
  TAboutDialog dialog(nullptr, System, Recorder(), NoBlur());
  ASSERT_TRUE(ShowAndWait(dialog));
  // The offscreen platform has no blur service.
  EXPECT_EQ(dialog.Form().BlurStatus, -1);
  EXPECT_FALSE(Control(dialog, "GoldPanel")->isVisible());

  const QImage shot = dialog.grab().toImage();
  ASSERT_EQ(shot.size(), QSize(400, 170));
  struct TPixelCase {
    int X, Y;
    QColor Expected;
  };
  // BakImage lies at (152, 62) in the window; the buttons cover part of its
  // bottom rows.
  const TPixelCase pixels[] = {
      {152, 62, QColor(241, 240, 239)},   // gradient (0, 0)
      {351, 62, QColor(173, 168, 163)},   // gradient (199, 0)
      {152, 161, QColor(173, 168, 163)},  // gradient (0, 99)
      {252, 62, QColor(221, 219, 216)},   // gradient (100, 0)
      {152, 112, QColor(221, 219, 216)},  // gradient (0, 50)
      {202, 87, QColor(231, 229, 228)},   // gradient (50, 25)
      {252, 112, QColor(207, 204, 201)},  // gradient (100, 50)
      {5, 5, QColor(240, 240, 240)},      // flat form colour where GoldPanel would be
      {145, 100, QColor(240, 240, 240)},
      {150, 60, QColor(255, 255, 255)},   // BakPanel's raised outer bevel
      {151, 61, QColor(160, 160, 160)},   // and its lowered inner bevel
      {399, 169, QColor(160, 160, 160)},  // outer bevel's shadow side
      {398, 168, QColor(255, 255, 255)},  // inner bevel's light side
      {360, 130, QColor(172, 167, 162)},  // BakPanel's own colour right of the image
  };
  for (const TPixelCase& p : pixels) {
    SCOPED_TRACE(std::to_string(p.X) + "," + std::to_string(p.Y));
    EXPECT_EQ(At(shot, p.X, p.Y).rgb(), p.Expected.rgb())
        << At(shot, p.X, p.Y).name().toStdString();
  }
  // Where no button lies above it, every pixel of the image is the gradient.
  const TBitmap24& gradient = dialog.Form().BakImage;
  int compared = 0;
  for (int y = 0; y < 76; ++y) {
    for (int x = 0; x < 200; ++x) {
      const TPixel24& g = gradient.Pixel(x, y);
      const QColor seen = At(shot, 152 + x, 62 + y);
      if (x >= 13 && x < 233 && y >= 11) continue;  // the info text lies here
      ASSERT_EQ(seen.rgb(), QColor(g.Red, g.Green, g.Blue).rgb()) << x << "," << y;
      ++compared;
    }
  }
  EXPECT_GT(compared, 2000);
  // The pictures are there and not blank.
  for (const char* name : {"IconImage", "TolvaneImage"}) {
    SCOPED_TRACE(name);
    auto* label = Control<QLabel>(dialog, name);
    ASSERT_NE(label, nullptr);
    const QImage picture = label->pixmap().toImage();
    ASSERT_EQ(picture.size(), label->size());
    int opaque = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) opaque += picture.pixelColor(x, y).alpha() == 255;
    EXPECT_GT(opaque, picture.width() * picture.height() / 10);
    EXPECT_EQ(picture.pixelColor(0, 0).alpha(), 0);  // transparent background
  }
  if (const char* path = std::getenv("VANTOREL_ABOUT_SHOT"))
    shot.save(QString::fromLocal8Bit(path));
}

TEST_F(AboutDialogTest, GlassLookWhenTheBlurServiceAnswers) {
  for (int32_t status : {0, -2147467259}) {
    SCOPED_TRACE(status);
    std::vector<TBlurRegion> regions;
    TAboutDialog dialog(nullptr, System, Recorder(),
                        [&](uint64_t, bool, const TBlurRegion& region, bool, uint32_t) {
                          regions.push_back(region);
                          return status;
                        });
    ASSERT_TRUE(ShowAndWait(dialog));
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].Right, 350);
    EXPECT_TRUE(dialog.Form().GlassFrame);
    EXPECT_TRUE(Control(dialog, "GoldPanel")->isVisible());
    const QImage shot = dialog.grab().toImage();
    EXPECT_EQ(At(shot, 5, 100).rgb(), QColor(45, 22, 0).rgb());  // GoldPanel
    // The solid middle keeps the dark brown; the bottom margin is glass.
    EXPECT_EQ(At(shot, 145, 100), QColor(73, 50, 35));
    // The frame margins and the blurred strip are translucent, in the same
    // tint; no control lies over these points.
    const int left = At(shot, 30, 147).alpha();
    EXPECT_LT(left, 255);
    EXPECT_GT(left, 0);
    EXPECT_EQ(At(shot, 360, 45).alpha(), left);  // right margin
    EXPECT_EQ(At(shot, 120, 3).alpha(), left);   // blurred strip
    EXPECT_EQ(At(shot, 200, 147).alpha(), 255);  // BakPanel is opaque
    EXPECT_EQ(At(shot, 152, 62).rgb(), QColor(241, 240, 239).rgb());
    if (const char* path = std::getenv("VANTOREL_ABOUT_GLASS_SHOT"))
      shot.save(QString::fromLocal8Bit(path));
  }
}

struct TClickCase {
  const char* Control;
  std::string (*Expected)(const TAboutForm&);
};

TEST_F(AboutDialogTest, ClicksOpenTheirAddresses) {
  const TClickCase cases[] = {
      {"HomeBt", [](const TAboutForm&) { return DecodeText(HomePageAddress); }},
      {"DonateBt", [](const TAboutForm&) { return DecodeText(DonatePageAddress); }},
      {"ContactBt",
       [](const TAboutForm&) {
         return DecodeText(ContactPageAddress) + "?" + DecodeText(ContactNameKey) + ProductName +
                "&" + DecodeText(ContactIdKey) +
                EncodeText(DecodeText(MachineIdPrefix) + "|0BADF00D|0|" + BuildNumber +
                           "|studio-pc|");
       }},
      {"TolvaneLabel", [](const TAboutForm&) { return DecodeText(MakerSiteAddress); }},
  };
  for (const TClickCase& c : cases) {
    SCOPED_TRACE(c.Control);
    Opened.clear();
    TAboutDialog dialog(nullptr, System, Recorder(), NoBlur());
    ASSERT_TRUE(ShowAndWait(dialog));
    QWidget* control = Control(dialog, c.Control);
    ASSERT_NE(control, nullptr);
    Click(control);
    ASSERT_EQ(Opened.size(), 1u);
    EXPECT_EQ(Opened[0], c.Expected(dialog.Form()));
    // The launch failed; the window stays as it was.
    EXPECT_TRUE(dialog.isVisible());
  }
}

// What a keyboard and assistive technology need of the picture buttons: a
// tab chain left to right, a name read out (the hint), and a click leaves
// the focus where it was, as a speed button's does.
TEST_F(AboutDialogTest, PictureButtonsAreReachedInOrderAndNamedByTheirHints) {
  TAboutDialog dialog(nullptr, System, Recorder(), NoBlur());
  ASSERT_TRUE(ShowAndWait(dialog));
  const char* order[] = {"HomeBt", "DonateBt", "ContactBt"};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(order[i]);
    auto* button = Control<QToolButton>(dialog, order[i]);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->toolTip().isEmpty());
    EXPECT_EQ(button->accessibleName(), button->toolTip());
    EXPECT_EQ(button->focusPolicy(), Qt::TabFocus);
    // The next in the chain that takes the focus by Tab.
    QWidget* next = button->nextInFocusChain();
    while (next != button && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
    EXPECT_EQ(next->objectName(), QString::fromLatin1(order[(i + 1) % 3]));
  }
  Click(Control(dialog, "DonateBt"));
  EXPECT_FALSE(Control(dialog, "DonateBt")->hasFocus());
}

struct TFactsCase {
  const char* Name;
  std::optional<uint32_t> Serial;
  std::optional<std::string> ComputerName;
  std::string IdFields;  // what follows the prefix, before encoding
};

TEST_F(AboutDialogTest, ContactLinkCarriesTheFactsItWasGiven) {
  const TFactsCase cases[] = {
      {"both known", 0x0000ABCDu, "build-box",
       std::string("|0000ABCD|0|") + BuildNumber + "|build-box|"},
      {"neither readable", std::nullopt, std::nullopt,
       std::string("|00000000|0|") + BuildNumber + "|<noname>|"},
  };
  for (const TFactsCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Opened.clear();
    System.Serial = c.Serial;
    System.Name = c.ComputerName;
    TAboutDialog dialog(nullptr, System, Recorder(), NoBlur());
    ASSERT_TRUE(ShowAndWait(dialog));
    Click(Control(dialog, "ContactBt"));
    ASSERT_EQ(Opened.size(), 1u);
    const std::string idKey = "&" + DecodeText(ContactIdKey);
    const size_t at = Opened[0].rfind(idKey);
    ASSERT_NE(at, std::string::npos) << Opened[0];
    const std::string id = Opened[0].substr(at + idKey.size());
    EXPECT_EQ(id, EncodeText(DecodeText(MachineIdPrefix) + c.IdFields));
    EXPECT_EQ(DecodeText(id), DecodeText(MachineIdPrefix) + c.IdFields);
  }
}

TEST_F(AboutDialogTest, LauncherErrorGoesToTheGuard) {
  std::vector<std::string> errors;
  TAboutDialog dialog(
      nullptr, System,
      [](const std::string&) -> bool { throw std::runtime_error("Invalid data type"); }, NoBlur(),
      [&](const std::function<void()>& handler) {
        try {
          handler();
        } catch (const std::exception& e) {
          errors.push_back(e.what());
        }
      });
  ASSERT_TRUE(ShowAndWait(dialog));
  Click(dialog.findChild<QToolButton*>(QStringLiteral("HomeBt")));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Invalid data type");
  EXPECT_TRUE(dialog.isVisible());
}

// How the close request reaches the window.
enum class TCloseFrom {
  WindowSystem,  // the close box, or a window manager's Alt+F4 binding
  Program,       // the program closing its windows, as at exit
};

struct TCloseCase {
  const char* Name;
  int HeldKey;  // 0: no key held
  Qt::KeyboardModifiers HeldModifiers;
  TCloseFrom From;
  bool StaysOpen;
};

TEST_F(AboutDialogTest, CloseRequestWhileAltIsHeldIsIgnored) {
  const TCloseCase cases[] = {
      {"close box", 0, Qt::NoModifier, TCloseFrom::WindowSystem, false},
      {"Alt+F4 via the window manager", Qt::Key_Alt, Qt::AltModifier, TCloseFrom::WindowSystem,
       true},
      {"Ctrl held over the close box", Qt::Key_Control, Qt::ControlModifier,
       TCloseFrom::WindowSystem, false},
      {"program closes it while Alt is held", Qt::Key_Alt, Qt::AltModifier, TCloseFrom::Program,
       false},
  };
  for (const TCloseCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TAboutDialog dialog(nullptr, System, Recorder(), NoBlur());
    ASSERT_TRUE(ShowAndWait(dialog));
    QWindow* window = dialog.windowHandle();
    if (c.HeldKey != 0) qt_handleKeyEvent(window, QEvent::KeyPress, c.HeldKey, c.HeldModifiers);
    ASSERT_EQ(QGuiApplication::queryKeyboardModifiers(), c.HeldModifiers);
    if (c.From == TCloseFrom::WindowSystem) {
      // The platform hands a window manager's WM_DELETE_WINDOW to the
      // window as a close event, whatever asked for it.
      QCloseEvent request;
      QApplication::sendEvent(window, &request);
    } else {
      dialog.close();
    }
    QApplication::processEvents();
    EXPECT_EQ(dialog.isVisible(), c.StaysOpen);
    if (c.HeldKey != 0) qt_handleKeyEvent(window, QEvent::KeyRelease, c.HeldKey, Qt::NoModifier);
    ASSERT_EQ(QGuiApplication::queryKeyboardModifiers(), Qt::NoModifier);
    if (c.StaysOpen) {
      // Once Alt is let go the same request closes it.
      QCloseEvent request;
      QApplication::sendEvent(window, &request);
      QApplication::processEvents();
      EXPECT_FALSE(dialog.isVisible());
    }
  }
}

}  // namespace
}  // namespace vantorel
