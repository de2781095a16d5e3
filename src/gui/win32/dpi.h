#pragma once
// Dots per inch as the system gives them to a per-monitor aware program,
// with the calls of Windows 10 looked up at run time so that older systems
// (and older Wine) fall back to the system-wide figures.

#include <windows.h>

namespace vantorel {

// 96 is 100 %.
inline constexpr UINT BaseDpi = 96;

// The DPI of the monitor the window is on; the screen's without a window or
// without GetDpiForWindow.
UINT WindowDpi(HWND window);

// The DPI of the monitor that shows the taskbar, where the notification area
// draws the tray icons; the primary monitor's without a taskbar, the
// screen's on systems without per-monitor DPI.
UINT TaskbarDpi();

// The system's small-icon size (SM_CXSMICON) for that DPI.
int SmallIconSize(UINT dpi);

// The window rectangle around the client rectangle `rect` for a window of
// those styles at that DPI.
void AdjustFrameForDpi(RECT& rect, DWORD style, DWORD exStyle, UINT dpi);

// `length` pixels at 96 dpi, at `dpi` (rounded).
inline int Scale(int length, UINT dpi) {
  return MulDiv(length, static_cast<int>(dpi), static_cast<int>(BaseDpi));
}

}  // namespace vantorel
