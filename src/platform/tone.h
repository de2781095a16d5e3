#pragma once
// Tones for the busy alert, played on the service's own thread so that the
// GUI thread never waits for the sound device.
#include <memory>
#include <string>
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
  // Why an alert could not be heard (no device, a device that failed), in
  // words for the user; given once in the service's life, empty otherwise.
  // The window tells the user once, so a missing device is no nag.
  virtual std::string TakeFailure() = 0;
};

std::unique_ptr<ITone> CreateTone();

}  // namespace vantorel
