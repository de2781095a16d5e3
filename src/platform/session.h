#pragma once
// Start-up checks and outside close requests that come from the operating
// system rather than from the window system.

#include <string>

namespace vantorel {

struct TDisplayChoice {
  // A display can be reached, or the toolkit's platform was chosen by hand.
  bool Usable = false;
  // WAYLAND_DISPLAY names a compositor that does not answer while the X
  // display does: the toolkit must be told to use X11.
  bool UseX11 = false;
  // Why no display can be used, for the user.
  std::string Problem;
};

// Looks at QT_QPA_PLATFORM, WAYLAND_DISPLAY (a socket in XDG_RUNTIME_DIR, or
// a path) and DISPLAY, and tries to connect.
TDisplayChoice ChooseDisplay();

// Turns SIGTERM, SIGINT and SIGHUP into bytes on a pipe, so that the GUI
// thread can handle them as close requests; the handler does nothing but
// write. Returns the pipe's read end, or -1 when it cannot be set up.
int OpenCloseSignalPipe();
// Reads what is waiting on the pipe; returns the number of signals read.
int DrainCloseSignalPipe(int fd);

}  // namespace vantorel
