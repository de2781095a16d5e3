// Tones through Beep, on a thread of their own: Beep returns only when its
// tone has ended. A refused tone keeps its time in silence, so an alert
// lasts as long with a speaker as without one.

#include "platform/win32/tone.h"

#include <windows.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/toneworker.h"

namespace vantorel {
namespace {

// What Beep accepts.
constexpr unsigned LowestFrequency = 37;
constexpr unsigned HighestFrequency = 32767;
// Pauses are slept in slices so that the close of the program never waits
// long for an alert to end.
constexpr unsigned SleepSliceMs = 50;

class TBeepTone final : public TToneWorker {
 public:
  TBeepTone(TBeepCall beep, TSleepCall sleep) : Beep(std::move(beep)), Sleep(std::move(sleep)) {}
  ~TBeepTone() override { StopWorker(); }

 private:
  void Pause(unsigned durationMs) {
    while (durationMs > 0 && !StopRequested()) {
      const unsigned slice = std::min(durationMs, SleepSliceMs);
      Sleep(slice);
      durationMs -= slice;
    }
  }

  void PlayAlert(const std::vector<TToneStep>& alert) override {
    for (const TToneStep& step : alert) {
      if (StopRequested()) return;
      if (step.DurationMs == 0) continue;
      const bool audible = step.Frequency >= LowestFrequency && step.Frequency <= HighestFrequency;
      if (audible && Beep(step.Frequency, step.DurationMs)) continue;
      Pause(step.DurationMs);
    }
  }

  TBeepCall Beep;
  TSleepCall Sleep;
};

}  // namespace

std::unique_ptr<ITone> CreateBeepTone(TBeepCall beep, TSleepCall sleep) {
  return std::make_unique<TBeepTone>(std::move(beep), std::move(sleep));
}

std::unique_ptr<ITone> CreateTone() {
  return CreateBeepTone([](unsigned f, unsigned ms) { return ::Beep(f, ms) != 0; },
                        [](unsigned ms) { ::Sleep(ms); });
}

}  // namespace vantorel
