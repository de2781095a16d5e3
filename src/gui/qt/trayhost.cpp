#include "gui/qt/trayhost.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QIconEngine>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QSpacerItem>
#include <QSystemTrayIcon>
#include <QTimerEvent>
#include <QToolTip>
#include <QWindow>
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>

#include "app/trayiconscale.h"
#include "app/trayimages.h"
#include "gui/hostcommon.h"
#include "gui/qt/aboutdialog.h"
#include "gui/qt/menuskin.h"
#include "support/codec.h"
#include "support/fixedtexts.h"

namespace vantorel {
namespace {

constexpr int TimerInterval = 100;
// Qt keeps a coarse timer's 100 ms within 5 % and lines its wake-ups up with
// others'; a precise one measured no cheaper. A very coarse one would round
// 100 ms to whole seconds, that is to 0, and spin.
constexpr Qt::TimerType TimerType = Qt::CoarseTimer;
// A session that ends sends its quit within moments of the save; one that
// goes on (a checkpoint, a cancelled log-off) sends nothing at all.
constexpr int SessionResumeDelay = 10000;
// A tray that runs answers within moments of the login; one that has not
// come by now most likely is not there at all (GNOME without its extension).
constexpr int NoTrayNoticeDelay = 5000;
// How often the icon's window is looked for until it is named.
constexpr int TrayNamingInterval = 2000;
// Checks with a tray there and still no window of ours: the desktop shows
// the icon itself (StatusNotifierItem, whose title is the program's name).
constexpr int TrayNamingGiveUp = 3;

QString FromText(const std::string& text) {
  return QString::fromLocal8Bit(text);
}

QString FromUtf16(const std::u16string& text) {
  return QString::fromStdU16String(text);
}

// The gauge `side` pixels square, grown as the Windows program grows it, in
// the backing store's format: a paint is then one plain copy.
QImage ImageOf(const TTrayImage& image, int side) {
  const TSizedTrayImage sized = ScaleTrayImage(image, side);
  QImage result(sized.Size, sized.Size, QImage::Format_RGBA8888);
  for (int y = 0; y < sized.Size; ++y) {
    auto* line = result.scanLine(y);
    for (int x = 0; x < sized.Size; ++x) {
      const TPixel& p = sized.Pixels[static_cast<size_t>(y * sized.Size + x)];
      line[x * 4 + 0] = p.R;
      line[x * 4 + 1] = p.G;
      line[x * 4 + 2] = p.B;
      line[x * 4 + 3] = p.A;
    }
  }
  return result.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The gauge for both kinds of tray. An XEmbed tray has the icon paint itself
// into the tray's window: there it stays 16 x 16, pixel for pixel (each pixel
// a 2 x 2 block at twice the density). A StatusNotifierItem host is sent the
// renditions of availableSizes() and picks the one nearest its panel; each
// enlarges the gauge by whole pixels, so the stripes stay sharp.
class TGaugeIconEngine final : public QIconEngine {
 public:
  explicit TGaugeIconEngine(const TTrayImage& image) : Image(image) {
    for (int side : TrayIconSizes) RenditionOf(QSize(side, side));
  }

  // The largest rendition that fits (a host that wants a file gets that one).
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    QSize best = size.boundedTo(QSize(16, 16));
    for (int side : TrayIconSizes)
      if (side <= size.width() && side <= size.height()) best = QSize(side, side);
    return best;
  }
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (int side : TrayIconSizes) sizes.append(QSize(side, side));
    return sizes;
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
    return QPixmap::fromImage(RenditionOf(size));
  }
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
    // Whole device pixels per gauge pixel; at a fractional ratio the rest is
    // left to the painter.
    const int scale = std::max(1, static_cast<int>(painter->device()->devicePixelRatioF()));
    QRect target = rect;
    if (rect.width() >= 16 && rect.height() >= 16) {
      target = QRect(0, 0, 16, 16);
      target.moveCenter(rect.center());
    }
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(target, RenditionOf(QSize(16 * scale, 16 * scale)));
    painter->restore();
  }
  QIconEngine* clone() const override { return new TGaugeIconEngine(*this); }
  QString key() const override { return QStringLiteral("VantorelGauge"); }

 private:
  // Each size is made once: every icon change paints the tray's window
  // again.
  const QImage& RenditionOf(const QSize& size) {
    for (const QImage& made : Renditions)
      if (made.size() == size) return made;
    Renditions.push_back(Rendition(size));
    return Renditions.back();
  }
  // Hosts ask for squares; anything else gets the largest square, centred.
  QImage Rendition(const QSize& size) const {
    const int side = std::min(size.width(), size.height());
    QImage square = ImageOf(Image, side);
    if (square.isNull() || square.size() == size) return square;
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.drawImage((size.width() - side) / 2, (size.height() - side) / 2, square);
    return result;
  }

  TTrayImage Image;
  std::vector<QImage> Renditions;
};

QIcon IconOf(const TTrayImage& image) {
  return QIcon(new TGaugeIconEngine(image));
}

// Hint pause: how long the pointer rests before a hint shows.
class THintStyle : public QProxyStyle {
 public:
  explicit THintStyle(int wakeUpDelay) : WakeUpDelay(wakeUpDelay) {}
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == SH_ToolTip_WakeUpDelay) return WakeUpDelay;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }

 private:
  int WakeUpDelay;
};

// Every box of the program asks for a title bar with a close box alone (a
// box has nothing to minimise or maximise; openbox draws those buttons
// whatever a window asks), and its text can be selected and copied, so a
// file name or a package name need not be typed off the screen.
void SetUpBox(QMessageBox& box) {
  box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                     Qt::WindowCloseButtonHint);
  box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // On Wayland Qt draws the title bar itself, with an icon and three buttons
  // whatever the box asks for, and they cut a short box's title ("Vantore"):
  // the box is kept wide enough for the whole title beside them.
  if (QGuiApplication::platformName().startsWith(QStringLiteral("wayland"))) {
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
      const int room = box.fontMetrics().horizontalAdvance(box.windowTitle()) + 160;
      grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                    grid->rowCount(), 0, 1, grid->columnCount());
    }
  }
}

}  // namespace

TTrayHost::TTrayHost(TTrayHostServices services) : S(std::move(services)) {
  CheckHostServices(S);
  MainWindow = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::Tool);
  MainWindow->setWindowTitle(QStringLiteral("Vantorel"));
  MainWindow->resize(220, 50);

  for (const TTrayImage& image : TrayImages()) Icons.push_back(IconOf(image));

  SessionResume.setSingleShot(true);
  SessionResume.setInterval(SessionResumeDelay);
  connect(&SessionResume, &QTimer::timeout, this, [this] {
    // As a click on the icon would; the closing line stays the run's only one.
    if (CpuTimer.isActive()) return;
    Guard([this] { MainForm->TrayIconClick(); });
    SyncMenu();
  });

  NoTrayCheck.setSingleShot(true);
  NoTrayCheck.setInterval(NoTrayNoticeDelay);
  connect(&NoTrayCheck, &QTimer::timeout, this, &TTrayHost::NoticeMissingTray);
  TrayNaming.setInterval(TrayNamingInterval);
  connect(&TrayNaming, &QTimer::timeout, this, &TTrayHost::NameTrayIcon);

  TMainFormView view;
  view.Host = this;
  view.TrayIcon = this;
  view.CpuTimer = this;
  MainForm = std::make_unique<TMainForm>(std::move(S.Form), view);

  BuildMenu();
  Tray = std::make_unique<QSystemTrayIcon>();
  Tray->setIcon(Icons[0]);
  Tray->setToolTip(QApplication::applicationDisplayName());
  Tray->setContextMenu(PopupMenu.get());
  // A double click also reports its first press as a trigger, so reacting to
  // the trigger alone gives one click for a double click.
  connect(Tray.get(), &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason != QSystemTrayIcon::Trigger) return;
            Guard([this] { MainForm->TrayIconClick(); });
            SyncMenu();
          });
}

TTrayHost::~TTrayHost() {
  CpuTimer.stop();
  NoTrayCheck.stop();
  TrayNaming.stop();
  if (HookInstalled)
    for (QWindow* window : QGuiApplication::allWindows()) window->removeEventFilter(this);
  // The window logic goes first: it releases the instance guard.
  MainForm.reset();
  Tray.reset();
}

void TTrayHost::Start() {
  // The icon appears once the window logic knows this copy is the one.
  Guard([this] { MainForm->FormCreate(); });
  SyncMenu();
}

void TTrayHost::CloseFromOutside() {
  Guard([this] { MainForm->Close(); });
}

void TTrayHost::CommitSessionData(
    const std::function<void(QSessionManager::RestartHint)>& setRestartHint) {
  // The login entry starts the program again; a restored session must not
  // start a second copy beside it.
  setRestartHint(QSessionManager::RestartNever);
  const bool wasRunning = CpuTimer.isActive();
  Guard([this] { MainForm->CloseQuery(); });
  SyncMenu();
  if (wasRunning) SessionResume.start();
}

void TTrayHost::FinalCloseQuery() {
  SessionResume.stop();
  Guard([this] { MainForm->CloseQuery(); });
}

void TTrayHost::ShowCurrentError() {
  ShowError(FromText(CurrentErrorMessage()));
}

void TTrayHost::timerEvent(QTimerEvent* event) {
  if (event->timerId() != CpuTimer.timerId()) {
    QObject::timerEvent(event);
    return;
  }
  Guard([this] { MainForm->CpuTimerTimer(); });
}

void TTrayHost::ShowError(const QString& message) {
  std::optional<std::u16string> text = OpenErrors.Open(message.toStdU16String());
  if (!text) return;
  // Not modal: the box stays while the gauge goes on ticking.
  auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Vantorel"), FromUtf16(*text),
                              QMessageBox::Ok);
  SetUpBox(*box);
  box->setAttribute(Qt::WA_DeleteOnClose);
  connect(box, &QObject::destroyed, this,
          [this, shown = std::move(*text)] { OpenErrors.Close(shown); });
  box->show();
}

void TTrayHost::PostFormMessage(TWindowMessage message) {
  QMetaObject::invokeMethod(
      this,
      [this, message] {
        Guard([this, message] { MainForm->Dispatch(message); });
        SyncMenu();
      },
      Qt::QueuedConnection);
}

void TTrayHost::ShowMessage(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Vantorel"), FromText(text), QMessageBox::Ok);
  SetUpBox(box);
  box.exec();
}

void TTrayHost::ShowNotice(const std::string& text) {
  std::optional<std::u16string> shown = OpenNotices.Open(FromText(text).toStdU16String());
  if (!shown) return;
  // Not modal: the tray menu and the gauge go on while it is read.
  auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Vantorel"),
                              FromUtf16(*shown), QMessageBox::Ok);
  SetUpBox(*box);
  box->setWindowModality(Qt::NonModal);  // a message box is application-modal by default
  box->setAttribute(Qt::WA_DeleteOnClose);
  connect(box, &QObject::destroyed, this,
          [this, shown = std::move(*shown)] { OpenNotices.Close(shown); });
  box->show();
}

void TTrayHost::NoticeMissingTray() {
  // The icon stays waiting: a tray that starts later still gets it.
  if (QSystemTrayIcon::isSystemTrayAvailable()) return;
  PrintError("no system tray found; the gauge will appear when one starts.");
  const std::string product = DecodeText(ProductName);
  ShowNotice("No notification area (system tray) was found, so the " + product +
             " gauge cannot be shown.\n\n"
             "On GNOME, install and switch on the AppIndicator extension: install the package "
             "gnome-shell-extension-appindicator, switch it on in Extensions, and log out and in "
             "again if it is not listed there. On a bare window manager, start a tray such as "
             "trayer.\n\n" +
             product + " keeps running: the gauge appears as soon as a tray is there.");
}

void TTrayHost::ShowErrorBox(const std::string& text) {
  const QString message = FromUtf16(WithFullStop(FromText(text).toStdU16String()));
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Vantorel"), message, QMessageBox::Ok);
  SetUpBox(box);
  box.exec();
}

void TTrayHost::PrintError(const std::string& text) {
  PrintErrorLine(stderr, text);
}

void TTrayHost::SetHintSettings(unsigned color, int /*hidePause: Qt keeps a hint about 10 s*/,
                                int pause) {
  QPalette palette = QToolTip::palette();
  palette.setColor(QPalette::ToolTipBase,
                   QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
  palette.setColor(QPalette::ToolTipText, Qt::black);
  QToolTip::setPalette(palette);
  if (!dynamic_cast<THintStyle*>(qApp->style())) qApp->setStyle(new THintStyle(pause));
}

void TTrayHost::InstallAppMessageHook() {
  if (HookInstalled) return;
  HookInstalled = true;
  // Keys reach the program through the window that has the focus, so
  // watching that window sees every key, while the timer's events (and all
  // others of no window) never pass the filter.
  connect(qApp, &QGuiApplication::focusWindowChanged, this, &TTrayHost::WatchKeys);
  WatchKeys(QGuiApplication::focusWindow());
}

void TTrayHost::WatchKeys(QWindow* window) {
  // Installing twice keeps one filter.
  if (window) window->installEventFilter(this);
}

bool TTrayHost::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Alt+F4 arrives as a system key-down of F4.
    if (key->key() == Qt::Key_F4 && (key->modifiers() & Qt::AltModifier) &&
        MainForm->AppMessage(TWindowMessage::SysKeyDown, static_cast<uint64_t>(TVirtualKey::F4)))
      return true;
  }
  return QObject::eventFilter(watched, event);
}

void TTrayHost::ShowAbout() {
  // One About window at a time, as on Windows: the menu's About brings the
  // open one forward.
  if (OpenAbout != nullptr) {
    OpenAbout->raise();
    OpenAbout->activateWindow();
    return;
  }
  TAboutDialog about(MainWindow.get(), *S.SystemInfo, S.OpenInBrowser, S.EnableBlurBehind,
                     [this](const std::function<void()>& handler) { Guard(handler); });
  // Modal to the hidden main window only: the tray icon and its menu must
  // keep working while the About window is open.
  about.setWindowModality(Qt::WindowModal);
  OpenAbout = &about;
  struct TForget {
    QWidget*& Open;
    ~TForget() { Open = nullptr; }
  } forget{OpenAbout};
  about.exec();
}

void TTrayHost::Terminate(int exitCode) {
  CpuTimer.stop();
  // Modal windows still open (the About window) close with the program.
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget != MainWindow.get() && widget->isVisible()) widget->close();
  QApplication::exit(exitCode);
}

void TTrayHost::Show() {
  Tray->show();
  NoTrayCheck.start();
  NameTrayIcon();
  if (!TrayNamingMisses) TrayNaming.start();
}

void TTrayHost::NameTrayIcon() {
  // Qt gives the window that an XEmbed tray embeds no name of its own, so
  // assistive technology would read nothing for the icon. Qt makes that
  // window only once a tray is there, perhaps long after the start.
  const QString name = FromText(DecodeText(ProductName));
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (qstrcmp(widget->metaObject()->className(), "QSystemTrayIconSys") != 0) continue;
    widget->setAccessibleName(name);
    widget->setWindowTitle(name);
    TrayNaming.stop();
    TrayNamingMisses = -1;
    return;
  }
  if (QSystemTrayIcon::isSystemTrayAvailable() && ++TrayNamingMisses >= TrayNamingGiveUp)
    TrayNaming.stop();
}

void TTrayHost::SetImageIndex(int index) {
  if (index < 0 || index >= static_cast<int>(Icons.size())) return;
  CurrentImage = index;
  Tray->setIcon(Icons[index]);
}

void TTrayHost::SetHint(const std::string& hint) {
  Tray->setToolTip(FromUtf16(TrayHint(FromText(hint).toStdU16String())));
}

void TTrayHost::SetEnabled(bool enabled) {
  if (enabled && !CpuTimer.isActive())
    CpuTimer.start(TimerInterval, TimerType, this);
  else if (!enabled)
    CpuTimer.stop();
}

void TTrayHost::BuildMenu() {
  PopupMenu = std::make_unique<QMenu>();
  for (TMenuItem* item : MainForm->PopupMenu()) {
    if (item->Caption == "-") {
      PopupMenu->addSeparator();
      continue;
    }
    QAction* action = PopupMenu->addAction(FromText(item->Caption));
    action->setCheckable(item->AutoCheck);
    connect(action, &QAction::triggered, this, [this, item] { OnMenuAction(item); });
    Actions[item] = action;
  }
  ApplyMenuSkin(PopupMenu.get());
  SyncMenu();
}

void TTrayHost::OnMenuAction(TMenuItem* item) {
  // The user's own pause or continue wins over the resume after a session save.
  if (item == &MainForm->PausemonitoringBt) SessionResume.stop();
  Guard([this, item] { MainForm->MenuItemClick(*item); });
  SyncMenu();
}

void TTrayHost::SyncMenu() {
  if (!MainForm || !PopupMenu) return;
  QAction* defaultAction = nullptr;
  for (auto& [item, action] : Actions) {
    action->setText(FromText(item->Caption));
    // A new icon makes the menu lay itself out again: only when it changed.
    // The action keeps the index of the picture it shows.
    if (const QVariant shown(item->ImageIndex); action->data() != shown) {
      action->setData(shown);
      action->setIcon(MenuImage(item->ImageIndex));
    }
    if (item->AutoCheck) action->setChecked(item->Checked);
    // Menus that the desktop draws itself (exported over D-Bus) know no
    // default item; the bold font is the hint that may come through there.
    QFont font = action->font();
    font.setBold(item->Default);
    action->setFont(font);
    if (item->Default) defaultAction = action;
  }
  PopupMenu->setDefaultAction(defaultAction);
}

}  // namespace vantorel
