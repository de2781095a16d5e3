/*
 * Answers DPI questions with the newer Windows calls where the system has them, and with older
 * calls where they are absent or fail. Each lookup is a function-local static, made on first use
 * and then kept. The window and taskbar queries both end in ScreenDpi, which itself ends in
 * BaseDpi, so callers get a DPI above zero.
 */
#include "gui/win32/dpi.h"

namespace vantorel {
namespace {

template <typename TFunction>
TFunction User32Function(const char* name) {
  // Takes no reference on the module: user32 stays loaded for as long as the program has windows.
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (!user32) return nullptr;
  // The cast through void (*)() keeps GCC's -Wcast-function-type quiet.
  return reinterpret_cast<TFunction>(reinterpret_cast<void (*)()>(GetProcAddress(user32, name)));
}

UINT ScreenDpi() {
  HDC screen = GetDC(nullptr);
  if (!screen) return BaseDpi;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : BaseDpi;
}

}  // namespace

UINT WindowDpi(HWND window) {
  using TGetDpiForWindow = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = User32Function<TGetDpiForWindow>("GetDpiForWindow");
  if (window && getDpiForWindow) {
    const UINT dpi = getDpiForWindow(window);
    if (dpi > 0) return dpi;
  }
  return ScreenDpi();
}

UINT TaskbarDpi() {
  using TGetDpiForMonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  static const auto getDpiForMonitor = [] {
    // Unlike user32, shcore may not be loaded yet. It is not released, because the function
    // pointer is kept for later calls.
    HMODULE shcore = LoadLibraryW(L"shcore.dll");
    return shcore ? reinterpret_cast<TGetDpiForMonitor>(
                        reinterpret_cast<void (*)()>(GetProcAddress(shcore, "GetDpiForMonitor")))
                  : nullptr;
  }();
  HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
  HMONITOR monitor = taskbar ? MonitorFromWindow(taskbar, MONITOR_DEFAULTTOPRIMARY)
                             : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  UINT x = 0, y = 0;
  constexpr int EffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
  if (monitor && getDpiForMonitor && getDpiForMonitor(monitor, EffectiveDpi, &x, &y) == S_OK &&
      y > 0)
    return y;
  return ScreenDpi();
}

int SmallIconSize(UINT dpi) {
  using TGetSystemMetricsForDpi = int(WINAPI*)(int, UINT);
  static const auto getSystemMetricsForDpi =
      User32Function<TGetSystemMetricsForDpi>("GetSystemMetricsForDpi");
  int size = 0;
  if (getSystemMetricsForDpi) size = getSystemMetricsForDpi(SM_CXSMICON, dpi);
  if (size <= 0) size = GetSystemMetrics(SM_CXSMICON);
  // 16 is the last resort, so the size is never zero.
  return size > 0 ? size : 16;
}

void AdjustFrameForDpi(RECT& rect, DWORD style, DWORD exStyle, UINT dpi) {
  using TAdjustWindowRectExForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  static const auto adjustForDpi =
      User32Function<TAdjustWindowRectExForDpi>("AdjustWindowRectExForDpi");
  if (adjustForDpi && adjustForDpi(&rect, style, FALSE, exStyle, dpi)) return;
  // This call knows no DPI and gives the frame at the system's own scale.
  AdjustWindowRectEx(&rect, style, FALSE, exStyle);
}

}  // namespace vantorel
