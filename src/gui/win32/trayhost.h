#pragma once
// The Win32 side of the main window: a hidden top-level window that owns the
// tray icon, the pop-up menu, the timer, the posted messages, the message
// boxes and the key filter. It renders what TMainForm owns and forwards every
// event to it through one guard that shows errors.

#include <windows.h>
// clang-format off
#include <shellapi.h>
// clang-format on

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "about/aboutform.h"
#include "app/mainform.h"
#include "gui/hostcommon.h"
#include "gui/hostservices.h"

namespace vantorel {

class TWin32AboutWindow;
class TSkinnedMenu;

// What the Win32 renderer takes from the wiring; as the Qt renderer's.
using TWin32HostServices = THostServices;

// The class name of the hidden main window, for tests that look for it.
inline constexpr const wchar_t* MainWindowClass = L"VantorelMainWindow";
// The tray icon's notifications reach the window as this message.
inline constexpr UINT TrayCallbackMessage = WM_APP + 1;

// How the host reaches the notification area: Shell_NotifyIconW, unless a
// test puts itself in between. true when the shell took the call.
using TNotifyIcon = std::function<bool(DWORD what, NOTIFYICONDATAW& data)>;

class TWin32Host : public IMainWindowHost, public ITrayIcon, public ITimer {
 public:
  TWin32Host(TWin32HostServices services, HINSTANCE instance, TNotifyIcon notify = {});
  ~TWin32Host() override;
  TWin32Host(const TWin32Host&) = delete;
  TWin32Host& operator=(const TWin32Host&) = delete;

  // Runs the window logic's start-up sequence.
  void Start();
  // The message loop; returns the program's exit status.
  int Run();
  HWND Window() const { return Handle; }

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
  bool Enabled() const override { return TimerRunning; }
  void SetEnabled(bool enabled) override;

  // Runs a handler; an exception shows the error box and the program goes on.
  void Guard(const std::function<void()>& handler);
  // The error box: stop icon, application title, one box per message at a time.
  void ShowError(const std::wstring& message);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool FilterKey(const MSG& message);
  // `event` as the icon's version tells it; `anchor` the icon's place
  // (version 4), where a menu opened from the keyboard belongs.
  void OnTrayNotification(UINT event, WPARAM anchor);
  // At the icon's place, or at the mouse pointer without one.
  void ShowPopupMenu(const POINT* at = nullptr);
  bool TrayCall(DWORD what);
  // Adds the icon, or finds it there already; otherwise tries again later,
  // less and less often, until the shell takes it.
  void AddTrayIcon();
  // The icon's picture and hint as they are now.
  void UpdateTrayIcon();
  // The tray images at the notification area's icon size for the DPI; a
  // no-op while that size stays.
  void MakeIcons();

  TWin32HostServices S;
  HINSTANCE Instance;
  TNotifyIcon Notify;
  HWND Handle = nullptr;
  UINT TaskbarCreated = 0;
  std::vector<HICON> Icons;
  int IconSize = 0;
  // The pop-up menu while it is open: it draws its own items.
  TSkinnedMenu* OpenMenu = nullptr;
  std::wstring Hint;
  int CurrentImage = 0;
  bool TrayShown = false;  // the window logic wants the icon
  bool TrayAdded = false;  // the shell has it
  bool Version4 = false;   // its notifications come as NOTIFYICON_VERSION_4 tells them
  UINT TrayRetryMs = 0;    // the wait before the next try to add it; 0: none due
  bool TimerRunning = false;
  bool HookInstalled = false;
  bool SkipNextClick = false;
  bool Terminated = false;
  bool SessionQueried = false;     // a session query waits for its end message
  bool ResumeIfCancelled = false;  // the gauge ran when the first of them came
  int ExitStatus = 0;
  TOpenErrorBoxes OpenErrors;
  TOpenErrorBoxes OpenNotices;
  std::unique_ptr<TMainForm> MainForm;
  TWin32AboutWindow* OpenAbout = nullptr;  // while the About window is open
};

}  // namespace vantorel
