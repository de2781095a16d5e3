// Small helper for the end-to-end tests: decodes stored texts, and closes a
// window the way its close box would (WM_DELETE_WINDOW), since the test
// desktop runs no window manager to draw one.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/codec.h"
#include "support/fixedtexts.h"

namespace {

// Parses the id with base 0, so both "0x1a00003" and plain decimal work, and text that is no
// number becomes window 0. The zeroed event is filled as a WM_PROTOCOLS client message. A result
// of 2 means no display could be opened; 0 means only that the request was sent, not that the
// window has closed.
int CloseWindow(const char* id) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 2;
  const Window window = std::strtoul(id, nullptr, 0);
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  // Format 32 makes the receiver read data.l, whose elements are longs even where a long has 64
  // bits.
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the X server delivers the event to the client that created the
  // window, whatever events it selected.
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
  XCloseDisplay(display);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && !std::strcmp(argv[1], "decode")) {
    std::fputs(vantorel::DecodeText(argv[2]).c_str(), stdout);
    return 0;
  }
  if (argc == 3 && !std::strcmp(argv[1], "close-window")) return CloseWindow(argv[2]);
  if (argc == 2 && !std::strcmp(argv[1], "stored-product-name")) {
    std::fputs(vantorel::ProductName, stdout);
    return 0;
  }
  if (argc == 3 && !std::strcmp(argv[1], "fixed")) {
    // Held as a std::string so that the chain below compares characters, not pointers.
    const std::string name = argv[2];
    const char* stored = name == "MakerSiteAddress"     ? vantorel::MakerSiteAddress
                         : name == "HomePageAddress"    ? vantorel::HomePageAddress
                         : name == "DonatePageAddress"  ? vantorel::DonatePageAddress
                         : name == "ContactPageAddress" ? vantorel::ContactPageAddress
                         : name == "ContactNameKey"     ? vantorel::ContactNameKey
                         : name == "ContactIdKey"       ? vantorel::ContactIdKey
                         : name == "MachineIdPrefix"    ? vantorel::MachineIdPrefix
                                                        : nullptr;
    // An unknown name prints nothing and gives 2, the same status as wrong usage.
    if (!stored) return 2;
    std::fputs(vantorel::DecodeText(stored).c_str(), stdout);
    return 0;
  }
  std::fprintf(
      stderr, "usage: e2e_tool decode TEXT | fixed NAME | stored-product-name | close-window ID\n");
  return 2;
}
