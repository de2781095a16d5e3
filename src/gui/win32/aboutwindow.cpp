// windows.h first: the other system headers build on it.
// clang-format off
#include "gui/win32/aboutwindow.h"
#include <commctrl.h>
// clang-format on

#include <algorithm>
#include <cstddef>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "about/gradient.h"
#include "gui/hostcommon.h"
#include "gui/win32/dib.h"
#include "gui/win32/dpi.h"
#include "gui/win32/pictures.h"
#include "gui/win32/widetext.h"
#include "platform/blur.h"
#include "platform/win32/blur.h"

namespace vantorel {
namespace {

constexpr DWORD WindowStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD WindowExStyle = WS_EX_DLGMODALFRAME;
// Sent when desktop composition is switched on or off (Windows 7 and older).
constexpr UINT CompositionChanged = 0x031E;
// The glass tint's opacity, as the Linux window uses it.
constexpr uint32_t GlassAlpha = 170;

// The designed places, 96-dpi client pixels; BakPanel's children are given
// in the panel's own coordinates, as the form describes them.
constexpr int BakPanelLeft = 150, BakPanelTop = 60, BakPanelWidth = 250, BakPanelHeight = 110;

COLORREF ColorOf(uint32_t number) {
  // The form's colour numbers already have red in the lowest byte.
  return RGB(number & 255, (number >> 8) & 255, (number >> 16) & 255);
}

void Fill(HDC dc, const RECT& rect, COLORREF colour) {
  // ExtTextOut fills without a brush to make and free.
  SetBkColor(dc, colour);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

void FillXY(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  const RECT rect{left, top, right, bottom};
  Fill(dc, rect, colour);
}

HFONT MakeFont(const wchar_t* face, int pixels, bool bold, bool italic) {
  // A negative height is the character height without internal leading,
  // which is what a pixel size means for the designed fonts.
  return CreateFontW(-pixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic ? TRUE : FALSE, FALSE,
                     FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, face);
}

}  // namespace

int32_t ExtendGlassFrame(uint64_t windowId, int left, int top, int right, int bottom) {
  using TIsComposing = HRESULT(WINAPI*)(BOOL*);
  HMODULE library = LoadLibraryW(L"dwmapi.dll");
  if (library == nullptr) return BlurServiceMissing;
  const auto isComposing = reinterpret_cast<TIsComposing>(
      reinterpret_cast<void*>(GetProcAddress(library, "DwmIsCompositionEnabled")));
  BOOL composing = FALSE;
  const bool glass = isComposing != nullptr && SUCCEEDED(isComposing(&composing)) && composing;
  FreeLibrary(library);
  // Switching the frame off again is always allowed.
  const bool off = left == 0 && top == 0 && right == 0 && bottom == 0;
  if (!glass && !off) return static_cast<int32_t>(0x80263001u);  // composition disabled
  return ExtendFrameIntoClientArea(windowId, left, top, right, bottom);
}

uint32_t GlassPixel(uint32_t overBlack, uint32_t overWhite, uint32_t tint) {
  // Over black a pixel holds the content premultiplied by its coverage;
  // over white it holds that plus the white left uncovered.
  const int black = static_cast<int>((overBlack >> 8) & 255);
  const int white = static_cast<int>((overWhite >> 8) & 255);
  const uint32_t coverage = static_cast<uint32_t>(std::clamp(255 - (white - black), 0, 255));
  const uint32_t open = 255 - coverage;
  auto over = [&](uint32_t content, int shift) {
    const uint32_t glass = (tint >> shift) & 255;
    return std::min<uint32_t>(255, content + (open * glass + 127) / 255);
  };
  return (over(coverage, 24) << 24) | (over((overBlack >> 16) & 255, 16) << 16) |
         (over((overBlack >> 8) & 255, 8) << 8) | over(overBlack & 255, 0);
}

TWin32AboutWindow::TWin32AboutWindow(HWND owner, HINSTANCE instance, TServices services)
    : Owner(owner), Instance(instance), S(std::move(services)) {
  if (S.SystemInfo == nullptr)
    throw std::invalid_argument("The About window needs the system information");
  // The window logic thinks in the 96-dpi design; the blur service gets the
  // strip in the window's own pixels.
  TEnableBlurBehind blur = [this](uint64_t windowId, bool enable, const TBlurRegion& region,
                                  bool transitionOnMaximized, uint32_t flags) {
    if (!S.EnableBlurBehind) return BlurServiceMissing;
    const TBlurRegion scaled{Scale(region.Left), Scale(region.Top), Scale(region.Right),
                             Scale(region.Bottom)};
    return S.EnableBlurBehind(windowId, enable, scaled, transitionOnMaximized, flags);
  };
  AboutForm = std::make_unique<TAboutForm>(
      *S.SystemInfo, S.OpenInBrowser, [this] { ProcessMessages(); }, std::move(blur));
  Create();
}

TWin32AboutWindow::~TWin32AboutWindow() {
  if (Handle != nullptr) {
    SetWindowLongPtrW(Handle, GWLP_USERDATA, 0);
    DestroyWindow(Handle);
  }
  FreeFonts();
  if (Gradient != nullptr) DeleteObject(Gradient);
}

int TWin32AboutWindow::Scale(int length) const {
  return vantorel::Scale(length, CurrentDpi);
}

RECT TWin32AboutWindow::Rect(int left, int top, int width, int height) const {
  // Edges are scaled, not sizes, so that neighbours stay neighbours.
  return RECT{Scale(left), Scale(top), Scale(left + width), Scale(top + height)};
}

RECT TWin32AboutWindow::LinkRect() const {
  return Rect(14, 151, 130, 20);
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
  if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    throw std::runtime_error("Can't register the About window class");
  Handle = CreateWindowExW(WindowExStyle, AboutWindowClass, L"About...", WindowStyle, 0, 0,
                           TAboutForm::ClientWidth, TAboutForm::ClientHeight, Owner, nullptr,
                           Instance, this);
  if (Handle == nullptr) throw std::runtime_error("Can't create the About window");
  CurrentDpi = WindowDpi(Handle);

  // Close box only: nothing to size, minimise or maximise.
  if (HMENU menu = GetSystemMenu(Handle, FALSE)) {
    for (UINT command : {SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE})
      DeleteMenu(menu, command, MF_BYCOMMAND);
  }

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

  AboutForm->FormCreate();

  Tips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                         WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, CW_USEDEFAULT, Handle, nullptr, Instance, nullptr);
  if (Tips != nullptr) {
    const std::pair<HWND, std::wstring> hints[] = {{HomeBt, Wide(AboutForm->HomeHint)},
                                                   {DonateBt, Wide(AboutForm->DonateHint)},
                                                   {ContactBt, Wide(AboutForm->ContactHint)}};
    for (const auto& [control, hint] : hints) {
      std::wstring text = hint;
      TTTOOLINFOW tool{};
      // The size that common controls 5 knows too: programs without the
      // version 6 manifest (the tests) get their tooltips as well.
      tool.cbSize = offsetof(TTTOOLINFOW, lpReserved);
      tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
      tool.hwnd = Handle;
      tool.uId = reinterpret_cast<UINT_PTR>(control);
      tool.lpszText = text.data();
      SendMessageW(Tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
  }
  Layout();
}

void TWin32AboutWindow::FreeFonts() {
  for (HFONT* font : {&TahomaFont, &TitleFont, &ButtonFont}) {
    if (*font != nullptr) DeleteObject(*font);
    *font = nullptr;
  }
}

void TWin32AboutWindow::MakeFonts() {
  FreeFonts();
  TahomaFont = MakeFont(L"Tahoma", Scale(11), false, false);
  TitleFont = MakeFont(L"Arial", Scale(17), true, true);
  ButtonFont = MakeFont(L"Arial", Scale(10), false, false);
}

void TWin32AboutWindow::Layout() {
  MakeFonts();
  struct TPlace {
    HWND Control;
    int Left, Top, Width, Height;
  };
  const TPlace places[] = {
      {ContactBt, 201, 79, 40, 25}, {HomeBt, 9, 79, 90, 25}, {DonateBt, 105, 79, 90, 25}};
  for (const TPlace& p : places) {
    const RECT r = Rect(BakPanelLeft + p.Left, BakPanelTop + p.Top, p.Width, p.Height);
    SetWindowPos(p.Control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(p.Control, WM_SETFONT, reinterpret_cast<WPARAM>(ButtonFont), FALSE);
  }
  if (Tips != nullptr) SendMessageW(Tips, WM_SETFONT, reinterpret_cast<WPARAM>(TahomaFont), FALSE);
  if (!AboutForm->BakImage.Pixels.empty()) MakeGradient();
}

SIZE TWin32AboutWindow::FrameSize() const {
  RECT frame{0, 0, Scale(TAboutForm::ClientWidth), Scale(TAboutForm::ClientHeight)};
  AdjustFrameForDpi(frame, WindowStyle, WindowExStyle, CurrentDpi);
  SIZE size{frame.right - frame.left, frame.bottom - frame.top};
  // The frame the window really has wins over the one the metrics predict
  // (a window whose frame does not follow the DPI it is told of).
  RECT window{}, client{};
  if (GetWindowRect(Handle, &window) && GetClientRect(Handle, &client) && client.right > 0) {
    size.cx = Scale(TAboutForm::ClientWidth) + (window.right - window.left) - client.right;
    size.cy = Scale(TAboutForm::ClientHeight) + (window.bottom - window.top) - client.bottom;
  }
  return size;
}

void TWin32AboutWindow::Centre() {
  const SIZE size = FrameSize();
  const int width = size.cx;
  const int height = size.cy;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (GetMonitorInfoW(
          MonitorFromWindow(Owner != nullptr ? Owner : Handle, MONITOR_DEFAULTTOPRIMARY), &monitor))
    area = monitor.rcWork;
  const int left = area.left + (area.right - area.left - width) / 2;
  const int top = area.top + (area.bottom - area.top - height) / 2;
  SetWindowPos(Handle, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWin32AboutWindow::MakeGradient() {
  if (Gradient != nullptr) DeleteObject(Gradient);
  Gradient = nullptr;
  // At 96 dpi the window logic's own picture, pixel for pixel; elsewhere the
  // same arithmetic over the image's size on this screen.
  const RECT place = Rect(BakPanelLeft + 2, BakPanelTop + 2, TAboutForm::BakImageWidth,
                          TAboutForm::BakImageHeight);
  const TBitmap24 scaled =
      CurrentDpi == BaseDpi ? TBitmap24{}
                            : PaintGradient(TAboutForm::GradientCorner, TAboutForm::BakPanelColor,
                                            place.right - place.left, place.bottom - place.top);
  const TBitmap24& picture = CurrentDpi == BaseDpi ? AboutForm->BakImage : scaled;
  if (picture.Width <= 0 || picture.Height <= 0) return;
  uint32_t* pixels = nullptr;
  Gradient = CreateDib32(nullptr, picture.Width, picture.Height, &pixels);
  if (Gradient == nullptr) return;
  for (std::size_t i = 0; i < picture.Pixels.size(); ++i) {
    const TPixel24& p = picture.Pixels[i];
    pixels[i] = 0xFF000000u | (uint32_t{p.Red} << 16) | (uint32_t{p.Green} << 8) | p.Blue;
  }
}

void TWin32AboutWindow::ApplyLook() {
  // The frame reaches into the client area only while the desktop composes
  // windows; otherwise the glass look is the form's own colour.
  const TAboutForm& form = *AboutForm;
  const uint64_t id = reinterpret_cast<uintptr_t>(Handle);
  const bool wasShown = GlassShown;
  GlassShown = form.GlassFrame && S.ExtendFrame &&
               S.ExtendFrame(id, Scale(TAboutForm::GlassLeft), Scale(TAboutForm::GlassTop),
                             Scale(TAboutForm::GlassRight), Scale(TAboutForm::GlassBottom)) >= 0;
  if (wasShown && !GlassShown && S.ExtendFrame) S.ExtendFrame(id, 0, 0, 0, 0);
  InvalidateRect(Handle, nullptr, FALSE);
}

void TWin32AboutWindow::Show() {
  if (Handle == nullptr) return;
  Centre();
  AboutForm->FormShow(reinterpret_cast<uintptr_t>(Handle), TAboutForm::ClientWidth);
  // The form paints its gradient afresh on each showing.
  MakeGradient();
  ApplyLook();
  ShowWindow(Handle, SW_SHOW);
  SetForegroundWindow(Handle);
  SetFocus(Handle);
  UpdateWindow(Handle);
}

void TWin32AboutWindow::ShowModal() {
  Show();
  RunModal();
}

void TWin32AboutWindow::Close() {
  if (Handle != nullptr) SendMessageW(Handle, WM_CLOSE, 0, 0);
}

void TWin32AboutWindow::Take(const MSG& message) {
  if (S.Filter && S.Filter(message)) return;
  if (DialogKey(message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

void TWin32AboutWindow::RunModal() {
  MSG message;
  while (Handle != nullptr) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == -1) break;
    if (got == 0) {
      // The program ends: the window goes, and the loop outside gets the
      // request too.
      Close();
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    Take(message);
  }
}

void TWin32AboutWindow::ProcessMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Left for the loop that owns it.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    Take(message);
  }
}

bool TWin32AboutWindow::DialogKey(const MSG& message) {
  if (Handle == nullptr || message.message != WM_KEYDOWN) return false;
  if (message.hwnd != Handle && !IsChild(Handle, message.hwnd)) return false;
  const HWND order[] = {HomeBt, DonateBt, ContactBt};
  switch (message.wParam) {
    case VK_ESCAPE:
      Close();
      return true;
    case VK_TAB: {
      const bool back = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
      const HWND focus = GetFocus();
      int at = -1;
      for (int i = 0; i < 3; ++i)
        if (order[i] == focus) at = i;
      if (at < 0) at = back ? 0 : 2;
      for (int step = 1; step <= 3; ++step) {
        const HWND next = order[(at + (back ? 3 - step : step)) % 3];
        if (IsWindowEnabled(next)) {
          // Keyboard use shows where the focus is; a mouse click does not.
          SendMessageW(Handle, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
          SetFocus(next);
          break;
        }
      }
      return true;
    }
    case VK_RETURN: {
      const HWND focus = GetFocus();
      for (HWND button : order)
        if (button == focus) {
          SendMessageW(button, BM_CLICK, 0, 0);
          return true;
        }
      return false;
    }
    default:
      return false;
  }
}

void TWin32AboutWindow::RunGuarded(const std::function<void()>& handler) {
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

LRESULT CALLBACK TWin32AboutWindow::WindowProc(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<TWin32AboutWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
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
      Paint(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_DRAWITEM:
      DrawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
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
      if (reinterpret_cast<HWND>(wParam) == Handle && LOWORD(lParam) == HTCLIENT) {
        POINT at{};
        GetCursorPos(&at);
        ScreenToClient(Handle, &at);
        const RECT link = LinkRect();
        if (PtInRect(&link, at)) {
          SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND)));
          return TRUE;
        }
      }
      break;
    case WM_LBUTTONDOWN: {
      const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      const RECT link = LinkRect();
      if (PtInRect(&link, at)) {
        LinkPressed = true;
        SetCapture(Handle);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      // A link fires when pressed and released over it.
      const bool pressed = LinkPressed;
      LinkPressed = false;
      if (GetCapture() == Handle) ReleaseCapture();
      const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      const RECT link = LinkRect();
      if (pressed && PtInRect(&link, at)) RunGuarded([this] { AboutForm->TolvaneLabelClick(); });
      return 0;
    }
    case WM_CAPTURECHANGED:
      LinkPressed = false;
      return 0;
    case WM_DPICHANGED: {
      CurrentDpi = LOWORD(wParam);
      Layout();
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(Handle, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      // The suggestion scales the whole window; the client area is what
      // must be the design's size.
      const SIZE size = FrameSize();
      SetWindowPos(Handle, nullptr, 0, 0, size.cx, size.cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      if (!AboutForm->BakImage.Pixels.empty()) ApplyLook();
      InvalidateRect(Handle, nullptr, FALSE);
      return 0;
    }
    case CompositionChanged:
      if (!AboutForm->BakImage.Pixels.empty()) ApplyLook();
      return 0;
    case WM_CLOSE:
      DestroyWindow(Handle);
      return 0;
    case WM_NCDESTROY: {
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

void TWin32AboutWindow::Paint(HDC dc) {
  RECT client{};
  GetClientRect(Handle, &client);
  const int width = client.right;
  const int height = client.bottom;
  if (width <= 0 || height <= 0) return;
  TDib first(dc, width, height);
  if (!first.Ok()) return;
  Render(first.Dc, width, height, RGB(0, 0, 0));
  if (GlassShown) {
    // The glass shows through wherever the desktop sees alpha below 255:
    // render over black and over white to learn each pixel's coverage.
    TDib second(dc, width, height);
    if (second.Ok()) {
      Render(second.Dc, width, height, RGB(255, 255, 255));
      GdiFlush();
      const uint32_t c = AboutForm->Color;
      auto tinted = [](uint32_t channel) { return (channel * GlassAlpha + 127) / 255; };
      const uint32_t tint = (GlassAlpha << 24) | (tinted(c & 255) << 16) |
                            (tinted((c >> 8) & 255) << 8) | tinted((c >> 16) & 255);
      const RECT solid =
          Rect(TAboutForm::GlassLeft, 50,
               TAboutForm::ClientWidth - TAboutForm::GlassLeft - TAboutForm::GlassRight,
               TAboutForm::ClientHeight - TAboutForm::GlassBottom - 50);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const std::size_t i = static_cast<std::size_t>(y) * width + x;
          const POINT at{x, y};
          first.Pixels[i] = PtInRect(&solid, at)
                                ? first.Pixels[i] | 0xFF000000u
                                : GlassPixel(first.Pixels[i], second.Pixels[i], tint);
        }
    }
  }
  BitBlt(dc, 0, 0, width, height, first.Dc, 0, 0, SRCCOPY);
}

void TWin32AboutWindow::Render(HDC dc, int width, int height, COLORREF glassBackground) {
  const TAboutForm& form = *AboutForm;
  Fill(dc, RECT{0, 0, width, height}, GlassShown ? glassBackground : ColorOf(form.Color));
  if (GlassShown) {
    // The solid middle: inside the frame margins, below the blurred strip.
    const TBlurRegion& strip = form.BlurRegion;
    FillXY(dc, Scale(TAboutForm::GlassLeft), Scale(strip.Bottom),
           Scale(TAboutForm::ClientWidth - TAboutForm::GlassRight),
           Scale(TAboutForm::ClientHeight - TAboutForm::GlassBottom), ColorOf(form.Color));
  }
  auto picture = [&](TPictureId id, const RECT& r) {
    DrawPicture(dc, Picture(id, CurrentDpi), r.left, r.top, r.right - r.left, r.bottom - r.top);
  };
  picture(TPictureId::AboutEmblem, Rect(13, 15, 128, 128));
  // Reaches two pixels past the right edge, as designed.
  picture(TPictureId::AboutMaker, Rect(354, 6, 48, 30));

  SetBkMode(dc, TRANSPARENT);
  auto label = [&](const std::u16string& caption, const RECT& r, HFONT font, COLORREF colour,
                   UINT format, bool glow) {
    const std::wstring text = Wide(caption);
    const HGDIOBJ old = SelectObject(dc, font);
    if (glow) {
      // A halo of one pixel keeps the dark text readable on the dark glass.
      SetTextColor(dc, RGB(255, 255, 255));
      const int d = std::max(1, Scale(1));
      for (int dy = -d; dy <= d; dy += d)
        for (int dx = -d; dx <= d; dx += d) {
          if (dx == 0 && dy == 0) continue;
          RECT shifted = r;
          OffsetRect(&shifted, dx, dy);
          DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &shifted, format);
        }
    }
    SetTextColor(dc, colour);
    RECT place = r;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &place, format);
    SelectObject(dc, old);
  };
  const UINT centred = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP;
  const COLORREF labelColour = ColorOf(TAboutForm::LabelTextColor);
  label(form.TolvaneCaption, LinkRect(), TahomaFont, labelColour, centred, form.GlassFrame);
  label(form.ProdNameCaption, Rect(131, 6, 225, 45), TitleFont, labelColour, centred,
        form.GlassFrame);

  // BakPanel: its colour, a raised outer and a lowered inner bevel.
  const RECT panel = Rect(BakPanelLeft, BakPanelTop, BakPanelWidth, BakPanelHeight);
  Fill(dc, panel, ColorOf(TAboutForm::BakPanelColor));
  const int line = std::max(1, Scale(1));
  auto bevel = [&](int inset, COLORREF topLeft, COLORREF bottomRight) {
    const int l = panel.left + inset, t = panel.top + inset;
    const int r = panel.right - inset, b = panel.bottom - inset;  // exclusive
    FillXY(dc, l, t, r - line, t + line, topLeft);
    FillXY(dc, l, t, l + line, b - line, topLeft);
    FillXY(dc, r - line, t, r, b, bottomRight);
    FillXY(dc, l, b - line, r, b, bottomRight);
  };
  bevel(0, RGB(255, 255, 255), RGB(160, 160, 160));
  bevel(line, RGB(160, 160, 160), RGB(255, 255, 255));

  if (Gradient != nullptr) {
    const RECT place = Rect(BakPanelLeft + 2, BakPanelTop + 2, TAboutForm::BakImageWidth,
                            TAboutForm::BakImageHeight);
    HDC source = CreateCompatibleDC(dc);
    if (source != nullptr) {
      const HGDIOBJ old = SelectObject(source, Gradient);
      // One to one: the picture was made at the size it takes here.
      BitBlt(dc, place.left, place.top, place.right - place.left, place.bottom - place.top, source,
             0, 0, SRCCOPY);
      SelectObject(source, old);
      DeleteDC(source);
    }
  }
  label(form.InfoCaption, Rect(BakPanelLeft + 15, BakPanelTop + 13, 220, 60), TahomaFont,
        RGB(0, 0, 0), DT_CENTER | DT_TOP | DT_WORDBREAK | DT_NOPREFIX, false);

  if (form.GoldPanelVisible)
    Fill(dc, Rect(0, 0, 12, TAboutForm::ClientHeight), ColorOf(TAboutForm::GoldPanelColor));
}

void TWin32AboutWindow::DrawButton(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  const RECT bounds = item.rcItem;
  const bool pushed = (item.itemState & ODS_SELECTED) != 0;
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  RECT face = bounds;
  DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
  const int shift = pushed ? 1 : 0;

  TPictureId glyph = TPictureId::AboutHome;
  int glyphWidth = 16;
  if (item.hwndItem == DonateBt) {
    glyph = disabled ? TPictureId::AboutDonateDisabled : TPictureId::AboutDonate;
    glyphWidth = 37;
  } else if (item.hwndItem == ContactBt) {
    glyph = TPictureId::AboutEnvelope;
  }
  wchar_t caption[32]{};
  const int length = GetWindowTextW(item.hwndItem, caption, static_cast<int>(std::size(caption)));
  const int w = Scale(glyphWidth);
  const int h = Scale(16);
  const int top = bounds.top + (bounds.bottom - bounds.top - h) / 2 + shift;
  // Picture then caption from the left, as on Linux; a picture alone is
  // centred.
  const int left = length > 0 ? bounds.left + Scale(4) + shift
                              : bounds.left + (bounds.right - bounds.left - w) / 2 + shift;
  DrawPicture(dc, Picture(glyph, CurrentDpi), left, top, w, h);
  if (length > 0) {
    const HGDIOBJ old = SelectObject(dc, ButtonFont);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, disabled ? GetSysColor(COLOR_GRAYTEXT) : ColorOf(TAboutForm::ButtonTextColor));
    RECT text{left + w + Scale(3), bounds.top + shift, bounds.right, bounds.bottom + shift};
    DrawTextW(dc, caption, length, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
  }
  if ((item.itemState & ODS_FOCUS) != 0 && (item.itemState & ODS_NOFOCUSRECT) == 0) {
    RECT focus = bounds;
    InflateRect(&focus, -Scale(3), -Scale(3));
    DrawFocusRect(dc, &focus);
  }
}

}  // namespace vantorel
