/*
 * Probes for a display by connecting to it, and carries termination signals through a pipe whose
 * write end sits in one process-wide variable. The handler writes a byte, the read end becomes
 * readable, and Take drains the pipe into a count. The order matters at both ends: the write end
 * is stored before the handlers are installed, and the default actions come back before it is
 * closed.
 */
#include "platform/posix/session.h"

#include <X11/Xlib.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace vantorel {
namespace {

int SignalWriteEnd = -1;

void OnCloseSignal(int) {
  // The handler can interrupt code between a failed call and its look at errno, and write may
  // change errno.
  const int saved = errno;
  const char byte = 1;
  // Nothing else is safe here; a full pipe already holds a pending close.
  [[maybe_unused]] ssize_t n = write(SignalWriteEnd, &byte, 1);
  errno = saved;
}

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// Call only when WAYLAND_DISPLAY is set: a null from getenv must not reach the std::string.
bool WaylandReachable() {
  std::string path = std::getenv("WAYLAND_DISPLAY");
  if (path[0] != '/') {
    if (!Set("XDG_RUNTIME_DIR")) return false;
    // A bare name is a socket in the runtime folder: "wayland-0" with /run/user/1000 gives
    // /run/user/1000/wayland-0.
    path = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/" + path;
  }
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  // The copy below includes the NUL, so a path that fills sun_path exactly is already too long.
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool connected =
      connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

bool X11Reachable() {
  if (!Set("DISPLAY")) return false;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XCloseDisplay(display);
  return true;
}

}  // namespace

TDisplayChoice ChooseDisplay() {
  TDisplayChoice choice;
  // A platform chosen by hand is accepted without a probe.
  if (Set("QT_QPA_PLATFORM")) {
    choice.Usable = true;
    return choice;
  }
  const bool waylandNamed = Set("WAYLAND_DISPLAY");
  if (waylandNamed && WaylandReachable()) {
    choice.Usable = true;
    return choice;
  }
  if (X11Reachable()) {
    choice.Usable = true;
    // A named Wayland display has already failed here; without one the toolkit needs no hint.
    choice.UseX11 = waylandNamed;
    return choice;
  }
  std::string problem;
  if (waylandNamed)
    problem =
        std::string("the Wayland display '") + std::getenv("WAYLAND_DISPLAY") + "' does not answer";
  if (Set("DISPLAY"))
    problem += std::string(problem.empty() ? "" : " and ") + "the X display '" +
               std::getenv("DISPLAY") + "' cannot be opened";
  else if (problem.empty())
    problem = "neither DISPLAY nor WAYLAND_DISPLAY is set";
  else
    problem += " and DISPLAY is not set";
  choice.Problem = problem;
  return choice;
}

int OpenCloseSignalPipe() {
  int fds[2];
  // Non-blocking serves both ends: the handler can't stall on a full pipe, and draining stops when
  // nothing is left.
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  SignalWriteEnd = fds[1];
  struct sigaction action = {};
  action.sa_handler = OnCloseSignal;
  sigemptyset(&action.sa_mask);
  // Restarts many interrupted system calls, so that a signal doesn't surface as EINTR throughout
  // the program.
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
  return fds[0];
}

TSignalCloseRequests::~TSignalCloseRequests() {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
  // No handler writes any more, so the write end can go.
  if (SignalWriteEnd >= 0) close(SignalWriteEnd);
  SignalWriteEnd = -1;
  close(ReadEnd);
}

int TSignalCloseRequests::Take() {
  return DrainCloseSignalPipe(ReadEnd);
}

std::unique_ptr<TSignalCloseRequests> CreateSignalCloseRequests() {
  const int readEnd = OpenCloseSignalPipe();
  if (readEnd < 0) return nullptr;
  return std::make_unique<TSignalCloseRequests>(readEnd);
}

std::unique_ptr<ICloseRequests> CreateCloseRequests() {
  return CreateSignalCloseRequests();
}

int DrainCloseSignalPipe(int fd) {
  char buffer[64];
  int total = 0;
  for (;;) {
    // With 70 bytes waiting, the reads give 64 and 6, the next one fails with EAGAIN, and 70 is
    // returned.
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      total += static_cast<int>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return total;
  }
}

}  // namespace vantorel
