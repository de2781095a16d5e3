#pragma once
// The glass frame of a window: the system frame drawn into the client area
// by the given margins. Windows only; the blur of the strip is in
// platform/blur.h.
#include <cstdint>

namespace vantorel {

// Status as the window manager gives it (0 on success, negative on error);
// BlurServiceMissing when it has no such service.
int32_t ExtendFrameIntoClientArea(uint64_t windowId, int left, int top, int right, int bottom);

// ExtendGlassFrame (platform/blur.h) is this while the desktop composes;
// without composition its status is DWM_E_COMPOSITIONDISABLED.

}  // namespace vantorel
