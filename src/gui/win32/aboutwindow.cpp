// windows.h first: the other system headers build on it.
// clang-format off
#include "gui/win32/aboutwindow.h"
#include <commctrl.h>
// clang-format on

#include <cstddef>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "gui/hostcommon.h"
#include "gui/win32/aboutpaint.h"
#include "gui/win32/dpi.h"
#include "gui/win32/widetext.h"
#include "platform/blur.h"

namespace vantorel {
namespace {

// WS_CLIPCHILDREN keeps the window's own painting off the buttons, which draw themselves through
// WM_DRAWITEM.
constexpr DWORD WindowStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD WindowExStyle = WS_EX_DLGMODALFRAME;
// Sent when desktop composition is switched on or off (Windows 7 and older).
constexpr UINT CompositionChanged = 0x031E;

// Mouse coordinates are signed 16-bit halves. While the mouse is captured they can lie left of or
// above the client area: 0xFFFF must read as -1, not as 65535.
POINT PointOf(LPARAM lParam) {
  return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

}  // namespace

TWin32AboutWindow::TWin32AboutWindow(HWND owner, HINSTANCE instance, TServices services)
    : Owner(owner),
      Instance(instance),
      S(std::move(services)),
      Loop(S.Filter, [this](const MSG& message) {
        // The array is built anew for each message: Loop is constructed before the buttons exist,
        // and their handles become null again when the window is destroyed.
        const HWND tabOrder[] = {HomeBt, DonateBt, ContactBt};
        return DialogKey(message, Handle, tabOrder, [this] { Close(); });
      }) {
  // Checked before the form is made, because SystemInfo is dereferenced for it below.
  if (S.SystemInfo == nullptr)
    throw std::invalid_argument("The About window needs the system information");
  // The window logic thinks in the 96-dpi design; the blur service gets the
  // strip in the window's own pixels.
  TEnableBlurBehind blur = [this](uint64_t windowId, bool enable, const TBlurRegion& region,
                                  bool transitionOnMaximized, uint32_t flags) {
    // The blur service is optional. The form gets this code as the call's result instead of an
    // exception from an empty std::function.
    if (!S.EnableBlurBehind) return BlurServiceMissing;
    // Scaled on each call, so the strip follows the DPI the window has at that moment. At 144 dpi
    // a design length of 10 becomes 15.
    const TBlurRegion scaled{Scale(region.Left), Scale(region.Top), Scale(region.Right),
                             Scale(region.Bottom)};
    return S.EnableBlurBehind(windowId, enable, scaled, transitionOnMaximized, flags);
  };
  AboutForm = std::make_unique<TAboutForm>(
      *S.SystemInfo, S.OpenInBrowser, [this] { ProcessMessages(); }, std::move(blur));
  Create();
}

TWin32AboutWindow::~TWin32AboutWindow() {
  // Handle is null here when the window was already closed, since WM_NCDESTROY clears it.
  // Otherwise the user data is cleared first, so that the messages DestroyWindow sends go to
  // DefWindowProcW and not into an object that is being destroyed. The buttons and the tooltip
  // window go with their parent and owner.
  if (Handle != nullptr) {
    SetWindowLongPtrW(Handle, GWLP_USERDATA, 0);
    DestroyWindow(Handle);
  }
  if (Gradient != nullptr) DeleteObject(Gradient);
}

HWND TWin32AboutWindow::Button(TAboutButtonId id) const {
  switch (id) {
    case HomeBtId:
      return HomeBt;
    case DonateBtId:
      return DonateBt;
    case ContactBtId:
      return ContactBt;
  }
  return nullptr;
}

void TWin32AboutWindow::Create() {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = &TWin32AboutWindow::WindowProc;
  windowClass.hInstance = Instance;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.lpszClassName = AboutWindowClass;
  // The class stays registered after the first window, so a second one finds it there and that
  // error counts as success.
  if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    throw std::runtime_error("Can't register the About window class");
  // The last argument carries this object to WM_NCCREATE in WindowProc. Handle is assigned only
  // when the call returns, so messages sent during creation get the default handling.
  Handle = CreateWindowExW(WindowExStyle, AboutWindowClass, L"About...", WindowStyle, 0, 0,
                           TAboutForm::ClientWidth, TAboutForm::ClientHeight, Owner, nullptr,
                           Instance, this);
  if (Handle == nullptr) throw std::runtime_error("Can't create the About window");
  // Needs the window: WindowDpi asks for the DPI of the monitor that shows it. Scale and the
  // layout depend on Places from here on.
  Places = TAboutLayout(WindowDpi(Handle));

  // Close box only: nothing to size, minimise or maximise.
  if (HMENU menu = GetSystemMenu(Handle, FALSE)) {
    for (UINT command : {SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE})
      DeleteMenu(menu, command, MF_BYCOMMAND);
  }

  // Buttons are created without a size, and Layout places them. The id is what WM_COMMAND and
  // WM_DRAWITEM later bring back to tell the buttons apart.
  auto button = [this](const wchar_t* caption, int id) {
    HWND control = CreateWindowExW(
        0, L"BUTTON", caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0, 0, 0, 0,
        Handle, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Instance, nullptr);
    if (control == nullptr) throw std::runtime_error("Can't create the About window's buttons");
    return control;
  };
  // Tab goes left to right, as the buttons stand.
  HomeBt = button(L"Home", HomeBtId);
  DonateBt = button(L"Donate", DonateBtId);
  ContactBt = button(L"", ContactBtId);

  // The order matters: AddHints reads the form's hint texts and needs the button handles, and
  // Layout then sizes the buttons and gives the tooltip window its font.
  AboutForm->FormCreate();
  AddHints();
  Layout();
}

void TWin32AboutWindow::AddHints() {
  Tips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                         WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, CW_USEDEFAULT, Handle, nullptr, Instance, nullptr);
  // Tooltips are a convenience, so the window goes on without them. Layout checks Tips for the
  // same reason.
  if (Tips == nullptr) return;
  const std::pair<HWND, std::wstring> hints[] = {{HomeBt, Wide(AboutForm->HomeHint)},
                                                 {DonateBt, Wide(AboutForm->DonateHint)},
                                                 {ContactBt, Wide(AboutForm->ContactHint)}};
  for (const auto& [control, hint] : hints) {
    // lpszText wants a writable pointer and the array's strings are const, hence the copy. It
    // lives until the SendMessageW below has returned.
    std::wstring text = hint;
    TTTOOLINFOW tool{};
    // The size that common controls 5 knows too: programs without the
    // version 6 manifest (the tests) get their tooltips as well.
    tool.cbSize = offsetof(TTTOOLINFOW, lpReserved);
    // uId holds the button's window handle rather than a number, and the tooltip subclasses the
    // button to see its mouse messages, so the message loop needn't relay them.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = Handle;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = text.data();
    SendMessageW(Tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  // The program's own hint timing, not the system's half second and five.
  SendMessageW(Tips, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(HintPause, 0));
  SendMessageW(Tips, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(HintHidePause, 0));
}

void TWin32AboutWindow::Layout() {
  // Expects Places to be set for the current DPI. Controls keep only the handle given with
  // WM_SETFONT, so whenever the fonts are made anew the buttons and the tooltip must be handed the
  // new ones, as happens below.
  Fonts.emplace(Places.Dpi());
  for (TAboutButtonId id : {ContactBtId, HomeBtId, DonateBtId}) {
    const RECT r = Places.Button(id);
    SetWindowPos(Button(id), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(Button(id), WM_SETFONT, reinterpret_cast<WPARAM>(Fonts->Button()), FALSE);
  }
  if (Tips != nullptr)
    SendMessageW(Tips, WM_SETFONT, reinterpret_cast<WPARAM>(Fonts->Tahoma()), FALSE);
  // Before the form has painted its gradient there is nothing to convert. Show makes the bitmap
  // then.
  if (!AboutForm->BakImage.Pixels.empty()) MakeGradient();
}

void TWin32AboutWindow::FollowDpi(UINT dpi, const RECT& suggested) {
  // Places comes first, because Layout, FrameSize and ApplyLook all read their measures from it.
  Places = TAboutLayout(dpi);
  Layout();
  SetWindowPos(Handle, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  // The suggestion scales the whole window; the client area is what must
  // be the design's size.
  const SIZE size = Places.FrameSize(Handle, WindowStyle, WindowExStyle);
  // Corrects the size only. SWP_NOMOVE keeps the position the system suggested, so the zeros are
  // ignored.
  SetWindowPos(Handle, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The glass margins are in the window's pixels and must be asked for again at the new scale.
  if (!AboutForm->BakImage.Pixels.empty()) ApplyLook();
  InvalidateRect(Handle, nullptr, FALSE);
}

void TWin32AboutWindow::Centre() {
  CentreWindow(Handle, Owner != nullptr ? Owner : Handle,
               Places.FrameSize(Handle, WindowStyle, WindowExStyle));
}

void TWin32AboutWindow::MakeGradient() {
  // The bitmap fits one DPI and one showing, so the old one is released before each new one.
  // Gradient may be null afterwards, when none could be made.
  if (Gradient != nullptr) DeleteObject(Gradient);
  Gradient = MakeAboutGradient(*AboutForm, Places);
}

void TWin32AboutWindow::ApplyLook() {
  // The frame reaches into the client area only while the desktop composes
  // windows; otherwise the glass look is the form's own colour.
  const TAboutForm& form = *AboutForm;
  const uint64_t id = reinterpret_cast<uintptr_t>(Handle);
  const bool wasShown = GlassShown;
  // The frame counts as shown only if the form wants it, the service is there and the call reports
  // 0 or more. A negative result leaves the flat look.
  GlassShown = form.GlassFrame && S.ExtendFrame &&
               S.ExtendFrame(id, Scale(TAboutForm::GlassLeft), Scale(TAboutForm::GlassTop),
                             Scale(TAboutForm::GlassRight), Scale(TAboutForm::GlassBottom)) >= 0;
  // Glass that was shown before and is no longer wanted or possible is taken back with zero
  // margins. Without this the frame could stay extended under the flat look.
  if (wasShown && !GlassShown && S.ExtendFrame) S.ExtendFrame(id, 0, 0, 0, 0);
  InvalidateRect(Handle, nullptr, FALSE);
}

void TWin32AboutWindow::Show() {
  // A closed window is not created again: once Handle is null, showing does nothing and RunModal's
  // condition is already false.
  if (Handle == nullptr) return;
  Centre();
  // The form gets the unscaled design width, as it works in 96-dpi units. The blur callback scales
  // what comes back.
  AboutForm->FormShow(reinterpret_cast<uintptr_t>(Handle), TAboutForm::ClientWidth);
  // The form paints its gradient afresh on each showing.
  MakeGradient();
  // Before ShowWindow, so the first painting already knows whether there is glass.
  ApplyLook();
  ShowWindow(Handle, SW_SHOW);
  SetForegroundWindow(Handle);
  SetFocus(Handle);
  // Paints at once instead of waiting until the message queue is empty.
  UpdateWindow(Handle);
}

void TWin32AboutWindow::ShowModal() {
  Show();
  RunModal();
}

void TWin32AboutWindow::Close() {
  // Sent, not posted: WM_CLOSE destroys the window and WM_NCDESTROY clears Handle before this
  // returns.
  if (Handle != nullptr) SendMessageW(Handle, WM_CLOSE, 0, 0);
}

void TWin32AboutWindow::RunModal() {
  // The loop ends when Handle becomes null, whichever way the window was closed. The second
  // function lets the loop close the window itself.
  Loop.Run([this] { return Handle != nullptr; }, [this] { Close(); });
}

void TWin32AboutWindow::ProcessMessages() {
  Loop.ProcessWaiting();
}

void TWin32AboutWindow::RunGuarded(const std::function<void()>& handler) {
  // Click handlers run inside WindowProc, and a C++ exception must not unwind from there through
  // the system's code. A Guard from the program takes over completely; without one, the message
  // box below reports standard exceptions.
  if (S.Guard) {
    S.Guard(handler);
    return;
  }
  try {
    handler();
  } catch (const std::exception& error) {
    MessageBoxW(Handle, Wide(WithFullStop(AnsiToWide(error.what()))).c_str(), L"Vantorel",
                MB_OK | MB_ICONSTOP);
  }
}

void TWin32AboutWindow::Paint(HDC dc) {
  RECT client{};
  GetClientRect(Handle, &client);
  if (Fonts)
    PaintAboutClient(dc, client.right, client.bottom,
                     TAboutLook{*AboutForm, Places, *Fonts, Gradient, GlassShown});
}

LRESULT CALLBACK TWin32AboutWindow::WindowProc(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
  // The first message that brings the object pointer. It is kept in the window's user data, where
  // later messages find it.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<TWin32AboutWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages before WM_NCCREATE have no object yet, and those during creation find Handle still
  // null. Both get the default handling, so HandleMessage can rely on Handle.
  if (self == nullptr || self->Handle != window)
    return DefWindowProcW(window, message, wParam, lParam);
  return self->HandleMessage(message, wParam, lParam);
}

LRESULT TWin32AboutWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // painted whole in WM_PAINT, from a buffer
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(Handle, &paint);
      if (dc != nullptr) Paint(dc);
      EndPaint(Handle, &paint);
      return 0;
    }
    case WM_PRINTCLIENT:
      // Here the caller supplies the DC in wParam, so BeginPaint and EndPaint have no part in it.
      Paint(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (Fonts)
        DrawAboutButton(item, static_cast<TAboutButtonId>(item.CtlID), Places, Fonts->Button());
      return TRUE;
    }
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
          case HomeBtId:
            RunGuarded([this] { AboutForm->HomeBtClick(); });
            return 0;
          case DonateBtId:
            RunGuarded([this] { AboutForm->DonateBtClick(); });
            return 0;
          case ContactBtId:
            RunGuarded([this] { AboutForm->ContactBtClick(); });
            return 0;
          default:
            break;
        }
      }
      break;
    case WM_SETCURSOR:
      // wParam names the window under the cursor. Over a button it is the button's handle, and the
      // default handling applies.
      if (reinterpret_cast<HWND>(wParam) == Handle && LOWORD(lParam) == HTCLIENT) {
        POINT at{};
        // WM_SETCURSOR carries no position, so it is asked for and converted to client
        // coordinates, in which Places gives the link.
        GetCursorPos(&at);
        ScreenToClient(Handle, &at);
        const RECT link = Places.Link();
        if (PtInRect(&link, at)) {
          SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND)));
          // TRUE ends the processing here. Passed on, the message would bring back the class's
          // arrow.
          return TRUE;
        }
      }
      break;
    case WM_LBUTTONDOWN: {
      const RECT link = Places.Link();
      if (PtInRect(&link, PointOf(lParam))) {
        LinkPressed = true;
        // With the capture, the release arrives here even when the mouse has left the window, so a
        // press can't stay pending.
        SetCapture(Handle);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      // A link fires when pressed and released over it.
      const bool pressed = LinkPressed;
      // The flag was copied first because ReleaseCapture sends WM_CAPTURECHANGED at once, and that
      // clears LinkPressed before the test below.
      LinkPressed = false;
      if (GetCapture() == Handle) ReleaseCapture();
      const RECT link = Places.Link();
      if (pressed && PtInRect(&link, PointOf(lParam)))
        RunGuarded([this] { AboutForm->TolvaneLabelClick(); });
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Another window may take the capture in the middle of a press. The press is then dropped,
      // and a later release doesn't open the link.
      LinkPressed = false;
      return 0;
    case WM_DPICHANGED:
      FollowDpi(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case CompositionChanged:
      // Without a gradient the form hasn't been shown yet, and Show will ask for the look itself.
      if (!AboutForm->BakImage.Pixels.empty()) ApplyLook();
      return 0;
    case WM_CLOSE:
      DestroyWindow(Handle);
      return 0;
    case WM_NCDESTROY: {
      // The default handling needs the handle, so it comes before Handle is cleared. The user data
      // goes too, which cuts the window's link to this object.
      const LRESULT result = DefWindowProcW(Handle, message, wParam, lParam);
      SetWindowLongPtrW(Handle, GWLP_USERDATA, 0);
      Handle = nullptr;
      Tips = HomeBt = DonateBt = ContactBt = nullptr;
      return result;
    }
    default:
      break;
  }
  return DefWindowProcW(Handle, message, wParam, lParam);
}

}  // namespace vantorel
