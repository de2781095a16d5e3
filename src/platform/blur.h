#pragma once
// Blur behind part of a window, where the desktop offers it.
#include <cstdint>

namespace vantorel {

// Rectangle in the window's client coordinates; Right and Bottom are
// exclusive.
struct TBlurRegion {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
};

// Flag bits: the enable switch is honoured, the region is honoured.
constexpr uint32_t BlurBehindEnable = 1;
constexpr uint32_t BlurBehindRegion = 2;

// Status of the blur request: 0 on success, a negative error status
// otherwise, and -1 when the desktop has no blur service at all (callers
// take -1 as "draw the flat look").
constexpr int32_t BlurServiceMissing = -1;
// The request reached the service and failed (the window is gone, say).
constexpr int32_t BlurRequestFailed = -2147467259;

// windowId is the native window (an X11 window id on Linux; 0 for none).
int32_t EnableBlurBehind(uint64_t windowId, bool enable, const TBlurRegion& region,
                         bool transitionOnMaximized, uint32_t flags);

// The glass frame: the system's window frame drawn into the client area by
// the margins, only while the desktop composes windows (a window manager may
// take the margins and draw no glass at all, as Wine's does). 0 or more when
// the frame now reaches in; negative when no glass is drawn, and
// BlurServiceMissing where the system has no such frame (Linux). Switching
// the frame off (all margins 0) is always passed on.
int32_t ExtendGlassFrame(uint64_t windowId, int left, int top, int right, int bottom);

}  // namespace vantorel
