// Tones through Beep, on a thread of their own: Beep returns only when its
// tone has ended. A refused tone keeps its time in silence, so an alert
// lasts as long with a speaker as without one.

#include "platform/win32/tone.h"

#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace vantorel {
namespace {

// What Beep accepts.
constexpr unsigned LowestFrequency = 37;
constexpr unsigned HighestFrequency = 32767;
// Pauses are slept in slices so that the close of the program never waits
// long for an alert to end.
constexpr unsigned SleepSliceMs = 50;

class TBeepTone final : public ITone {
 public:
  TBeepTone(TBeepCall beep, TSleepCall sleep) : Beep(std::move(beep)), Sleep(std::move(sleep)) {
    Worker = std::thread([this] { Run(); });
  }
  ~TBeepTone() override {
    {
      std::lock_guard lock(Mutex);
      Stopping = true;
    }
    Wake.notify_all();
    Worker.join();
  }
  TBeepTone(const TBeepTone&) = delete;
  TBeepTone& operator=(const TBeepTone&) = delete;

  bool Play(const std::vector<TToneStep>& alert) override {
    {
      std::lock_guard lock(Mutex);
      if (Busy || Stopping) return false;
      if (alert.empty()) return true;
      Busy = true;
      Pending = alert;
    }
    Wake.notify_all();
    return true;
  }

 private:
  void Run() {
    std::unique_lock lock(Mutex);
    for (;;) {
      Wake.wait(lock, [this] { return Stopping || Busy; });
      if (Stopping) return;
      std::vector<TToneStep> alert = std::move(Pending);
      lock.unlock();
      PlayAlert(alert);
      lock.lock();
      Busy = false;
    }
  }

  bool StopRequested() {
    std::lock_guard lock(Mutex);
    return Stopping;
  }

  void Pause(unsigned durationMs) {
    while (durationMs > 0 && !StopRequested()) {
      const unsigned slice = std::min(durationMs, SleepSliceMs);
      Sleep(slice);
      durationMs -= slice;
    }
  }

  void PlayAlert(const std::vector<TToneStep>& alert) {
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
  std::mutex Mutex;
  std::condition_variable Wake;
  bool Busy = false;
  bool Stopping = false;
  std::vector<TToneStep> Pending;
  std::thread Worker;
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
