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

#include "app/view.h"
#include "platform/autostart.h"
#include "platform/base/logfile.h"
#include "platform/instanceguard.h"
#include "platform/registry.h"
#include "platform/tone.h"

namespace vantorel {

constexpr int PausedImageIndex = 17;
constexpr unsigned HintColor = 16051937;
constexpr int HintHidePause = 10000;
constexpr int HintPause = 100;

struct TMenuItem {
  std::string Name;
  std::string Caption;
  int ImageIndex = NoMenuImage;
  bool AutoCheck = false;
  bool Checked = false;
  bool Default = false;
};

// What the window logic takes from the program's wiring; the same for every
// renderer.
struct TMainFormServices {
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
  TMainForm(TMainFormServices services, TMainFormView view);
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
  void Dispatch(TWindowMessage message);
  void WMCloseRequest();
  void WMBusyBeep();
  void WMSoundProblem();
  // Returns Handled: true drops the message.
  bool AppMessage(TWindowMessage message, uint64_t wParam);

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

  TMenuItem PausemonitoringBt{"PausemonitoringBt", "Pause monitoring", PauseMenuImage};
  TMenuItem BusysoundalertBt{"BusysoundalertBt", "Busy sound alert", WarningMenuImage, true};
  TMenuItem SavelogfileBt{"SavelogfileBt", "Save log file", SaveMenuImage, true};
  // Captioned by the autostart service, in its system's own words.
  TMenuItem LaunchWinBt{"LaunchWinBt", "", StartAtLoginMenuImage, true};
  TMenuItem N1{"N1", "-"};
  TMenuItem ExitBt{"ExitBt", "Exit", ExitMenuImage};
  TMenuItem AboutBt{"AboutBt", "About...", AboutMenuImage};

 private:
  void ReplaceUnusableLogFile();
  TMainFormServices S;
  TMainFormView V;
  bool Destroyed = false;
  // An alert went to the tone service, which may yet say it was not heard.
  bool ToneFailureAwaited = false;
  // Why the log file's folder could not be made, while that is so.
  std::string LogFolderProblem;
  std::string SoundProblem;
};

}  // namespace vantorel
