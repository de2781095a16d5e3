#pragma once
// Blocking tones for the busy alert.
#include <memory>

namespace vantorel {

class ITone {
 public:
  virtual ~ITone() = default;
  // Returns when the tone has ended; silent (never an error) without a device.
  virtual void Beep(unsigned frequency, unsigned durationMs) = 0;
  virtual void Sleep(unsigned durationMs) = 0;
};

std::unique_ptr<ITone> CreateTone();

}  // namespace vantorel
