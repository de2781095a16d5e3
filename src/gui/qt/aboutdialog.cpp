#include "gui/qt/aboutdialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <exception>
#include <utility>

#include "gui/qt/svgicon.h"

// The pictures live in a static library; their registration is only linked
// in when named. Q_INIT_RESOURCE must be used outside any namespace.
static void InitAboutResources() {
  Q_INIT_RESOURCE(about);
}

namespace vantorel {
namespace {

QColor ColorOf(uint32_t number) {
  return QColor(number & 255, (number >> 8) & 255, (number >> 16) & 255);
}

QString FromWide(const std::u16string& text) {
  return QString::fromStdU16String(text);
}

// The window is laid out in pixels for the designed faces; where a face is
// not installed the desktop's own sans face stands in.
QFont PixelFont(const QString& family, int pixelSize) {
  QFont font = QFontDatabase::families().contains(family, Qt::CaseInsensitive)
                   ? QFont(family)
                   : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPixelSize(pixelSize);
  return font;
}

// A picture laid out in logical pixels and drawn from its SVG source at the
// density of the screen it is on, so it stays sharp at any scale.
class TSvgLabel final : public QLabel {
 public:
  TSvgLabel(QWidget* parent, QString source) : QLabel(parent), Source(std::move(source)) {}

  void Render() {
    const qreal ratio = devicePixelRatioF();
    if (!pixmap().isNull() && pixmap().devicePixelRatio() == ratio) return;
    QPixmap picture = QPixmap::fromImage(RenderSvg(Source, (QSizeF(size()) * ratio).toSize()));
    picture.setDevicePixelRatio(ratio);
    setPixmap(picture);
  }

 protected:
  bool event(QEvent* event) override {
    // The window may open on, or move to, a screen of another density.
    if (event->type() == QEvent::Show || event->type() == QEvent::ScreenChangeInternal) Render();
    return QLabel::event(event);
  }

 private:
  QString Source;
};

void SetTextColor(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Active, role, color);
  palette.setColor(QPalette::Inactive, role, color);
  widget->setPalette(palette);
}

// A label that reports a left click released over it, as a link does.
class TClickLabel final : public QLabel {
 public:
  TClickLabel(QWidget* parent, std::function<void()> onClick)
      : QLabel(parent), OnClick(std::move(onClick)) {}

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        OnClick)
      OnClick();
    QLabel::mouseReleaseEvent(event);
  }

 private:
  std::function<void()> OnClick;
};

// A panel that paints its own colour and, when asked, a raised outer and a
// lowered inner bevel of one pixel each.
class TColourPanel final : public QWidget {
 public:
  TColourPanel(QWidget* parent, QColor colour, bool bevels)
      : QWidget(parent), Colour(colour), Bevels(bevels) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Colour);
    if (!Bevels) return;
    const QColor light(255, 255, 255);
    const QColor shadow(160, 160, 160);
    const int w = width();
    const int h = height();
    auto frame = [&](int inset, const QColor& topLeft, const QColor& bottomRight) {
      const int l = inset, t = inset, r = w - 1 - inset, b = h - 1 - inset;
      painter.setPen(topLeft);
      painter.drawLine(l, t, r - 1, t);
      painter.drawLine(l, t, l, b - 1);
      painter.setPen(bottomRight);
      painter.drawLine(r, t, r, b);
      painter.drawLine(l, b, r, b);
    };
    frame(0, light, shadow);  // raised outer bevel
    frame(1, shadow, light);  // lowered inner bevel
  }

 private:
  QColor Colour;
  bool Bevels;
};

QLabel* MakeLabel(QLabel* label, const char* name, QRect geometry) {
  label->setObjectName(QLatin1String(name));
  label->setGeometry(geometry);
  // Plain text: "&" and "<" in the fixed texts are shown as they are.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignCenter);
  label->setAttribute(Qt::WA_TranslucentBackground);
  label->setAutoFillBackground(false);
  return label;
}

// A picture button that the keyboard reaches: Space presses it as any
// button, and Enter too, as on a link.
class TSpeedButton final : public QToolButton {
 public:
  using QToolButton::QToolButton;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      animateClick();
      return;
    }
    QToolButton::keyPressEvent(event);
  }
};

QToolButton* MakeSpeedButton(QWidget* parent, const char* name, QRect geometry) {
  auto* button = new TSpeedButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setGeometry(geometry);
  button->setAutoRaise(false);  // the normal raised look, not flat
  // Tab reaches them; a click leaves the focus where it was, as a speed
  // button does.
  button->setFocusPolicy(Qt::TabFocus);
  button->setFont(PixelFont(QStringLiteral("Arial"), 10));
  SetTextColor(button, QPalette::ButtonText, ColorOf(TAboutForm::ButtonTextColor));
  return button;
}

}  // namespace

TAboutDialog::TAboutDialog(QWidget* owner, ISystemInfo& systemInfo, TOpenInBrowser openInBrowser,
                           TEnableBlurBehind enableBlurBehind, TGuard guard)
    : QDialog(owner), Guard(std::move(guard)) {
  InitAboutResources();
  AboutForm = std::make_unique<TAboutForm>(
      systemInfo, std::move(openInBrowser), [] { QApplication::processEvents(); },
      std::move(enableBlurBehind));

  setWindowTitle(QStringLiteral("About..."));
  // Close box only: no minimise, maximise or help box.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(TAboutForm::ClientWidth, TAboutForm::ClientHeight);
  setFont(PixelFont(QStringLiteral("Tahoma"), 11));
  // The glass look needs an alpha channel, and it must be chosen before the
  // native window exists; the flat look paints every pixel opaque anyway.
  setAttribute(Qt::WA_TranslucentBackground);

  BuildControls();
  AboutForm->FormCreate();
  ProdNameLabel->setText(FromWide(AboutForm->ProdNameCaption));
  TolvaneLabel->setText(FromWide(AboutForm->TolvaneCaption));
  // Qt breaks lines at LF alone; a CR would show as a blank glyph.
  InfoLabel->setText(
      FromWide(AboutForm->InfoCaption).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  // Each hint is also what assistive technology reads out for its button
  // (the envelope has no caption at all).
  for (auto [button, hint] :
       {std::pair{HomeBt, &AboutForm->HomeHint}, std::pair{DonateBt, &AboutForm->DonateHint},
        std::pair{ContactBt, &AboutForm->ContactHint}}) {
    button->setToolTip(FromWide(*hint));
    button->setAccessibleName(FromWide(*hint));
  }
  // Left to right, whatever the stacking order.
  setTabOrder(HomeBt, DonateBt);
  setTabOrder(DonateBt, ContactBt);

  // Centred on the screen that the owner is on.
  QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    QRect area(QPoint(0, 0), size());
    area.moveCenter(screen->geometry().center());
    setGeometry(area);
  }
}

TAboutDialog::~TAboutDialog() = default;

void TAboutDialog::BuildControls() {
  // Creation order is stacking order: later controls lie above earlier ones.
  auto* iconImage = new TSvgLabel(this, QStringLiteral(":/about/emblem.svg"));
  IconImage = MakeLabel(iconImage, "IconImage", QRect(13, 15, 128, 128));
  iconImage->Render();

  // Reaches two pixels past the right edge, as designed.
  auto* tolvaneImage = new TSvgLabel(this, QStringLiteral(":/about/maker.svg"));
  TolvaneImage = MakeLabel(tolvaneImage, "TolvaneImage", QRect(354, 6, 48, 30));
  tolvaneImage->Render();

  TolvaneLabel = MakeLabel(
      new TClickLabel(this, [this] { RunGuarded([this] { AboutForm->TolvaneLabelClick(); }); }),
      "TolvaneLabel", QRect(14, 151, 130, 20));
  TolvaneLabel->setCursor(Qt::PointingHandCursor);
  TolvaneLabel->setFont(PixelFont(QStringLiteral("Tahoma"), 11));
  SetTextColor(TolvaneLabel, QPalette::WindowText, ColorOf(TAboutForm::LabelTextColor));

  ProdNameLabel = MakeLabel(new QLabel(this), "ProdNameLabel", QRect(131, 6, 225, 45));
  QFont title = PixelFont(QStringLiteral("Arial"), 17);
  title.setBold(true);
  title.setItalic(true);
  ProdNameLabel->setFont(title);
  SetTextColor(ProdNameLabel, QPalette::WindowText, ColorOf(TAboutForm::LabelTextColor));

  BakPanel = new TColourPanel(this, ColorOf(TAboutForm::BakPanelColor), true);
  BakPanel->setObjectName(QStringLiteral("BakPanel"));
  BakPanel->setGeometry(150, 60, 250, 110);
  BakPanel->setFont(PixelFont(QStringLiteral("Tahoma"), 11));

  BakImage = new QLabel(BakPanel);
  BakImage->setObjectName(QStringLiteral("BakImage"));
  BakImage->setGeometry(2, 2, TAboutForm::BakImageWidth, TAboutForm::BakImageHeight);

  ContactBt = MakeSpeedButton(BakPanel, "ContactBt", QRect(201, 79, 40, 25));
  ContactBt->setToolButtonStyle(Qt::ToolButtonIconOnly);
  ContactBt->setIconSize(QSize(16, 16));
  ContactBt->setIcon(SvgIcon(QSize(16, 16), QStringLiteral(":/about/envelope.svg")));
  connect(ContactBt, &QToolButton::clicked, this,
          [this] { RunGuarded([this] { AboutForm->ContactBtClick(); }); });

  HomeBt = MakeSpeedButton(BakPanel, "HomeBt", QRect(9, 79, 90, 25));
  HomeBt->setText(QStringLiteral("Home"));
  HomeBt->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  HomeBt->setIconSize(QSize(16, 16));
  HomeBt->setIcon(SvgIcon(QSize(16, 16), QStringLiteral(":/about/home.svg")));
  connect(HomeBt, &QToolButton::clicked, this,
          [this] { RunGuarded([this] { AboutForm->HomeBtClick(); }); });

  InfoLabel = MakeLabel(new QLabel(BakPanel), "InfoLabel", QRect(15, 13, 220, 60));
  InfoLabel->setFont(PixelFont(QStringLiteral("Tahoma"), 11));
  InfoLabel->setWordWrap(true);
  InfoLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  SetTextColor(InfoLabel, QPalette::WindowText, Qt::black);

  DonateBt = MakeSpeedButton(BakPanel, "DonateBt", QRect(105, 79, 90, 25));
  DonateBt->setText(QStringLiteral("Donate"));
  DonateBt->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  DonateBt->setIconSize(QSize(37, 16));
  DonateBt->setIcon(SvgIcon(QSize(37, 16), QStringLiteral(":/about/donate.svg"),
                            QStringLiteral(":/about/donate_disabled.svg")));
  connect(DonateBt, &QToolButton::clicked, this,
          [this] { RunGuarded([this] { AboutForm->DonateBtClick(); }); });

  GoldPanel = new TColourPanel(this, ColorOf(TAboutForm::GoldPanelColor), false);
  GoldPanel->setObjectName(QStringLiteral("GoldPanel"));
  GoldPanel->setGeometry(0, 0, 12, TAboutForm::ClientHeight);  // docked to the left edge
}

void TAboutDialog::RunGuarded(const std::function<void()>& handler) {
  if (Guard) {
    Guard(handler);
    return;
  }
  // No exception may leave a Qt slot; show it as the program's error box.
  try {
    handler();
  } catch (const std::exception& error) {
    QString message = QString::fromLocal8Bit(error.what());
    if (!message.endsWith(QLatin1Char('.'))) message += QLatin1Char('.');
    QMessageBox::critical(this, QGuiApplication::applicationDisplayName(), message);
  }
}

void TAboutDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A window restored from the taskbar is not a new showing.
  if (event->spontaneous()) return;
  // The blur hint is an X11 property; elsewhere there is no window id for it.
  const uint64_t windowId =
      QGuiApplication::platformName() == QLatin1String("xcb") ? static_cast<uint64_t>(winId()) : 0;
  AboutForm->FormShow(windowId, width());
  ApplyLook();
}

void TAboutDialog::ApplyLook() {
  GoldPanel->setVisible(AboutForm->GoldPanelVisible);
  const TBitmap24& gradient = AboutForm->BakImage;
  const QImage image(reinterpret_cast<const uchar*>(gradient.Pixels.data()), gradient.Width,
                     gradient.Height, gradient.Width * 3, QImage::Format_RGB888);
  BakImage->setPixmap(QPixmap::fromImage(image.copy()));
  // On glass the dark labels get a light halo to stay readable.
  for (QLabel* label : {TolvaneLabel, ProdNameLabel}) {
    if (AboutForm->GlassFrame) {
      auto* glow = new QGraphicsDropShadowEffect(label);
      glow->setColor(QColor(255, 255, 255));
      glow->setOffset(0, 0);
      glow->setBlurRadius(4);
      label->setGraphicsEffect(glow);
    } else {
      label->setGraphicsEffect(nullptr);
    }
  }
  update();
}

void TAboutDialog::closeEvent(QCloseEvent* event) {
  // A window manager that grabs Alt+F4 turns it into the same close request
  // as the close box, so the key can only be told apart by Alt being held
  // when the request arrives. The program's own closes always go through.
  if (event->spontaneous() && (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier)) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TAboutDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  const QColor colour = ColorOf(AboutForm->Color);
  if (!AboutForm->GlassFrame) {
    painter.fillRect(rect(), colour);
    return;
  }
  // Glass: the frame margins and the blurred strip let the desktop show
  // through; the middle keeps the form's colour.
  const QRect inner = rect().adjusted(TAboutForm::GlassLeft, TAboutForm::GlassTop,
                                      -TAboutForm::GlassRight, -TAboutForm::GlassBottom);
  const TBlurRegion& blur = AboutForm->BlurRegion;
  const QRect strip(QPoint(blur.Left, blur.Top), QPoint(blur.Right - 1, blur.Bottom - 1));
  const QRegion solid = QRegion(inner) - QRegion(strip);
  QColor glass = colour;
  glass.setAlpha(170);
  painter.fillRect(rect(), glass);
  for (const QRect& part : solid) painter.fillRect(part, colour);
}

}  // namespace vantorel
