#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/tone.h"
#include "tempdir.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testfixture::TTempDir;

constexpr double Rate = 48000.0;      // the rate the tone asks for
constexpr size_t ToneFrames = 12000;  // 250 ms
constexpr size_t PauseFrames = 2400;  // 50 ms

const std::vector<TToneStep> BusyAlert = {{2300, 250}, {0, 50}, {2300, 250}, {0, 50}, {2300, 250}};

// Points ALSA at a configuration of our own for the life of the object.
class TAlsaConfig {
 public:
  TAlsaConfig(const fs::path& file, const std::string& text) {
    std::ofstream(file) << text;
    const char* old = std::getenv("ALSA_CONFIG_PATH");
    if (old != nullptr) Saved = old;
    setenv("ALSA_CONFIG_PATH", file.c_str(), 1);
  }
  ~TAlsaConfig() {
    if (Saved.empty()) {
      unsetenv("ALSA_CONFIG_PATH");
    } else {
      setenv("ALSA_CONFIG_PATH", Saved.c_str(), 1);
    }
  }

 private:
  std::string Saved;
};

// Frequency from rising zero crossings over the whole burst.
double Frequency(const int16_t* samples, size_t count) {
  int rising = 0;
  for (size_t i = 1; i < count; ++i) {
    if (samples[i - 1] < 0 && samples[i] >= 0) ++rising;
  }
  return rising / (static_cast<double>(count) / Rate);
}

int Peak(const int16_t* samples, size_t count) {
  int peak = 0;
  for (size_t i = 0; i < count; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
  return peak;
}

// An empty alert is taken only when the service is idle; this waits for
// that without asserting any time.
void WaitUntilIdle(ITone& tone) {
  for (int i = 0; i < 6000 && !tone.Play({}); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// The default PCM is ALSA's file plugin with a null slave, writing raw
// S16_LE into a FIFO that the test reads. The FIFO is also the handle on
// the device's pace: while the test does not read, the device cannot take
// more than the pipe holds, far less than one alert.
class Tone : public testing::Test {
 protected:
  void SetUp() override {
    // A reader that gives up must not kill the test through the writer.
    signal(SIGPIPE, SIG_IGN);
    ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
    Config = std::make_unique<TAlsaConfig>(Dir.Path() / "asound.conf",
                                           "pcm.!default {\n"
                                           "  type file\n"
                                           "  slave.pcm { type null }\n"
                                           "  file \"" +
                                               Fifo.string() +
                                               "\"\n"
                                               "  format \"raw\"\n"
                                               "}\n");
    OpenReader();
  }
  void TearDown() override {
    if (Reader >= 0) close(Reader);
  }
  void OpenReader() {
    if (Reader >= 0) close(Reader);
    // Non-blocking so the open does not wait for the writer; poll below
    // waits for its data.
    Reader = open(Fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(Reader, 0);
  }
  // Everything one playback writes, until the device is closed.
  std::vector<int16_t> ReadPlayback() {
    std::string bytes;
    char buffer[65536];
    for (;;) {
      pollfd p{Reader, POLLIN, 0};
      // Only a guard against a hang; no time is asserted.
      if (poll(&p, 1, 60000) <= 0) {
        ADD_FAILURE() << "the device was never closed";
        break;
      }
      ssize_t n = read(Reader, buffer, sizeof buffer);
      if (n == 0) break;
      if (n < 0) {
        if (errno == EAGAIN || errno == EINTR) continue;
        ADD_FAILURE() << "read: " << std::strerror(errno);
        break;
      }
      bytes.append(buffer, static_cast<size_t>(n));
    }
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
      samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                        (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    }
    return samples;
  }
  // Three 250 ms bursts at 2300 Hz, each followed but the last by 50 ms of
  // silence, and nothing else.
  static void ExpectBusyAlert(const std::vector<int16_t>& samples) {
    ASSERT_EQ(samples.size(), 3 * ToneFrames + 2 * PauseFrames);
    for (size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE("burst " + std::to_string(i + 1));
      const int16_t* burst = samples.data() + i * (ToneFrames + PauseFrames);
      EXPECT_NEAR(Frequency(burst, ToneFrames), 2300.0, 8.0);
      EXPECT_GT(Peak(burst, ToneFrames), 8000);
      // Ramps at both ends: the tone starts and stops without a click.
      EXPECT_LT(std::abs(burst[0]), 200);
      EXPECT_LT(std::abs(burst[ToneFrames - 1]), 200);
      if (i < 2) {
        EXPECT_EQ(Peak(burst + ToneFrames, PauseFrames), 0) << "the pause sounds";
      }
    }
  }

  TTempDir Dir;
  fs::path Fifo = Dir.Path() / "out.raw";
  std::unique_ptr<TAlsaConfig> Config;
  int Reader = -1;
};

TEST_F(Tone, BusyAlertPlaysThreeBurstsWithTheirPauses) {
  auto tone = CreateTone();
  ASSERT_NE(tone, nullptr);
  EXPECT_TRUE(tone->Play(BusyAlert));
  ExpectBusyAlert(ReadPlayback());
  WaitUntilIdle(*tone);
  EXPECT_EQ(tone->TakeFailure(), "") << "a device that plays is no failure";
}

// Nothing reads the device while the alerts are asked for: a service that
// played on the caller's thread would hang in the first call.
TEST_F(Tone, CallerIsNotHeldAndAnAlertDuringPlaybackIsDropped) {
  auto tone = CreateTone();
  EXPECT_TRUE(tone->Play(BusyAlert));
  EXPECT_FALSE(tone->Play({{1000, 250}}));
  EXPECT_FALSE(tone->Play(BusyAlert));
  // Only the first alert reaches the device: the 1000 Hz one never plays.
  ExpectBusyAlert(ReadPlayback());

  // Once it has ended, the next alert is taken again.
  WaitUntilIdle(*tone);
  OpenReader();
  EXPECT_TRUE(tone->Play(BusyAlert));
  ExpectBusyAlert(ReadPlayback());
}

// The samples of an alert are made once and kept: the same alert again
// sounds the same, and an alert with other steps sounds its own.
TEST_F(Tone, RepeatedAlertSoundsTheSameAndAnotherAlertItsOwnSteps) {
  auto tone = CreateTone();
  ASSERT_TRUE(tone->Play(BusyAlert));
  const std::vector<int16_t> first = ReadPlayback();
  ExpectBusyAlert(first);

  WaitUntilIdle(*tone);
  OpenReader();
  ASSERT_TRUE(tone->Play(BusyAlert));
  EXPECT_EQ(ReadPlayback(), first);

  WaitUntilIdle(*tone);
  OpenReader();
  ASSERT_TRUE(tone->Play({{1000, 250}, {0, 50}}));
  const std::vector<int16_t> other = ReadPlayback();
  ASSERT_EQ(other.size(), ToneFrames + PauseFrames);
  EXPECT_NEAR(Frequency(other.data(), ToneFrames), 1000.0, 8.0);
  EXPECT_EQ(Peak(other.data() + ToneFrames, PauseFrames), 0);
}

TEST(ToneDevice, MissingOrBrokenDeviceIsSilent) {
  struct TCase {
    std::string Name;
    std::string Config;
  };
  const TCase cases[] = {
      {"no such card", "pcm.!default { type hw card 97 device 0 }\n"},
      {"unknown plugin", "pcm.!default { type vantorel_no_such_plugin }\n"},
      {"damaged configuration", "pcm.!default { type file \n"},
      {"no default at all", "# nothing here\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    TAlsaConfig config(dir.Path() / "asound.conf", c.Config);
    testing::internal::CaptureStderr();
    {
      auto tone = CreateTone();
      EXPECT_TRUE(tone->Play(BusyAlert));
      WaitUntilIdle(*tone);
      // The reason, in words, for the window to tell; then no more.
      const std::string why = tone->TakeFailure();
      EXPECT_EQ(why.rfind("no sound device can be opened (", 0), 0u) << why;
      EXPECT_EQ(why.back(), ')') << why;
      EXPECT_GT(why.size(), std::string("no sound device can be opened ()").size()) << why;
      EXPECT_TRUE(tone->Play(BusyAlert));
      WaitUntilIdle(*tone);
      EXPECT_EQ(tone->TakeFailure(), "") << "told once in the service's life";
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    // One line of ours for the whole life of the tone; ALSA's own
    // diagnostics are kept off the terminal.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_EQ(errors.rfind("vantorel: no sound for the busy alert: ", 0), 0u) << errors;
  }
}

}  // namespace
}  // namespace vantorel
