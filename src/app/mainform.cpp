#include "app/mainform.h"

#include <exception>
#include <stdexcept>

#include "app/eventlog.h"
#include "app/gauge.h"
#include "app/programdir.h"
#include "app/settings.h"
#include "support/codec.h"
#include "support/fixedtexts.h"
#include "support/texttools.h"

namespace vantorel {
namespace {

constexpr int BusyAlertCountAfterAlert = 500;
constexpr unsigned ToneFrequency = 2300;
constexpr unsigned ToneDuration = 250;
constexpr unsigned TonePause = 50;

std::string Product() {
  return DecodeText(ProductName);
}

}  // namespace

TMainForm::TMainForm(TMainFormServices services, TMainFormView view)
    : S(std::move(services)), V(view) {
  // Every handler reaches these; a missing one would fail far from its cause.
  if (!V.Host || !V.TrayIcon || !V.CpuTimer)
    throw std::invalid_argument("The main window needs its host, tray icon and timer");
  if (S.Autostart) LaunchWinBt.Caption = S.Autostart->Caption();
}

TMainForm::~TMainForm() {
  FormDestroy();
}

void TMainForm::FormCreate() {
  V.Host->SetHintSettings(HintColor, HintHidePause, HintPause);
  SetProgramDir(S.ExecutablePath);

  // A guard that cannot be made is no running copy: saying "already
  // running" would send the user looking for a process that is not there.
  std::string guardFailure;
  try {
    InstanceMutex = S.CreateInstanceGuard(DecodeText(InstanceMutexName));
    if (!InstanceMutex) guardFailure = "The single-instance guard could not be created";
  } catch (const std::exception& error) {
    guardFailure = error.what();
  }
  Closing = false;
  if (!guardFailure.empty() || InstanceMutex->AlreadyExists()) {
    CloseFlag = true;
    if (guardFailure.empty()) {
      V.Host->ShowMessage(Product() + " already running.");
    } else {
      ExitCode = 1;
      V.Host->ShowMessage(Product() + " cannot start. " + guardFailure + ".");
    }
    V.Host->PostFormMessage(TWindowMessage::CloseRequest);
    return;
  }
  CloseFlag = false;
  // Only the copy that holds the guard shows itself in the tray.
  V.TrayIcon->Show();
  V.Host->InstallAppMessageHook();

  // A settings problem is told once, when the start-up is done: the gauge
  // must run with the defaults whatever the file holds.
  const std::string settingsProblem =
      LoadAndCheckSettings(*S.Registry, S.DefaultLogFile(), BusysoundalertBt.Checked,
                           SavelogfileBt.Checked, LogFile, &LogFolderProblem);
  LaunchWinBt.Checked = AutostartCheck(*S.Autostart, Product());

  V.TrayIcon->SetHint(Product() + " (active)");
  BusyCount = 0;
  CpuList = std::make_unique<std::vector<int32_t>>();
  // One spare slot: the push inserts before it trims, and must not allocate.
  CpuList->reserve(11);
  V.CpuTimer->SetEnabled(true);

  if (SavelogfileBt.Checked) {
    const bool autorun = !S.Arguments.empty() && AsciiLower(S.Arguments[0]) == "/autorun";
    try {
      WriteLog(autorun ? "Open" : "Open by user");
    } catch (const std::exception& error) {
      if (settingsProblem.empty()) throw;
      // Both go into the one error box.
      throw std::runtime_error(settingsProblem + ".\n" + error.what());
    }
  }
  // Raised last, so the error box (the host's guard) comes with everything running.
  if (!settingsProblem.empty()) throw ERegistryException(settingsProblem);
}

void TMainForm::ReplaceUnusableLogFile() {
  LogFile = S.DefaultLogFile();
  LogFolderProblem = EnsureLogFolder(LogFile);
}

void TMainForm::FormCloseQuery(bool& canClose) {
  PrepareClose();
  canClose = true;
}

void TMainForm::FormDestroy() {
  if (Destroyed) return;
  Destroyed = true;
  CpuList.reset();
  InstanceMutex.reset();
}

void TMainForm::PrepareClose() {
  if (Closing) return;
  Closing = true;
  V.CpuTimer->SetEnabled(false);
  if (!SavelogfileBt.Checked) return;
  WriteLog(CloseFlag ? "Closed by user" : "Closed");
}

bool TMainForm::CloseQuery() {
  bool canClose = true;
  try {
    FormCloseQuery(canClose);
  } catch (const std::exception& error) {
    // The timer is already off: keeping the program would leave a dead gauge
    // in the tray until a second request, so the close goes on.
    if (CloseFlag)
      V.Host->ShowErrorBox(error.what());
    else
      V.Host->PrintError(error.what());
  }
  return canClose;
}

void TMainForm::Close() {
  const bool canClose = CloseQuery();
  if (canClose) V.Host->Terminate(ExitCode);
}

void TMainForm::Dispatch(TWindowMessage message) {
  if (message == TWindowMessage::CloseRequest)
    WMCloseRequest();
  else if (message == TWindowMessage::BusyBeep)
    WMBusyBeep();
  else if (message == TWindowMessage::SoundProblem)
    WMSoundProblem();
}

void TMainForm::WMCloseRequest() {
  Close();
}

void TMainForm::WMBusyBeep() {
  // The tone service plays on its own thread and drops an alert that comes
  // while the last one still sounds.
  if (S.Tone->Play({{ToneFrequency, ToneDuration},
                    {0, TonePause},
                    {ToneFrequency, ToneDuration},
                    {0, TonePause},
                    {ToneFrequency, ToneDuration}}) &&
      SoundProblem.empty())
    ToneFailureAwaited = true;
}

void TMainForm::WMSoundProblem() {
  V.Host->ShowNotice("The busy alert cannot be heard: " + SoundProblem +
                     ". The gauge goes on without the tones; they sound again once a sound "
                     "device works.");
}

bool TMainForm::AppMessage(TWindowMessage message, uint64_t wParam) {
  return message == TWindowMessage::SysKeyDown && wParam == static_cast<uint64_t>(TVirtualKey::F4);
}

void TMainForm::CpuTimerTimer() {
  if (!CpuList) return;
  S.Sampler->SampleProcessors();
  const int32_t count = S.Sampler->ProcessorCount();
  int level = 0;
  // The last instance is the total over all processors.
  for (int32_t i = 0; i + 1 < count; ++i) {
    const int v = LoadLevel(S.Sampler->ProcessorLoad(i));
    if (v > level) level = v;
  }
  const int shown = PushLevel(*CpuList, level);
  if (shown != V.TrayIcon->ImageIndex()) V.TrayIcon->SetImageIndex(shown);
  // The tones play on their own thread; a device that failed is told here,
  // once in the run, and never from inside the tick.
  if (ToneFailureAwaited) {
    std::string why = S.Tone->TakeFailure();
    if (!why.empty()) {
      ToneFailureAwaited = false;
      SoundProblem = std::move(why);
      V.Host->PostFormMessage(TWindowMessage::SoundProblem);
    }
  }

  if (!BusysoundalertBt.Checked) return;
  const TBusyStep step = StepBusyCount(BusyCount, shown);
  if (step.Alert) {
    BusyCount = BusyAlertCountAfterAlert;
    V.Host->PostFormMessage(TWindowMessage::BusyBeep);
    if (SavelogfileBt.Checked) WriteLog("Busy alert!");
  }
  BusyCount = step.Count;
}

void TMainForm::SaveSettings() {
  vantorel::SaveSettings(*S.Registry, BusysoundalertBt.Checked, SavelogfileBt.Checked, LogFile);
}

void TMainForm::WriteLog(const std::string& eventText) {
  if (LogFile.empty()) return;
  if (S.LogFiles == nullptr) throw std::logic_error("No log file service");
  try {
    vantorel::WriteLog(*S.LogFiles, LogFile, eventText, S.Now());
  } catch (const EInOutError& error) {
    // The writer sees only that the folder is missing; why it is missing
    // was learnt when it was to be made.
    if (LogFolderProblem.empty() || LogPathUsable(LogFile)) throw;
    throw EInOutError(error.ErrorCode(),
                      "Cannot create the log file '" + LogFile + "': " + LogFolderProblem);
  }
}

std::array<TMenuItem*, 7> TMainForm::PopupMenu() {
  return {
      &PausemonitoringBt, &BusysoundalertBt, &SavelogfileBt, &LaunchWinBt, &N1, &ExitBt, &AboutBt};
}

void TMainForm::MenuItemClick(TMenuItem& item) {
  if (item.AutoCheck) item.Checked = !item.Checked;
  if (&item == &PausemonitoringBt)
    PausemonitoringBtClick();
  else if (&item == &BusysoundalertBt)
    BusysoundalertBtClick();
  else if (&item == &SavelogfileBt)
    SavelogfileBtClick();
  else if (&item == &LaunchWinBt)
    LaunchWinBtClick();
  else if (&item == &ExitBt)
    ExitBtClick();
  else if (&item == &AboutBt)
    AboutBtClick();
}

void TMainForm::PausemonitoringBtClick() {
  V.CpuTimer->SetEnabled(!V.CpuTimer->Enabled());
  if (V.CpuTimer->Enabled()) {
    PausemonitoringBt.Caption = "Pause monitoring";
    PausemonitoringBt.ImageIndex = PauseMenuImage;
    PausemonitoringBt.Default = false;
    V.TrayIcon->SetHint(Product() + " (active)");
  } else {
    PausemonitoringBt.Caption = "Continue monitoring";
    PausemonitoringBt.Default = true;
    PausemonitoringBt.ImageIndex = PlayMenuImage;
    V.TrayIcon->SetHint(Product() + " (paused)\r\nClick to reactivate...");
    V.TrayIcon->SetImageIndex(PausedImageIndex);
  }
  BusyCount = 0;
}

void TMainForm::BusysoundalertBtClick() {
  BusyCount = 0;
  SaveSettings();
}

void TMainForm::SavelogfileBtClick() {
  if (SavelogfileBt.Checked && !LogPathUsable(LogFile)) ReplaceUnusableLogFile();
  SaveSettings();
}

void TMainForm::LaunchWinBtClick() {
  try {
    AutostartUpdate(*S.Autostart, Product(), LaunchWinBt.Checked, S.ExecutablePath);
  } catch (const ERegistryException&) {
    // An entry that could not be removed still starts the program at login,
    // and the item says so. (One that could not be written keeps the mark
    // the user gave it, with the error box saying why.)
    if (!LaunchWinBt.Checked) LaunchWinBt.Checked = AutostartCheck(*S.Autostart, Product());
    throw;
  }
}

void TMainForm::ExitBtClick() {
  CloseFlag = true;
  V.Host->PostFormMessage(TWindowMessage::CloseRequest);
}

void TMainForm::AboutBtClick() {
  V.Host->ShowAbout();
}

void TMainForm::TrayIconClick() {
  if (V.CpuTimer->Enabled()) return;
  MenuItemClick(PausemonitoringBt);
}

}  // namespace vantorel
