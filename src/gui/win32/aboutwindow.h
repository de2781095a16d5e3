#pragma once
// The About window on plain Win32: renders TAboutForm's state and forwards
// its clicks to TAboutForm's handlers, as the Qt dialog does on Linux.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "about/aboutform.h"

namespace vantorel {

// The window class, for tests and tools that look for the window.
inline constexpr const wchar_t* AboutWindowClass = L"VantorelAboutWindow";

// Control ids of the three buttons.
enum TAboutButtonId : int { HomeBtId = 101, DonateBtId = 102, ContactBtId = 103 };

// Extends the window frame into the client area by the margins (left, top,
// right, bottom); 0 or more when the frame now reaches in, negative when the
// desktop draws no glass (composition off or no window manager).
using TExtendFrame =
    std::function<int32_t(uint64_t windowId, int left, int top, int right, int bottom)>;

// The glass frame as the form framework extends it: through
// ExtendFrameIntoClientArea, and only while the desktop composes windows
// (a window manager may take the margins without drawing any glass).
int32_t ExtendGlassFrame(uint64_t windowId, int left, int top, int right, int bottom);

class TWin32AboutWindow {
 public:
  // Runs an event handler; an exception it raises is shown in the error box.
  using TGuard = std::function<void(const std::function<void()>& handler)>;
  // Sees every message the window's loops take from the queue before it is
  // dispatched; true swallows it (the program's Alt+F4 filter).
  using TMessageFilter = std::function<bool(const MSG& message)>;

  struct TServices {
    ISystemInfo* SystemInfo = nullptr;
    TOpenInBrowser OpenInBrowser;
    TEnableBlurBehind EnableBlurBehind;
    TExtendFrame ExtendFrame;
    TGuard Guard;
    TMessageFilter Filter;
  };

  // The owner keeps the window above it and is the program's hidden main
  // window; it may be null. The services must outlive the window.
  TWin32AboutWindow(HWND owner, HINSTANCE instance, TServices services);
  ~TWin32AboutWindow();
  TWin32AboutWindow(const TWin32AboutWindow&) = delete;
  TWin32AboutWindow& operator=(const TWin32AboutWindow&) = delete;

  // Shows the window (each showing asks for blur and paints the gradient)
  // and returns at once.
  void Show();
  // Runs the window's own message loop until it is closed. A quit request
  // closes it and is passed on to the loop outside.
  void RunModal();
  // Show and RunModal.
  void ShowModal();
  // Closes the window as its close box does.
  void Close();

  HWND Window() const { return Handle; }
  HWND ToolTips() const { return Tips; }
  HWND Button(TAboutButtonId id) const;
  const TAboutForm& Form() const { return *AboutForm; }
  // The window's DPI and a length of the 96-dpi design scaled to it.
  UINT Dpi() const { return CurrentDpi; }
  int Scale(int length) const;
  // Handles the messages waiting in the queue, then returns.
  void ProcessMessages();

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool DialogKey(const MSG& message);
  // One message from the queue: the filter, the dialog keys, then the window.
  void Take(const MSG& message);
  void Create();
  void Layout();
  void Centre();
  SIZE FrameSize() const;
  void ApplyLook();
  void MakeFonts();
  void FreeFonts();
  void MakeGradient();
  void Paint(HDC dc);
  void Render(HDC dc, int width, int height, COLORREF glassBackground);
  void DrawButton(const DRAWITEMSTRUCT& item);
  void RunGuarded(const std::function<void()>& handler);
  RECT Rect(int left, int top, int width, int height) const;
  RECT LinkRect() const;

  HWND Owner;
  HINSTANCE Instance;
  TServices S;
  std::unique_ptr<TAboutForm> AboutForm;
  HWND Handle = nullptr;
  HWND Tips = nullptr;
  HWND HomeBt = nullptr;
  HWND DonateBt = nullptr;
  HWND ContactBt = nullptr;
  UINT CurrentDpi = 96;
  HFONT TahomaFont = nullptr;
  HFONT TitleFont = nullptr;
  HFONT ButtonFont = nullptr;
  HBITMAP Gradient = nullptr;
  bool GlassShown = false;  // the frame reaches into the client area
  bool LinkPressed = false;
};

// Glass pixels from two renderings of the same content, one over black and
// one over white: the difference gives the content's coverage, which is laid
// over the glass tint (premultiplied 0xAARRGGBB).
uint32_t GlassPixel(uint32_t overBlack, uint32_t overWhite, uint32_t tint);

}  // namespace vantorel
