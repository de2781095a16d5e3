#pragma once
// The main window's logic: start-up, the gauge tick, the busy tones, the menu
// commands and the close. It owns the state that the tray and its menu show;
// the toolkit side (gui/) renders that state and forwards every event here.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/autostart.h"
#include "platform/instanceguard.h"
#include "platform/logfile.h"
#include "platform/registry.h"
#include "platform/tone.h"

namespace vantorel {

// Private window messages and the keys of the Alt+F4 filter.
constexpr unsigned WM_USER = 0x0400;
constexpr unsigned WM_CLOSEREQUEST = WM_USER + 1;  // 1025
constexpr unsigned WM_BUSYBEEP = WM_USER + 2;      // 1026
constexpr unsigned WM_SYSKEYDOWN = 260;
constexpr unsigned VK_F4 = 115;

constexpr int PausedImageIndex = 17;
constexpr unsigned HintColor = 16051937;
constexpr int HintHidePause = 10000;
constexpr int HintPause = 100;

struct TMenuItem {
  std::string Name;
  std::string Caption;
  int ImageIndex = -1;
  bool AutoCheck = false;
  bool Checked = false;
  bool Default = false;
};

class ITrayIcon {
 public:
  virtual ~ITrayIcon() = default;
  // Puts the icon into the notification area; until then it is not there.
  virtual void Show() = 0;
  virtual int ImageIndex() const = 0;
  // Shows that image of the tray images at once.
  virtual void SetImageIndex(int index) = 0;
  // CR LF starts a second line.
  virtual void SetHint(const std::string& hint) = 0;
};

class ITimer {
 public:
  virtual ~ITimer() = default;
  virtual bool Enabled() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
};

class ILoadSampler {
 public:
  virtual ~ILoadSampler() = default;
  virtual void SampleProcessors() = 0;
  virtual int32_t ProcessorCount() = 0;
  virtual double ProcessorLoad(int32_t index) = 0;
};

// What the window needs of the window system.
class IMainWindowHost {
 public:
  virtual ~IMainWindowHost() = default;
  // Queued on the GUI thread; handled after the current handler returns.
  virtual void PostMessage(unsigned message) = 0;
  // Modal box with an OK button, captioned with the application title.
  virtual void ShowMessage(const std::string& text) = 0;
  // The error box (stop icon), modal: returns once it is dismissed.
  virtual void ShowErrorBox(const std::string& text) = 0;
  // One line on the error output, for failures no window is waiting for.
  virtual void PrintError(const std::string& text) = 0;
  virtual void SetHintSettings(unsigned color, int hidePause, int pause) = 0;
  // From now on every key message passes AppMessage first.
  virtual void InstallAppMessageHook() = 0;
  // Modal About window owned by the main window; returns when it closes.
  virtual void ShowAbout() = 0;
  // Ends the message loop (the close was allowed); the program then ends
  // with exitCode.
  virtual void Terminate(int exitCode) = 0;
};

struct TMainFormServices {
  IMainWindowHost* Host = nullptr;
  ITrayIcon* TrayIcon = nullptr;
  ITimer* CpuTimer = nullptr;
  ILoadSampler* Sampler = nullptr;
  ITone* Tone = nullptr;
  IRegistry* Registry = nullptr;
  IAutostart* Autostart = nullptr;
  ILogFileService* LogFiles = nullptr;
  std::function<std::unique_ptr<IInstanceGuard>(const std::string& name)> CreateInstanceGuard;
  std::function<std::chrono::system_clock::time_point()> Now;
  // The default log file path; called when the default is needed.
  std::function<std::string()> DefaultLogFile;
  std::string ExecutablePath;
  std::vector<std::string> Arguments;  // without the program name
};

class TMainForm {
 public:
  explicit TMainForm(TMainFormServices services);
  TMainForm(const TMainForm&) = delete;
  TMainForm& operator=(const TMainForm&) = delete;
  ~TMainForm();  // runs FormDestroy

  // Handlers bound to the window's events.
  void FormCreate();
  void FormCloseQuery(bool& canClose);
  void FormDestroy();
  void CpuTimerTimer();
  void TrayIconClick();
  void PausemonitoringBtClick();
  void BusysoundalertBtClick();
  void SavelogfileBtClick();
  void LaunchWinBtClick();
  void ExitBtClick();
  void AboutBtClick();

  // Message dispatch by number, as posted through the host.
  void Dispatch(unsigned message);
  void WMCloseRequest();
  void WMBusyBeep();
  // Returns Handled: true drops the message.
  bool AppMessage(unsigned message, uint64_t wParam);

  // Close of the main window: runs the close query and, when it allows the
  // close, ends the program. Outside closes (signals) come here.
  void Close();
  // The close query alone, as the end of the session asks it. A closing line
  // that cannot be written is reported once and does not hold the close up.
  bool CloseQuery();
  void PrepareClose();
  void SaveSettings();
  void WriteLog(const std::string& eventText);

  // A click on a menu item: flips an auto-check item, then runs its handler.
  void MenuItemClick(TMenuItem& item);
  std::array<TMenuItem*, 7> PopupMenu();

  // Fields.
  std::unique_ptr<std::vector<int32_t>> CpuList;
  std::string LogFile;
  bool CloseFlag = false;
  bool Closing = false;
  int32_t BusyCount = 0;
  std::unique_ptr<IInstanceGuard> InstanceMutex;
  // The program's exit status: 1 when the instance guard could not be made.
  int ExitCode = 0;

  TMenuItem PausemonitoringBt{"PausemonitoringBt", "Pause monitoring", 0};
  TMenuItem BusysoundalertBt{"BusysoundalertBt", "Busy sound alert", 2, true};
  TMenuItem SavelogfileBt{"SavelogfileBt", "Save log file", 3, true};
  TMenuItem LaunchWinBt{"LaunchWinBt", "Start at login", 4, true};
  TMenuItem N1{"N1", "-"};
  TMenuItem ExitBt{"ExitBt", "Exit", 5};
  TMenuItem AboutBt{"AboutBt", "About...", 6};

 private:
  void ReplaceUnusableLogFile();
  TMainFormServices S;
  bool Destroyed = false;
};

}  // namespace vantorel
