// The Qt side of the main window, on the offscreen platform: the key filter,
// the error box, the tray images and the menu it renders from the window logic.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QSessionManager>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "app/trayiconscale.h"
#include "app/trayimages.h"
#include "gui/qt/menuskin.h"
#include "gui/qt/trayhost.h"
#include "host_fakes.h"
#include "mainform_fakes.h"
#include "qt_host_fixture.h"
#include "support/codec.h"
#include "support/fixedtexts.h"

namespace vantorel::testing {
namespace {

class TKeyRecorder : public QWidget {
 public:
  TKeyRecorder() { resize(80, 40); }
  int Presses = 0;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    ++Presses;
    event->accept();
  }
};

int OpenMessageBoxes() {
  int count = 0;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (qobject_cast<QMessageBox*>(widget) && widget->isVisible()) ++count;
  return count;
}

class TrayHostTest : public TQtHostFixture {
 protected:
  ~TrayHostTest() override {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (qobject_cast<QMessageBox*>(widget)) delete widget;
  }

  // Runs the event loop for a moment.
  static void Spin() {
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
  }

  // Shows the widget and waits until its window has the focus, where the
  // window system sends keys.
  static void ShowWithFocus(QWidget& widget) {
    widget.show();
    widget.activateWindow();
    for (int round = 0; round < 250 && QGuiApplication::focusWindow() != widget.windowHandle();
         ++round)
      Spin();
    ASSERT_EQ(QGuiApplication::focusWindow(), widget.windowHandle());
  }

  // As a key comes from the window system: to the window, which hands it on
  // to its widget.
  static void Deliver(QWidget& widget, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F4, modifiers);
    QApplication::sendEvent(widget.windowHandle(), &press);
  }

  // Runs the event loop until the gauge has ticked `ticks` more times.
  void RunTicks(int ticks) {
    const int until = Sampler.Samples + ticks;
    for (int round = 0; round < 1000 && Sampler.Samples < until; ++round) Spin();
    ASSERT_GE(Sampler.Samples, until);
  }
};

TEST_F(TrayHostTest, AltF4IsSwallowedInEveryFocusedWindowOnceTheHookIsInstalled) {
  TKeyRecorder early;
  ShowWithFocus(early);
  Deliver(early, Qt::AltModifier);
  EXPECT_EQ(early.Presses, 1);  // no hook yet
  Host->InstallAppMessageHook();
  Deliver(early, Qt::AltModifier);
  EXPECT_EQ(early.Presses, 1);
  Deliver(early, Qt::NoModifier);  // F4 alone still arrives
  EXPECT_EQ(early.Presses, 2);

  // A window that gets the focus after the hook is filtered as well.
  TKeyRecorder later;
  ShowWithFocus(later);
  Deliver(later, Qt::AltModifier);
  EXPECT_EQ(later.Presses, 0);
  Deliver(later, Qt::NoModifier);
  EXPECT_EQ(later.Presses, 1);
}

// Counts what passes the host's key filter.
class TFilterCountingHost : public TTrayHost {
 public:
  using TTrayHost::TTrayHost;
  std::map<QEvent::Type, int> Filtered;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    ++Filtered[event->type()];
    return TTrayHost::eventFilter(watched, event);
  }
};

TEST_F(TrayHostTest, TimerEventsDoNotPassTheKeyFilter) {
  Host.reset();
  auto host = std::make_unique<TFilterCountingHost>(
      FakeServices(Sampler, Tone, Registry, Autostart, LogFiles, System));
  Sampler.Current = {0.5, 0.5};
  host->Start();  // installs the key filter and starts the gauge
  TKeyRecorder window;
  ShowWithFocus(window);
  RunTicks(3);
  EXPECT_EQ(host->Filtered[QEvent::Timer], 0);
  Deliver(window, Qt::AltModifier);
  EXPECT_EQ(host->Filtered[QEvent::KeyPress], 1);
  EXPECT_EQ(window.Presses, 0);
}

// A tick's exception shows its box and the gauge goes on ticking.
TEST_F(TrayHostTest, TickThatThrowsShowsTheErrorAndTheTimerGoesOn) {
  Sampler.Error = "Unable to locate the \"Processor\" performance object";
  Host->Start();
  RunTicks(3);
  EXPECT_TRUE(Host->Enabled());
  ASSERT_EQ(OpenMessageBoxes(), 1);
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
      EXPECT_EQ(box->text(), QString::fromStdString(Sampler.Error + "."));
    }
  }
}

TEST_F(TrayHostTest, OneErrorBoxPerMessageWithAFullStopAdded) {
  for (int tick = 0; tick < 5; ++tick)
    Host->Guard([] { throw std::runtime_error("CPU index out of bounds"); });
  Host->ShowError(QStringLiteral("Something else."));
  ASSERT_EQ(OpenMessageBoxes(), 2);
  QStringList texts;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(widget)) {
      texts << box->text();
      EXPECT_EQ(box->icon(), QMessageBox::Critical);
      EXPECT_EQ(box->windowTitle(), QStringLiteral("Vantorel"));
    }
  texts.sort();
  EXPECT_EQ(texts, (QStringList{"CPU index out of bounds.", "Something else."}));

  // Once a box is closed, the same failure may show again.
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->text().startsWith("CPU"))
      delete box;
  Host->Guard([] { throw std::runtime_error("CPU index out of bounds"); });
  EXPECT_EQ(OpenMessageBoxes(), 2);
}

// The boxes that tell the user something and wait for no answer: the
// program goes on, and the same text opens one box at a time.
TEST_F(TrayHostTest, NoticeIsAnInformationBoxThatHoldsNothingUp) {
  Host->ShowNotice("Something to know.");
  Host->ShowNotice("Something to know.");
  ASSERT_EQ(OpenMessageBoxes(), 1);
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(widget)) {
      EXPECT_EQ(box->text(), QStringLiteral("Something to know."));
      EXPECT_EQ(box->icon(), QMessageBox::Information);
      EXPECT_EQ(box->windowTitle(), QStringLiteral("Vantorel"));
      EXPECT_EQ(box->windowModality(), Qt::NonModal);
      EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
      delete box;
    }
  Host->ShowNotice("Something to know.");
  EXPECT_EQ(OpenMessageBoxes(), 1) << "a closed notice may show again";
}

// The offscreen platform has no tray, as GNOME without its extension.
TEST_F(TrayHostTest, MissingTrayIsToldInOneBoxWithTheRemedy) {
  ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
  Host->SetNoTrayNoticeDelay(0);
  ::testing::internal::CaptureStderr();
  Host->Start();
  for (int round = 0; round < 250 && OpenMessageBoxes() == 0; ++round) Spin();
  for (int round = 0; round < 10; ++round) Spin();
  // Qt's own warnings may come with it; the program's line is one.
  std::istringstream errors(::testing::internal::GetCapturedStderr());
  std::vector<std::string> ownLines;
  for (std::string line; std::getline(errors, line);)
    if (line.rfind("vantorel:", 0) == 0) ownLines.push_back(line);
  EXPECT_EQ(ownLines,
            std::vector<std::string>{
                "vantorel: no system tray found; the gauge will appear when one starts."});
  ASSERT_EQ(OpenMessageBoxes(), 1);
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(widget)) {
      EXPECT_EQ(box->icon(), QMessageBox::Information);
      EXPECT_TRUE(box->text().startsWith("No notification area (system tray) was found"))
          << box->text().toStdString();
      EXPECT_TRUE(
          box->text().contains("On GNOME, install and switch on the AppIndicator extension"));
      EXPECT_TRUE(box->text().contains("gnome-shell-extension-appindicator"));
    }
  EXPECT_TRUE(Host->Enabled()) << "the gauge runs, waiting for a tray";
}

TEST_F(TrayHostTest, TrayImagesAreTheGaugePicturesAtBothDensities) {
  ASSERT_EQ(Host->TrayIcons().size(), static_cast<size_t>(TrayImageCount));
  for (int index : {0, 8, 16, 17}) {
    SCOPED_TRACE(index);
    const QIcon& icon = Host->TrayIcons()[static_cast<size_t>(index)];
    const QImage normal =
        icon.pixmap(QSize(16, 16), 1.0).toImage().convertToFormat(QImage::Format_RGBA8888);
    const QImage dense =
        icon.pixmap(QSize(16, 16), 2.0).toImage().convertToFormat(QImage::Format_RGBA8888);
    ASSERT_EQ(normal.size(), QSize(16, 16));
    ASSERT_EQ(dense.size(), QSize(32, 32));
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const TPixel& want =
            TrayImages()[static_cast<size_t>(index)][static_cast<size_t>(y * 16 + x)];
        const QColor got = normal.pixelColor(x, y);
        ASSERT_EQ(got.alpha(), want.A) << x << "," << y;
        if (want.A) {
          ASSERT_EQ(got, QColor(want.R, want.G, want.B)) << x << "," << y;
        }
        ASSERT_EQ(dense.pixelColor(2 * x + 1, 2 * y + 1), got);  // each pixel a 2 x 2 block
      }
  }
}

// Whatever size is asked for, the picture is the one the Windows program's
// icons are made from: both grow the gauge by the same rule.
TEST_F(TrayHostTest, TrayImagesAtEverySizeAreTheSharedScalersPictures) {
  for (int side : {8, 15, 16, 20, 22, 24, 31, 32, 40, 48, 64}) {
    for (int index : {0, 9, 17}) {
      SCOPED_TRACE("size " + std::to_string(side) + ", image " + std::to_string(index));
      const TSizedTrayImage expected =
          ScaleTrayImage(TrayImages()[static_cast<size_t>(index)], side);
      const QImage shown = Host->TrayIcons()[static_cast<size_t>(index)]
                               .pixmap(QSize(side, side), 1.0)
                               .toImage()
                               .convertToFormat(QImage::Format_RGBA8888);
      ASSERT_EQ(shown.size(), QSize(expected.Size, expected.Size));
      int wrong = 0;
      for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
          const TPixel& want = expected.Pixels[static_cast<size_t>(y * side + x)];
          const QColor got = shown.pixelColor(x, y);
          wrong += got.alpha() != want.A ||
                   (want.A != 0 && got != QColor(want.R, want.G, want.B, want.A));
        }
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST_F(TrayHostTest, MenuShowsTheWindowLogicsItems) {
  Host->Start();
  QStringList captions;
  for (QAction* action : Host->Menu()->actions())
    captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
  EXPECT_EQ(captions, (QStringList{"Pause monitoring", "Busy sound alert", "Save log file",
                                   "Start at login", "-", "Exit", "About..."}));
  EXPECT_TRUE(Host->Menu()->actions()[1]->isChecked());  // the first start's default
  EXPECT_EQ(Host->Menu()->defaultAction(), nullptr);

  Host->Menu()->actions()[0]->trigger();  // Pause
  QAction* first = Host->Menu()->actions()[0];
  EXPECT_EQ(first->text(), QStringLiteral("Continue monitoring"));
  EXPECT_EQ(Host->Menu()->defaultAction(), first);
  EXPECT_TRUE(first->font().bold());
  EXPECT_EQ(Host->ImageIndex(), 17);
  EXPECT_FALSE(Host->Enabled());
}

TEST_F(TrayHostTest, MenuPicturesAreSetAgainOnlyWhenTheyChange) {
  Host->Start();
  auto keys = [this] {
    std::vector<qint64> result;
    for (QAction* action : Host->Menu()->actions()) result.push_back(action->icon().cacheKey());
    return result;
  };
  const std::vector<qint64> before = keys();
  // Every posted message and click syncs the menu.
  Host->PostFormMessage(TWindowMessage::BusyBeep);
  QApplication::processEvents();
  EXPECT_EQ(keys(), before);

  QAction* pause = Host->Menu()->actions()[0];
  pause->trigger();
  const std::vector<qint64> paused = keys();
  EXPECT_EQ(pause->icon().cacheKey(), MenuImage(PlayMenuImage).cacheKey());
  for (size_t i = 1; i < before.size(); ++i) EXPECT_EQ(paused[i], before[i]) << i;
  pause->trigger();  // continue
  EXPECT_EQ(pause->icon().cacheKey(), MenuImage(PauseMenuImage).cacheKey());
}

TEST_F(TrayHostTest, AboutFromTheMenuUsesTheServicesHandedIn) {
  Host->Start();
  QString title;
  bool shown = false;
  // The About window is modal: look at it and close it from inside its loop.
  QTimer::singleShot(0, [&] {
    QWidget* about = QApplication::activeModalWidget();
    if (!about) return;
    shown = about->isVisible();
    title = about->windowTitle();
    about->close();
  });
  Host->Menu()->actions().back()->trigger();
  EXPECT_TRUE(shown);
  EXPECT_EQ(title, QStringLiteral("About..."));
  EXPECT_EQ(BlurRequests, 1);
  EXPECT_EQ(OpenMessageBoxes(), 0);
}

// As on Windows: About while the About window is open brings that one
// forward instead of opening a second one.
TEST_F(TrayHostTest, SecondAboutKeepsOneWindow) {
  Host->Start();
  int windows = -1;
  QTimer::singleShot(0, [&] {
    QWidget* about = QApplication::activeModalWidget();
    if (!about) return;
    Host->Menu()->actions().back()->trigger();  // returns at once
    windows = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->isVisible() && widget->windowTitle() == QStringLiteral("About...")) ++windows;
    about->close();
  });
  Host->Menu()->actions().back()->trigger();
  EXPECT_EQ(windows, 1);
  // Once it is closed, About opens a new one again.
  bool shown = false;
  QTimer::singleShot(0, [&] {
    if (QWidget* about = QApplication::activeModalWidget()) {
      shown = about->isVisible();
      about->close();
    }
  });
  Host->Menu()->actions().back()->trigger();
  EXPECT_TRUE(shown);
}

struct TMissingCase {
  const char* Name;
  std::function<void(TTrayHostServices&)> Remove;
  const char* Named;  // part of the message
};

class MissingServiceTest : public ::testing::TestWithParam<TMissingCase> {};

// A missing service is named when the host is made, not when a click first
// reaches it (the About window would crash on a null system information).
TEST_P(MissingServiceTest, IsNamedWhenTheHostIsMade) {
  TJournal journal;
  TScriptedSampler sampler;
  TFakeTone tone;
  TMemoryRegistry registry{journal};
  TFakeAutostart autostart;
  TStdioLogFiles logFiles;
  TFakeSystemInfo system;
  TTrayHostServices services = FakeServices(sampler, tone, registry, autostart, logFiles, system);
  GetParam().Remove(services);
  try {
    TTrayHost host(std::move(services));
    FAIL() << "made without " << GetParam().Name;
  } catch (const std::invalid_argument& error) {
    EXPECT_NE(std::string(error.what()).find(GetParam().Named), std::string::npos) << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Each, MissingServiceTest,
    ::testing::Values(
        TMissingCase{"SystemInfo", [](TTrayHostServices& s) { s.SystemInfo = nullptr; },
                     "system information"},
        TMissingCase{"OpenInBrowser", [](TTrayHostServices& s) { s.OpenInBrowser = nullptr; },
                     "browser"},
        TMissingCase{"EnableBlurBehind", [](TTrayHostServices& s) { s.EnableBlurBehind = nullptr; },
                     "blur"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Event texts of a log file, without header, date and time.
std::vector<std::string> LogEvents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> events;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (number <= 3) continue;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto gap = line.find("  ");
    events.push_back(gap == std::string::npos ? line : line.substr(gap + 2));
  }
  return events;
}

class SessionTest : public TrayHostTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Folder.isValid());
    auto& values = Registry.Values(DecodeText(SettingsKeyBase) + DecodeText(SettingsKeyName));
    values["BusyAlert"] = DWordValue(0);
    values["SaveLog"] = DWordValue(1);
    values["LogFile"] = TextValue(Log);
    Host->Start();
  }
  // Runs the event loop a little; returns what ended it: 7 unless the
  // program was told to quit.
  int RunLoopAfter(const std::function<void()>& action) {
    QEventLoop loop;
    QTimer::singleShot(0, &loop, action);
    QTimer::singleShot(100, &loop, [&] { loop.exit(7); });
    return loop.exec();
  }
  QTemporaryDir Folder;
  std::string Log = (Folder.path() + QStringLiteral("/events.log")).toStdString();
};

// Parameter: the gauge was running (not paused by the user) before the save.
TEST_P(SessionTest, SaveRunsTheCloseQueryOnlyThenTheGaugeGoesOnAsBefore) {
  const bool running = GetParam();
  if (!running) Host->Form().MenuItemClick(Host->Form().PausemonitoringBt);
  Host->SetSessionResumeDelay(0);
  std::vector<QSessionManager::RestartHint> hints;
  bool stoppedDuringSave = false;
  const int ended = RunLoopAfter([&] {
    Host->CommitSessionData([&](QSessionManager::RestartHint hint) { hints.push_back(hint); });
    stoppedDuringSave = !Host->Enabled();
  });
  EXPECT_EQ(ended, 7) << "the save ended the program";
  EXPECT_EQ(hints, std::vector<QSessionManager::RestartHint>{QSessionManager::RestartNever});
  EXPECT_TRUE(stoppedDuringSave);
  EXPECT_EQ(LogEvents(Log), (std::vector<std::string>{"Open by user", "Closed"}));
  // The session went on: the gauge is back unless the user had paused it.
  EXPECT_EQ(Host->Enabled(), running);
  EXPECT_EQ(Host->Menu()->actions()[0]->text(),
            running ? QStringLiteral("Pause monitoring") : QStringLiteral("Continue monitoring"));
  // The session's quit later finds the close query done.
  Host->FinalCloseQuery();
  EXPECT_EQ(LogEvents(Log), (std::vector<std::string>{"Open by user", "Closed"}));
}

INSTANTIATE_TEST_SUITE_P(Gauge, SessionTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Running" : "Paused"; });

TEST_F(SessionTest, QuitWithoutASaveStillLogsTheClose) {
  Host->FinalCloseQuery();
  EXPECT_FALSE(Host->Enabled());
  EXPECT_EQ(LogEvents(Log), (std::vector<std::string>{"Open by user", "Closed"}));
}

}  // namespace
}  // namespace vantorel::testing
