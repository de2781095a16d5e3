#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <string>

#include "platform/blur.h"

namespace vantorel {
namespace {

// Xlib's default handler ends the process on any protocol error; a window id
// that has gone away must only fail this request.
int ErrorCount = 0;
int CountError(Display*, XErrorEvent*) {
  ++ErrorCount;
  return 0;
}

class TErrorTrap {
 public:
  explicit TErrorTrap(Display* display) : Dpy(display) {
    ErrorCount = 0;
    Previous = XSetErrorHandler(CountError);
  }
  ~TErrorTrap() { XSetErrorHandler(Previous); }
  TErrorTrap(const TErrorTrap&) = delete;
  TErrorTrap& operator=(const TErrorTrap&) = delete;
  bool Failed() {
    XSync(Dpy, False);
    return ErrorCount != 0;
  }

 private:
  Display* Dpy;
  int (*Previous)(Display*, XErrorEvent*) = nullptr;
};

class TDisplay {
 public:
  TDisplay() {
    const char* name = std::getenv("DISPLAY");
    if (name != nullptr && name[0] != '\0') Dpy = XOpenDisplay(name);
  }
  ~TDisplay() {
    if (Dpy != nullptr) XCloseDisplay(Dpy);
  }
  TDisplay(const TDisplay&) = delete;
  TDisplay& operator=(const TDisplay&) = delete;
  Display* Dpy = nullptr;
};

}  // namespace

int32_t EnableBlurBehind(uint64_t windowId, bool enable, const TBlurRegion& region,
                         bool transitionOnMaximized, uint32_t flags) {
  (void)transitionOnMaximized;  // X11 has no maximise transition to blur
  if (windowId == 0) return BlurServiceMissing;
  TDisplay display;
  Display* dpy = display.Dpy;
  if (dpy == nullptr) return BlurServiceMissing;
  const Window window = static_cast<Window>(windowId);

  TErrorTrap trap(dpy);
  XWindowAttributes attributes;
  if (XGetWindowAttributes(dpy, window, &attributes) == 0 || trap.Failed())
    return BlurRequestFailed;
  const int screen = XScreenNumberOfScreen(attributes.screen);

  // Blur needs a compositing manager, which owns this selection while it runs.
  const std::string selection = "_NET_WM_CM_S" + std::to_string(screen);
  const Atom cmAtom = XInternAtom(dpy, selection.c_str(), False);
  if (XGetSelectionOwner(dpy, cmAtom) == None) return BlurServiceMissing;

  const Atom blurAtom = XInternAtom(dpy, "_KDE_NET_WM_BLUR_BEHIND_REGION", False);
  const bool blurOn = (flags & BlurBehindEnable) != 0 ? enable : true;
  if (!blurOn) {
    XDeleteProperty(dpy, window, blurAtom);
  } else if ((flags & BlurBehindRegion) == 0) {
    // An empty list asks for the whole window to be blurred.
    XChangeProperty(dpy, window, blurAtom, XA_CARDINAL, 32, PropModeReplace, nullptr, 0);
  } else if (region.Right <= region.Left || region.Bottom <= region.Top) {
    // An empty region blurs nothing; the empty list would mean everything.
    XDeleteProperty(dpy, window, blurAtom);
  } else {
    // Format 32 properties are passed as longs, whatever their wire size.
    const long box[4] = {region.Left, region.Top, long{region.Right} - region.Left,
                         long{region.Bottom} - region.Top};
    XChangeProperty(dpy, window, blurAtom, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(box), 4);
  }
  if (trap.Failed()) return BlurRequestFailed;
  return 0;
}

// X11 window managers draw no frame into a window's client area.
int32_t ExtendGlassFrame(uint64_t, int, int, int, int) {
  return BlurServiceMissing;
}

}  // namespace vantorel
