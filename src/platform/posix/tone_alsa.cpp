// Tones through ALSA's default PCM. A missing or failing device leaves the
// program silent: the alert is a nicety, never a reason for an error box.

#include <alsa/asoundlib.h>

#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <thread>
#include <vector>

#include "platform/tone.h"

namespace vantorel {
namespace {

constexpr unsigned SampleRate = 48000;
constexpr unsigned LatencyUs = 100000;
constexpr double Amplitude = 0.5 * 32767.0;
// Short ramps at both ends keep the speaker from clicking.
constexpr unsigned RampFrames = SampleRate / 500;  // 2 ms

// ALSA prints its own diagnostics to stderr; one line of ours is enough.
void QuietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

class TAlsaTone : public ITone {
 public:
  TAlsaTone() { snd_lib_error_set_handler(QuietAlsaErrors); }

  void Beep(unsigned frequency, unsigned durationMs) override {
    if (durationMs == 0) return;
    // Outside what a speaker and a 48 kHz stream can carry: keep the time.
    if (frequency < 20 || frequency >= SampleRate / 2) {
      Sleep(durationMs);
      return;
    }
    snd_pcm_t* pcm = nullptr;
    int rc = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0);
    if (rc < 0) {
      Complain(rc);
      return;
    }
    rc = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                            SampleRate, 1, LatencyUs);
    if (rc >= 0) rc = Play(pcm, Samples(frequency, durationMs));
    if (rc >= 0) rc = snd_pcm_drain(pcm);
    snd_pcm_close(pcm);
    if (rc < 0) Complain(rc);
  }

  void Sleep(unsigned durationMs) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(durationMs));
  }

 private:
  static std::vector<int16_t> Samples(unsigned frequency, unsigned durationMs) {
    const size_t frames = static_cast<size_t>(SampleRate) * durationMs / 1000;
    std::vector<int16_t> samples(frames);
    const double step = 2.0 * std::numbers::pi * frequency / SampleRate;
    for (size_t i = 0; i < frames; ++i) {
      double gain = 1.0;
      if (i < RampFrames) gain = static_cast<double>(i) / RampFrames;
      if (frames - 1 - i < RampFrames) gain = static_cast<double>(frames - 1 - i) / RampFrames;
      samples[i] = static_cast<int16_t>(std::lround(Amplitude * gain * std::sin(step * i)));
    }
    return samples;
  }

  static int Play(snd_pcm_t* pcm, const std::vector<int16_t>& samples) {
    size_t done = 0;
    int recoveries = 0;
    while (done < samples.size()) {
      snd_pcm_sframes_t n = snd_pcm_writei(pcm, samples.data() + done, samples.size() - done);
      if (n < 0) {
        // Underruns and suspends can be recovered; a device that keeps
        // failing must not hold the GUI thread.
        int rc =
            ++recoveries > 3 ? static_cast<int>(n) : snd_pcm_recover(pcm, static_cast<int>(n), 1);
        if (rc < 0) return rc;
        continue;
      }
      done += static_cast<size_t>(n);
    }
    return 0;
  }

  void Complain(int rc) {
    if (Complained) return;
    Complained = true;
    std::fprintf(stderr, "vantorel: no sound for the busy alert: %s\n", snd_strerror(rc));
  }

  bool Complained = false;
};

}  // namespace

std::unique_ptr<ITone> CreateTone() {
  return std::make_unique<TAlsaTone>();
}

}  // namespace vantorel
