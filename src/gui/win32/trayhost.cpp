#include "gui/win32/trayhost.h"

#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/trayimages.h"
#include "gui/hostcommon.h"
#include "gui/win32/aboutwindow.h"
#include "gui/win32/dpi.h"
#include "gui/win32/menuskin.h"
#include "gui/win32/trayicon.h"
#include "gui/win32/widetext.h"

namespace vantorel {
namespace {

constexpr UINT_PTR CpuTimerId = 1;
constexpr UINT TimerInterval = 100;
constexpr UINT_PTR TrayRetryTimerId = 2;
// At logon the notification area may exist but not answer for a while, and
// no TaskbarCreated follows once it does.
constexpr UINT FirstTrayRetryMs = 500;
constexpr UINT LastTrayRetryMs = 8000;
constexpr UINT TrayIconId = 1;
constexpr const wchar_t* AppTitle = L"Vantorel";

}  // namespace

TWin32Host::TWin32Host(TWin32HostServices services, HINSTANCE instance, TNotifyIcon notify)
    : S(std::move(services)), Instance(instance), Notify(std::move(notify)) {
  CheckHostServices(S);
  if (!Notify)
    Notify = [](DWORD what, NOTIFYICONDATAW& data) {
      return Shell_NotifyIconW(what, &data) != FALSE;
    };

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = &TWin32Host::WindowProc;
  windowClass.hInstance = Instance;
  windowClass.lpszClassName = MainWindowClass;
  if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    throw std::runtime_error("Can't register the main window class");
  // Never shown, and a tool window, so it has no taskbar button even if it
  // were; it is a real top-level window so that closes and the session's
  // end reach it.
  Handle = CreateWindowExW(WS_EX_TOOLWINDOW, MainWindowClass, AppTitle, WS_POPUP, 0, 0, 0, 0,
                           nullptr, nullptr, Instance, this);
  if (!Handle) throw std::runtime_error("Can't create the main window");
  // Sent to every top-level window when the shell (re)starts.
  TaskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
  Hint = AppTitle;
  MakeIcons();

  TMainFormView view;
  view.Host = this;
  view.TrayIcon = this;
  view.CpuTimer = this;
  MainForm = std::make_unique<TMainForm>(std::move(S.Form), view);
}

TWin32Host::~TWin32Host() {
  SetEnabled(false);
  // The window logic goes first: it releases the instance guard.
  MainForm.reset();
  if (TrayAdded) TrayCall(NIM_DELETE);
  if (Handle) {
    KillTimer(Handle, TrayRetryTimerId);
    SetWindowLongPtrW(Handle, GWLP_USERDATA, 0);
    DestroyWindow(Handle);
  }
  for (HICON icon : Icons) DestroyIcon(icon);
}

void TWin32Host::MakeIcons() {
  // The hidden window's own DPI follows whatever monitor its place is on,
  // and it may be told of no change: the notification area's is the one.
  const int size = SmallIconSize(TaskbarDpi());
  if (size == IconSize && !Icons.empty()) return;
  std::vector<HICON> icons;
  try {
    for (const TTrayImage& image : TrayImages()) icons.push_back(CreateTrayIcon(image, size));
  } catch (...) {
    for (HICON icon : icons) DestroyIcon(icon);
    throw;
  }
  Icons.swap(icons);
  IconSize = size;
  // The notification area still shows an old icon until it has the new one.
  UpdateTrayIcon();
  for (HICON icon : icons) DestroyIcon(icon);
}

void TWin32Host::Start() {
  // The icon appears once the window logic knows this copy is the one.
  Guard([this] { MainForm->FormCreate(); });
}

int TWin32Host::Run() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (FilterKey(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return Terminated ? ExitStatus : static_cast<int>(message.wParam);
}

bool TWin32Host::FilterKey(const MSG& message) {
  if (!HookInstalled || !MainForm) return false;
  if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST) return false;
  bool handled = false;
  Guard([&] {
    handled = MainForm->AppMessage(static_cast<TWindowMessage>(message.message),
                                   static_cast<uint64_t>(message.wParam));
  });
  return handled;
}

LRESULT CALLBACK TWin32Host::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* host = reinterpret_cast<TWin32Host*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!host || !host->Handle || !host->MainForm)
    return DefWindowProcW(window, message, wParam, lParam);
  return host->HandleMessage(message, wParam, lParam);
}

LRESULT TWin32Host::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam == CpuTimerId && TimerRunning) Guard([this] { MainForm->CpuTimerTimer(); });
      if (wParam == TrayRetryTimerId) {
        KillTimer(Handle, TrayRetryTimerId);
        AddTrayIcon();
      }
      return 0;
    case static_cast<UINT>(TWindowMessage::CloseRequest):
    case static_cast<UINT>(TWindowMessage::BusyBeep):
    case static_cast<UINT>(TWindowMessage::SoundProblem):
      Guard([this, message] { MainForm->Dispatch(static_cast<TWindowMessage>(message)); });
      return 0;
    case WM_CLOSE:
      // The close query decides; an allowed close ends the loop through
      // Terminate, never by destroying the window here.
      Guard([this] { MainForm->Close(); });
      return 0;
    case WM_QUERYENDSESSION: {
      // Several queries may come before the answer; the first one saw the
      // gauge as the user left it.
      if (!SessionQueried) ResumeIfCancelled = TimerRunning;
      SessionQueried = true;
      bool canClose = true;
      Guard([&] { canClose = MainForm->CloseQuery(); });
      return canClose ? TRUE : FALSE;
    }
    case WM_ENDSESSION:
      SessionQueried = false;
      if (wParam && (lParam & ENDSESSION_CLOSEAPP)) {
        // The Restart Manager (an installer replacing the program) ends this
        // program alone; the session goes on, and so does the process until
        // it ends by itself. It ends as Exit ends it: through the loop, the
        // window logic destroyed after the loop.
        Guard([this] { MainForm->Close(); });
        if (!Terminated) Terminate(0);
      } else if (wParam) {
        // The session ends and takes the process with it once this returns:
        // the window logic finishes now, but its object stays, since one of
        // its handlers may be under this one (a call to the shell lets sent
        // messages in, at start-up too). Should the process live on all the
        // same, the loop ends as well.
        SetEnabled(false);
        Guard([this] { MainForm->FormDestroy(); });
        KillTimer(Handle, TrayRetryTimerId);
        if (TrayAdded) TrayCall(NIM_DELETE);
        TrayShown = TrayAdded = false;
        if (!Terminated) Terminate(0);
      } else if (ResumeIfCancelled && !TimerRunning && !Terminated) {
        // The session goes on: a gauge that ran before the query resumes as
        // a click on the icon would resume it; a paused one stays paused.
        Guard([this] { MainForm->TrayIconClick(); });
      }
      return 0;
    case TrayCallbackMessage:
      OnTrayNotification(Version4 ? LOWORD(lParam) : static_cast<UINT>(lParam), wParam);
      return 0;
    case WM_DPICHANGED:
    case WM_DISPLAYCHANGE:
    case WM_SETTINGCHANGE:
      // The taskbar's icons grow with its monitor's scale, which a change
      // of the scale or of the taskbar's monitor announces this way.
      Guard([this] { MakeIcons(); });
      return 0;
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
    case WM_MENUCHAR: {
      LRESULT result = 0;
      if (OpenMenu && OpenMenu->HandleMessage(message, wParam, lParam, result)) return result;
      break;
    }
    default:
      break;
  }
  if (TaskbarCreated && message == TaskbarCreated) {
    // The shell restarted and forgot every icon; the scale may have changed
    // meanwhile.
    TrayAdded = false;
    Guard([this] { MakeIcons(); });
    KillTimer(Handle, TrayRetryTimerId);
    TrayRetryMs = 0;
    AddTrayIcon();
    return 0;
  }
  return DefWindowProcW(Handle, message, wParam, lParam);
}

void TWin32Host::OnTrayNotification(UINT event, WPARAM anchor) {
  if (Version4) {
    switch (event) {
      case WM_LBUTTONDBLCLK:
        SkipNextClick = true;
        return;
      case NIN_SELECT:
        if (SkipNextClick) {
          SkipNextClick = false;
          return;
        }
        [[fallthrough]];
      case NIN_KEYSELECT:
        Guard([this] { MainForm->TrayIconClick(); });
        return;
      case WM_CONTEXTMENU: {
        // The mouse's right button and the keyboard's menu key alike; from
        // the keyboard the pointer may be anywhere, the icon is not.
        const POINT at{static_cast<short>(LOWORD(anchor)), static_cast<short>(HIWORD(anchor))};
        ShowPopupMenu(&at);
        return;
      }
      default:
        return;
    }
  }
  switch (event) {
    case WM_LBUTTONDBLCLK:
      // The double click's second release would count as a second click.
      SkipNextClick = true;
      break;
    case WM_LBUTTONUP:
      if (SkipNextClick) {
        SkipNextClick = false;
        break;
      }
      Guard([this] { MainForm->TrayIconClick(); });
      break;
    case WM_RBUTTONUP:
      ShowPopupMenu();
      break;
    default:
      break;
  }
}

void TWin32Host::ShowPopupMenu(const POINT* place) {
  // Built from the window logic's items each time, so captions, checks and
  // the default item are always the current ones.
  const auto items = MainForm->PopupMenu();
  std::vector<TSkinItem> skinItems;
  for (size_t i = 0; i < items.size(); ++i) {
    const TMenuItem& item = *items[i];
    TSkinItem skinItem;
    skinItem.Id = static_cast<UINT>(i + 1);
    skinItem.Separator = item.Caption == "-";
    if (!skinItem.Separator) {
      skinItem.Caption = Wide(item.Caption);
      skinItem.ImageIndex = item.ImageIndex;
      skinItem.Checked = item.AutoCheck && item.Checked;
      skinItem.Default = item.Default;
    }
    skinItems.push_back(std::move(skinItem));
  }
  UINT chosen = 0;
  {
    TSkinnedMenu menu(std::move(skinItems), WindowDpi(Handle));
    if (!menu.Handle()) return;
    POINT at{};
    if (place)
      at = *place;
    else
      GetCursorPos(&at);
    // Without the foreground the menu would not close on a click elsewhere.
    SetForegroundWindow(Handle);
    OpenMenu = &menu;
    chosen = static_cast<UINT>(TrackPopupMenu(menu.Handle(),
                                              TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x,
                                              at.y, 0, Handle, nullptr));
    OpenMenu = nullptr;
    PostMessageW(Handle, WM_NULL, 0, 0);
  }
  if (chosen >= 1 && chosen <= items.size() && MainForm)
    Guard([this, item = items[chosen - 1]] { MainForm->MenuItemClick(*item); });
}

void TWin32Host::Guard(const std::function<void()>& handler) {
  try {
    handler();
  } catch (...) {
    ShowError(Wide(CurrentErrorMessage()));
  }
}

void TWin32Host::ShowError(const std::wstring& message) {
  // The box runs its own loop, in which the timer goes on ticking.
  const std::optional<std::u16string> text = OpenErrors.Open(Utf16(message));
  if (!text) return;
  // A hidden owner would leave the box behind whatever has the foreground.
  MessageBoxW(Handle, Wide(*text).c_str(), AppTitle, MB_OK | MB_ICONSTOP | MB_SETFOREGROUND);
  OpenErrors.Close(*text);
}

void TWin32Host::PostFormMessage(TWindowMessage message) {
  if (!PostMessageW(Handle, static_cast<UINT>(message), 0, 0))
    throw std::runtime_error("Can't post a message to the main window");
}

void TWin32Host::ShowMessage(const std::string& text) {
  MessageBoxW(Handle, Wide(text).c_str(), AppTitle, MB_OK | MB_SETFOREGROUND);
}

void TWin32Host::ShowNotice(const std::string& text) {
  // The box runs its own loop, in which the timer goes on ticking.
  const std::optional<std::u16string> shown = OpenNotices.Open(AnsiToWide(text));
  if (!shown) return;
  MessageBoxW(Handle, Wide(*shown).c_str(), AppTitle,
              MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
  OpenNotices.Close(*shown);
}

void TWin32Host::ShowErrorBox(const std::string& text) {
  MessageBoxW(Handle, Wide(WithFullStop(AnsiToWide(text))).c_str(), AppTitle,
              MB_OK | MB_ICONSTOP | MB_SETFOREGROUND);
}

void TWin32Host::PrintError(const std::string& text) {
  // A windowed program mostly has no error output; when it has (started
  // from a console with redirection, or under Wine), the line goes there.
  PrintErrorLine(stderr, text);
  OutputDebugStringW(Wide("vantorel: " + text + "\n").c_str());
}

void TWin32Host::SetHintSettings(unsigned /*color*/, int /*hidePause*/, int /*pause*/) {
  // The notification area draws the icon's hint itself, in the system's
  // colours and timing.
}

void TWin32Host::InstallAppMessageHook() {
  HookInstalled = true;
}

void TWin32Host::ShowAbout() {
  // One About window at a time: the menu's About brings the open one forward.
  if (OpenAbout != nullptr && OpenAbout->Window() != nullptr) {
    SetForegroundWindow(OpenAbout->Window());
    return;
  }
  TWin32AboutWindow::TServices services;
  services.SystemInfo = S.SystemInfo;
  // Nothing that opens web pages, or a browser that would not start: said
  // so, since a link that does nothing leaves the user guessing.
  services.OpenInBrowser = [open = S.OpenInBrowser](const std::string& address) {
    if (open(address)) return true;
    throw std::runtime_error("Cannot open " + address +
                             ": no program is set to open web pages, or it could not be "
                             "started. Choose a default web browser in Settings, Apps, Default "
                             "apps, then try again");
  };
  services.EnableBlurBehind = S.EnableBlurBehind;
  services.ExtendFrame = S.ExtendGlassFrame;
  services.Guard = [this](const std::function<void()>& handler) { Guard(handler); };
  // Alt+F4 is swallowed here too, as everywhere in the program.
  services.Filter = [this](const MSG& message) { return FilterKey(message); };
  TWin32AboutWindow about(Handle, Instance, std::move(services));
  OpenAbout = &about;
  // The modal loop dispatches the main window's messages as well: the tray
  // icon, its menu and the timer keep working while the window is open.
  about.ShowModal();
  OpenAbout = nullptr;
}

void TWin32Host::Terminate(int exitCode) {
  SetEnabled(false);
  Terminated = true;
  ExitStatus = exitCode;
  PostQuitMessage(exitCode);
}

bool TWin32Host::TrayCall(DWORD what) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = Handle;
  data.uID = TrayIconId;
  if (what != NIM_DELETE) {
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | (Version4 ? NIF_SHOWTIP : 0);
    data.uCallbackMessage = TrayCallbackMessage;
    data.hIcon = Icons[static_cast<size_t>(CurrentImage)];
    Hint.copy(data.szTip, std::size(data.szTip) - 1);
  }
  return Notify(what, data);
}

void TWin32Host::AddTrayIcon() {
  if (!TrayShown || TrayAdded) return;
  // An add that timed out may still have reached the shell: the icon is
  // then there, and only a modify finds it.
  TrayAdded = TrayCall(NIM_ADD) || TrayCall(NIM_MODIFY);
  if (TrayAdded) {
    TrayRetryMs = 0;
    // Version 4 tells a keyboard's choice apart and where the icon is; a
    // shell without it keeps sending the mouse's messages.
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = Handle;
    data.uID = TrayIconId;
    data.uVersion = NOTIFYICON_VERSION_4;
    Version4 = Notify(NIM_SETVERSION, data);
    // The hint is the shell's to show under version 4 only when asked.
    if (Version4) TrayCall(NIM_MODIFY);
    return;
  }
  TrayRetryMs = TrayRetryMs == 0 ? FirstTrayRetryMs : std::min(TrayRetryMs * 2, LastTrayRetryMs);
  SetTimer(Handle, TrayRetryTimerId, TrayRetryMs, nullptr);
}

void TWin32Host::UpdateTrayIcon() {
  // Until the icon is added, the next try brings the picture of its time.
  if (!TrayAdded || TrayCall(NIM_MODIFY)) return;
  // The shell lost it without a word so far: add it again.
  TrayAdded = false;
  if (TrayRetryMs == 0) AddTrayIcon();
}

void TWin32Host::Show() {
  if (TrayShown) return;
  TrayShown = true;
  AddTrayIcon();
}

void TWin32Host::SetImageIndex(int index) {
  if (index < 0 || index >= TrayImageCount) return;
  if (index == CurrentImage) return;
  CurrentImage = index;
  UpdateTrayIcon();
}

void TWin32Host::SetHint(const std::string& hint) {
  static_assert(MaxTrayHintLength < std::size(NOTIFYICONDATAW{}.szTip));
  std::wstring text = Wide(TrayHint(AnsiToWide(hint)));
  if (text == Hint) return;
  Hint = std::move(text);
  UpdateTrayIcon();
}

void TWin32Host::SetEnabled(bool enabled) {
  if (enabled == TimerRunning || !Handle) return;
  if (enabled) {
    if (!SetTimer(Handle, CpuTimerId, TimerInterval, nullptr))
      throw std::runtime_error("Not enough timers available");
    TimerRunning = true;
  } else {
    KillTimer(Handle, CpuTimerId);
    TimerRunning = false;
  }
}

}  // namespace vantorel
