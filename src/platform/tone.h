#pragma once
// Tones for the busy alert, played on the service's own thread so that the
// GUI thread never waits for the sound device.
#include <memory>
#include <vector>

namespace vantorel {

// One step of an alert: a tone, or a pause when Frequency is 0.
struct TToneStep {
  unsigned Frequency = 0;
  unsigned DurationMs = 0;
  bool operator==(const TToneStep&) const = default;
};

class ITone {
 public:
  // Cuts short an alert that is playing and waits for the thread to end.
  virtual ~ITone() = default;
  // Starts the steps in order and returns at once. While an earlier alert
  // still plays the new one is dropped (false): alerts never queue up.
  // Silent, never an error, without a device. An empty alert plays nothing
  // and only tells whether an alert would be taken now.
  virtual bool Play(const std::vector<TToneStep>& alert) = 0;
};

std::unique_ptr<ITone> CreateTone();

}  // namespace vantorel
