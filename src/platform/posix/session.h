#pragma once
// The Linux side of the session: the display check before the toolkit
// starts, and the termination signals as close requests on a pipe that the
// toolkit's loop watches.
#include <memory>
#include <string>

#include "platform/session.h"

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

// The close requests of the termination signals. One at a time: the signal
// handlers are the process's. Destroying it gives the signals back their
// default action.
class TSignalCloseRequests final : public ICloseRequests {
 public:
  explicit TSignalCloseRequests(int readEnd) : ReadEnd(readEnd) {}
  TSignalCloseRequests(const TSignalCloseRequests&) = delete;
  TSignalCloseRequests& operator=(const TSignalCloseRequests&) = delete;
  ~TSignalCloseRequests() override;

  // Readable while a request waits; the loop watches it and then calls Take.
  int Descriptor() const { return ReadEnd; }
  int Take() override;

 private:
  int ReadEnd;
};

// nullptr when the pipe cannot be made.
std::unique_ptr<TSignalCloseRequests> CreateSignalCloseRequests();

}  // namespace vantorel
