#pragma once
// The Qt side of the main window: tray icon, pop-up menu, timer, posted
// messages, message boxes and the key filter. It renders what TMainForm owns
// and forwards every event to it through one guard that shows errors.

#include <QBasicTimer>
#include <QIcon>
#include <QObject>
#include <QSessionManager>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "about/aboutform.h"
#include "app/mainform.h"
#include "gui/hostcommon.h"
#include "gui/hostservices.h"

class QAction;
class QMenu;
class QSocketNotifier;
class QSystemTrayIcon;
class QWindow;

namespace vantorel {

// The sizes of the tray picture that a StatusNotifierItem host is offered.
inline constexpr int TrayIconSizes[] = {16, 22, 24, 32, 48};

// What the Qt renderer takes from the wiring: the window logic's services,
// handed on to it as they are, and what the About window needs. All must be
// given: the constructor names a missing one.
using TTrayHostServices = THostServices;

class TTrayHost : public QObject, public IMainWindowHost, public ITrayIcon, public ITimer {
  Q_OBJECT
 public:
  explicit TTrayHost(TTrayHostServices services);
  ~TTrayHost() override;

  // Creates the window logic and runs its start-up sequence.
  void Start();
  // A close from outside the program (signal).
  void CloseFromOutside();
  // The session manager saves the session, maybe to end it: only the close
  // query runs; the session's own quit ends the program. setRestartHint
  // stands for the session manager's call of that name.
  void CommitSessionData(const std::function<void(QSessionManager::RestartHint)>& setRestartHint);
  // The close query for a quit that did not come through our close (the
  // session manager's); nothing happens when it has run already.
  void FinalCloseQuery();
  // When the program is still there this long after a session save, the
  // session went on and the gauge resumes.
  void SetSessionResumeDelay(int milliseconds) { SessionResume.setInterval(milliseconds); }
  // How long after the icon is put up a missing tray is told.
  void SetNoTrayNoticeDelay(int milliseconds) { NoTrayCheck.setInterval(milliseconds); }
  TMainForm& Form() { return *MainForm; }

  // IMainWindowHost
  void PostFormMessage(TWindowMessage message) override;
  void ShowMessage(const std::string& text) override;
  void ShowNotice(const std::string& text) override;
  void ShowErrorBox(const std::string& text) override;
  void PrintError(const std::string& text) override;
  void SetHintSettings(unsigned color, int hidePause, int pause) override;
  void InstallAppMessageHook() override;
  void ShowAbout() override;
  void Terminate(int exitCode) override;
  // ITrayIcon
  void Show() override;
  int ImageIndex() const override { return CurrentImage; }
  void SetImageIndex(int index) override;
  void SetHint(const std::string& hint) override;
  // ITimer
  bool Enabled() const override { return CpuTimer.isActive(); }
  void SetEnabled(bool enabled) override;

  // Runs a handler; an exception shows the error box and the program goes on.
  // A template, so the tick pays nothing for it while nothing is thrown.
  template <class THandler>
  void Guard(THandler&& handler) {
    try {
      handler();
    } catch (...) {
      ShowCurrentError();
    }
  }
  // The error box: stop icon, application title, one box per message at a time.
  void ShowError(const QString& message);

  // For tests: the icon of each tray image (pixel-exact at 16 x 16 where the
  // icon paints itself, TrayIconSizes for a StatusNotifierItem host) and the menu.
  const std::vector<QIcon>& TrayIcons() const { return Icons; }
  QMenu* Menu() const { return PopupMenu.get(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  // The error box for the exception being handled.
  void ShowCurrentError();
  void WatchKeys(QWindow* window);
  void BuildMenu();
  void SyncMenu();
  void OnMenuAction(TMenuItem* item);
  void NoticeMissingTray();
  void NameTrayIcon();

  TTrayHostServices S;
  std::unique_ptr<QWidget> MainWindow;  // never shown; owns the dialogs
  std::unique_ptr<QMenu> PopupMenu;
  std::unique_ptr<QSystemTrayIcon> Tray;
  std::map<TMenuItem*, QAction*> Actions;
  std::vector<QIcon> Icons;
  // Its event comes straight to the tick: no signal, no slot object.
  QBasicTimer CpuTimer;
  QTimer SessionResume;
  QTimer NoTrayCheck;
  QTimer TrayNaming;
  int TrayNamingMisses = 0;
  int CurrentImage = 0;
  bool HookInstalled = false;
  TOpenErrorBoxes OpenErrors;
  TOpenErrorBoxes OpenNotices;
  QWidget* OpenAbout = nullptr;  // while its modal loop runs
  std::unique_ptr<TMainForm> MainForm;
};

}  // namespace vantorel
