#pragma once
// Start-up checks and outside close requests that come from the operating
// system rather than from the window system.

namespace vantorel {

// true when a graphical display can be reached (X11 display that accepts a
// connection, a Wayland socket, or a toolkit platform chosen explicitly).
bool DisplayAvailable();

// Turns SIGTERM, SIGINT and SIGHUP into bytes on a pipe, so that the GUI
// thread can handle them as close requests; the handler does nothing but
// write. Returns the pipe's read end, or -1 when it cannot be set up.
int OpenCloseSignalPipe();
// Reads what is waiting on the pipe; returns the number of signals read.
int DrainCloseSignalPipe(int fd);

}  // namespace vantorel
