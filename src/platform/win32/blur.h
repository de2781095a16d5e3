#pragma once
// The glass frame of a window: the system frame drawn into the client area
// by the given margins. Windows only; the blur of the strip is in
// platform/blur.h.
#include <cstdint>

namespace vantorel {

// Status as the window manager gives it (0 on success, negative on error);
// BlurServiceMissing when it has no such service.
int32_t ExtendFrameIntoClientArea(uint64_t windowId, int left, int top, int right, int bottom);

// The glass frame as the form framework extends it: as above, but only
// while the desktop composes windows, since a window manager may take the
// margins and draw no glass at all (Wine's does). Without composition the
// status is DWM_E_COMPOSITIONDISABLED; switching the frame off (all margins
// 0) is always passed on.
int32_t ExtendGlassFrame(uint64_t windowId, int left, int top, int right, int bottom);

}  // namespace vantorel
