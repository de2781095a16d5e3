#pragma once
// Requests to close the program that come from the operating system rather
// than from the window system (on Linux the termination signals). Each one
// reaches the close query like a close message from outside.
#include <memory>

namespace vantorel {

class ICloseRequests {
 public:
  virtual ~ICloseRequests() = default;
  // Takes the requests that arrived since the last call and returns how
  // many; called on the GUI thread when the renderer's loop is told that one
  // is waiting.
  virtual int Take() = 0;
};

// nullptr when outside requests cannot be received: the program then runs
// without them.
std::unique_ptr<ICloseRequests> CreateCloseRequests();

}  // namespace vantorel
