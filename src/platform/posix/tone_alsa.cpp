// Tones through ALSA's default PCM, on a thread of their own. A missing,
// busy or failing device leaves the program silent: the alert is a nicety,
// never a reason for an error box; the window tells the reason once.

#include <alsa/asoundlib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "platform/toneworker.h"

namespace vantorel {
namespace {

constexpr unsigned SampleRate = 48000;
constexpr unsigned LatencyUs = 100000;
constexpr double Amplitude = 0.5 * 32767.0;
// Short ramps at both ends keep the speaker from clicking.
constexpr unsigned RampFrames = SampleRate / 500;  // 2 ms
constexpr int WaitStepMs = 50;

// ALSA prints its own diagnostics to stderr; one line of ours is enough.
void QuietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

// The whole alert as one stream: pauses are silence, so the device is
// opened once and the gaps are exact.
std::vector<int16_t> Samples(const std::vector<TToneStep>& alert) {
  std::vector<int16_t> samples;
  for (const TToneStep& step : alert) {
    const size_t frames = static_cast<size_t>(SampleRate) * step.DurationMs / 1000;
    const size_t start = samples.size();
    samples.resize(start + frames, 0);
    // Outside what a speaker and a 48 kHz stream can carry: keep the time.
    if (step.Frequency < 20 || step.Frequency >= SampleRate / 2) continue;
    const double phaseStep = 2.0 * std::numbers::pi * step.Frequency / SampleRate;
    for (size_t i = 0; i < frames; ++i) {
      double gain = 1.0;
      if (i < RampFrames) gain = static_cast<double>(i) / RampFrames;
      if (frames - 1 - i < RampFrames) gain = static_cast<double>(frames - 1 - i) / RampFrames;
      samples[start + i] =
          static_cast<int16_t>(std::lround(Amplitude * gain * std::sin(phaseStep * i)));
    }
  }
  return samples;
}

class TAlsaTone final : public TToneWorker {
 public:
  TAlsaTone() { snd_lib_error_set_handler(QuietAlsaErrors); }
  ~TAlsaTone() override { StopWorker(); }

 private:
  void PlayAlert(const std::vector<TToneStep>& alert) override {
    // The busy alert is the same every time, and a busy machine hears it
    // every ten seconds: its samples are made once.
    if (alert != SampledAlert) {
      SampledAlert = alert;
      AlertSamples = Samples(alert);
    }
    const std::vector<int16_t>& samples = AlertSamples;
    if (samples.empty()) return;
    snd_pcm_t* pcm = nullptr;
    // Non-blocking: a device that another program holds fails at once
    // instead of holding this thread until it is free.
    int rc = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (rc < 0) {
      Complain("no sound device can be opened", rc);
      return;
    }
    rc = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                            SampleRate, 1, LatencyUs);
    if (rc >= 0) rc = Write(pcm, samples);
    if (rc >= 0) rc = Drain(pcm);
    snd_pcm_close(pcm);
    if (rc < 0) Complain("the sound device does not play", rc);
  }

  int Write(snd_pcm_t* pcm, const std::vector<int16_t>& samples) {
    size_t done = 0;
    int recoveries = 0;
    while (done < samples.size()) {
      if (StopRequested()) return 0;
      snd_pcm_sframes_t n = snd_pcm_writei(pcm, samples.data() + done, samples.size() - done);
      if (n == -EAGAIN) {
        // The buffer is full; waiting in steps keeps the close of the
        // program from hanging on a device that stopped taking samples.
        snd_pcm_wait(pcm, WaitStepMs);
        continue;
      }
      if (n < 0) {
        // Underruns and suspends can be recovered; a device that keeps
        // failing is given up.
        int rc =
            ++recoveries > 3 ? static_cast<int>(n) : snd_pcm_recover(pcm, static_cast<int>(n), 1);
        if (rc < 0) return rc;
        continue;
      }
      done += static_cast<size_t>(n);
    }
    return 0;
  }

  int Drain(snd_pcm_t* pcm) {
    int rc = snd_pcm_drain(pcm);
    if (rc != -EAGAIN) return rc;
    while (snd_pcm_state(pcm) == SND_PCM_STATE_DRAINING && !StopRequested())
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return 0;
  }

  void Complain(const char* what, int rc) {
    if (Complained.exchange(true)) return;
    std::fprintf(stderr, "vantorel: no sound for the busy alert: %s\n", snd_strerror(rc));
    ReportFailure(std::string(what) + " (" + snd_strerror(rc) + ")");
  }

  std::atomic<bool> Complained = false;
  // Used by the worker thread only.
  std::vector<TToneStep> SampledAlert;
  std::vector<int16_t> AlertSamples;
};

}  // namespace

std::unique_ptr<ITone> CreateTone() {
  return std::make_unique<TAlsaTone>();
}

}  // namespace vantorel
