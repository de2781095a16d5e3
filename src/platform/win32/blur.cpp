// Blur and glass through the desktop window manager. Its library is loaded
// at each call: systems without one (or without composition) still run the
// program, which then takes its flat look.

#include "platform/blur.h"

#include <windows.h>

#include "platform/win32/blur.h"

namespace vantorel {
namespace {

// The records as the window manager's library takes them; declared here as
// its header is not part of every tool chain.
struct TDwmBlurBehind {
  DWORD dwFlags;
  BOOL fEnable;
  HRGN hRgnBlur;
  BOOL fTransitionOnMaximized;
};
struct TDwmMargins {
  int cxLeftWidth;
  int cxRightWidth;
  int cyTopHeight;
  int cyBottomHeight;
};
using TEnableBlurProc = HRESULT(WINAPI*)(HWND, const TDwmBlurBehind*);
using TExtendFrameProc = HRESULT(WINAPI*)(HWND, const TDwmMargins*);
using TIsCompositionEnabledProc = HRESULT(WINAPI*)(BOOL*);

// DWM_E_COMPOSITIONDISABLED
constexpr int32_t CompositionDisabled = static_cast<int32_t>(0x80263001u);

class TDwmLibrary {
 public:
  TDwmLibrary() : Module(LoadLibraryW(L"dwmapi.dll")) {}
  ~TDwmLibrary() {
    if (Module != nullptr) FreeLibrary(Module);
  }
  TDwmLibrary(const TDwmLibrary&) = delete;
  TDwmLibrary& operator=(const TDwmLibrary&) = delete;

  bool Loaded() const { return Module != nullptr; }

  template <typename Proc>
  Proc Find(const char* name) const {
    if (Module == nullptr) return nullptr;
    return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(Module, name)));
  }

 private:
  HMODULE Module;
};

HWND WindowOf(uint64_t windowId) {
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(windowId));
}

int32_t ExtendFrame(const TDwmLibrary& library, uint64_t windowId, int left, int top, int right,
                    int bottom) {
  const auto extend = library.Find<TExtendFrameProc>("DwmExtendFrameIntoClientArea");
  if (extend == nullptr) return BlurServiceMissing;
  const TDwmMargins margins{left, right, top, bottom};
  return static_cast<int32_t>(extend(WindowOf(windowId), &margins));
}

}  // namespace

int32_t EnableBlurBehind(uint64_t windowId, bool enable, const TBlurRegion& region,
                         bool transitionOnMaximized, uint32_t flags) {
  const TDwmLibrary library;
  const auto enableBlur = library.Find<TEnableBlurProc>("DwmEnableBlurBehindWindow");
  if (enableBlur == nullptr) return BlurServiceMissing;
  TDwmBlurBehind blur{};
  blur.dwFlags = flags;
  blur.fEnable = enable ? -1 : 0;
  blur.fTransitionOnMaximized = transitionOnMaximized ? -1 : 0;
  // The window manager keeps its own copy of the region.
  HRGN rgn = nullptr;
  if ((flags & BlurBehindRegion) != 0)
    rgn = CreateRectRgn(region.Left, region.Top, region.Right, region.Bottom);
  blur.hRgnBlur = rgn;
  const HRESULT status = enableBlur(WindowOf(windowId), &blur);
  if (rgn != nullptr) DeleteObject(rgn);
  return static_cast<int32_t>(status);
}

int32_t ExtendFrameIntoClientArea(uint64_t windowId, int left, int top, int right, int bottom) {
  const TDwmLibrary library;
  return ExtendFrame(library, windowId, left, top, right, bottom);
}

int32_t ExtendGlassFrame(uint64_t windowId, int left, int top, int right, int bottom) {
  const TDwmLibrary library;
  if (!library.Loaded()) return BlurServiceMissing;
  const auto isComposing = library.Find<TIsCompositionEnabledProc>("DwmIsCompositionEnabled");
  BOOL composing = FALSE;
  const bool glass = isComposing != nullptr && SUCCEEDED(isComposing(&composing)) && composing;
  const bool off = left == 0 && top == 0 && right == 0 && bottom == 0;
  if (!glass && !off) return CompositionDisabled;
  return ExtendFrame(library, windowId, left, top, right, bottom);
}

}  // namespace vantorel
