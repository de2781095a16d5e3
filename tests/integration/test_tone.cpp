#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/tone.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double Rate = 48000.0;  // the rate the tone asks for

class TTempDir {
 public:
  TTempDir() {
    std::string pattern = (fs::temp_directory_path() / "vantorel-tone-XXXXXX").string();
    Path = mkdtemp(pattern.data());
  }
  ~TTempDir() {
    std::error_code ignored;
    fs::remove_all(Path, ignored);
  }
  fs::path Path;
};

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

std::vector<int16_t> ReadSamples(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                      (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
  }
  return samples;
}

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

// The file plugin records what the program plays, in raw S16_LE; its null
// slave plays nothing and takes the samples as fast as they come, so the
// recording shows the samples, not the timing. Each tone opens the device
// anew and rewrites the file, so the test takes the file away after every
// call: a tone must leave one 250 ms burst, a pause must leave nothing.
TEST(Tone, BusyAlertSequenceWritesThreeBursts) {
  TTempDir dir;
  const fs::path raw = dir.Path / "out.raw";
  TAlsaConfig config(dir.Path / "asound.conf",
                     "pcm.!default {\n"
                     "  type file\n"
                     "  slave.pcm { type null }\n"
                     "  file \"" +
                         raw.string() +
                         "\"\n"
                         "  format \"raw\"\n"
                         "}\n");
  auto tone = CreateTone();
  ASSERT_NE(tone, nullptr);

  std::vector<std::vector<int16_t>> bursts;
  std::vector<double> pauseMs;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      auto start = Clock::now();
      tone->Sleep(50);
      pauseMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      EXPECT_FALSE(fs::exists(raw)) << "the pause wrote samples";
    }
    auto start = Clock::now();
    tone->Beep(2300, 250);
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("beep %d: %.1f ms (the null sink does not pace playback)\n", i + 1, ms);
    ASSERT_TRUE(fs::exists(raw)) << "tone " << i + 1 << " wrote nothing";
    bursts.push_back(ReadSamples(raw));
    fs::remove(raw);
  }
  for (double ms : pauseMs) EXPECT_GE(ms, 50.0);

  const size_t frames = static_cast<size_t>(Rate * 0.250);
  ASSERT_EQ(bursts.size(), 3u);
  for (size_t i = 0; i < bursts.size(); ++i) {
    SCOPED_TRACE("burst " + std::to_string(i + 1));
    const std::vector<int16_t>& burst = bursts[i];
    ASSERT_EQ(burst.size(), frames);
    EXPECT_NEAR(Frequency(burst.data(), frames), 2300.0, 8.0);
    EXPECT_GT(Peak(burst.data(), frames), 8000);
    // Ramps at both ends: the tone starts and stops without a click.
    EXPECT_LT(std::abs(burst.front()), 200);
    EXPECT_LT(std::abs(burst.back()), 200);
  }
}

TEST(Tone, MissingOrBrokenDeviceIsSilent) {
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
    TAlsaConfig config(dir.Path / "asound.conf", c.Config);
    auto tone = CreateTone();
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW({
      tone->Beep(2300, 250);
      tone->Sleep(5);
      tone->Beep(2300, 250);
    });
    const std::string errors = testing::internal::GetCapturedStderr();
    // One line of ours for the whole life of the tone; ALSA's own
    // diagnostics are kept off the terminal.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_EQ(errors.rfind("vantorel: no sound for the busy alert: ", 0), 0u) << errors;
  }
}

}  // namespace
}  // namespace vantorel
