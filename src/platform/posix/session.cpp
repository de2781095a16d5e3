#include "platform/session.h"

#include <X11/Xlib.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <initializer_list>

namespace vantorel {
namespace {

int SignalWriteEnd = -1;

void OnCloseSignal(int) {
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

}  // namespace

bool DisplayAvailable() {
  if (Set("QT_QPA_PLATFORM") || Set("WAYLAND_DISPLAY")) return true;
  if (!Set("DISPLAY")) return false;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XCloseDisplay(display);
  return true;
}

int OpenCloseSignalPipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  SignalWriteEnd = fds[1];
  struct sigaction action = {};
  action.sa_handler = OnCloseSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
  return fds[0];
}

int DrainCloseSignalPipe(int fd) {
  char buffer[64];
  int total = 0;
  for (;;) {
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
