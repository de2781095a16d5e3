#pragma once
// The About window on plain Win32: renders TAboutForm's state and forwards
// its clicks to TAboutForm's handlers, as the Qt dialog does on Linux. Here
// are the window and its controls; its design at the screen's DPI is in
// aboutlayout, its painting in aboutpaint, its message loop in modalloop.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "about/aboutform.h"
#include "gui/win32/aboutlayout.h"
#include "gui/win32/modalloop.h"

namespace vantorel {

// The window class, for tests and tools that look for the window.
inline constexpr const wchar_t* AboutWindowClass = L"VantorelAboutWindow";

// Extends the window frame into the client area by the margins (left, top,
// right, bottom); 0 or more when the frame now reaches in, negative when the
// desktop draws no glass (composition off or no window manager). The
// program hands in the platform's ExtendGlassFrame.
using TExtendFrame =
    std::function<int32_t(uint64_t windowId, int left, int top, int right, int bottom)>;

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
  UINT Dpi() const { return Places.Dpi(); }
  int Scale(int length) const { return Places.Scale(length); }
  // Handles the messages waiting in the queue, then returns.
  void ProcessMessages();

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void Create();
  void AddHints();
  // Fonts, the buttons' places and the gradient for the window's DPI.
  void Layout();
  // The window moved to a monitor of another DPI; `suggested` is the
  // system's rectangle for it.
  void FollowDpi(UINT dpi, const RECT& suggested);
  void Centre();
  void MakeGradient();
  // Asks for the glass frame as the form's look wants it.
  void ApplyLook();
  void Paint(HDC dc);
  void RunGuarded(const std::function<void()>& handler);

  HWND Owner;
  HINSTANCE Instance;
  TServices S;
  TModalLoop Loop;
  std::unique_ptr<TAboutForm> AboutForm;
  HWND Handle = nullptr;
  HWND Tips = nullptr;
  HWND HomeBt = nullptr;
  HWND DonateBt = nullptr;
  HWND ContactBt = nullptr;
  TAboutLayout Places;
  std::optional<TAboutFonts> Fonts;  // from the first Layout on
  HBITMAP Gradient = nullptr;
  bool GlassShown = false;  // the frame reaches into the client area
  bool LinkPressed = false;
};

}  // namespace vantorel
