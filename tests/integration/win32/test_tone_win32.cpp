// The Windows tone service through its seam: the Beep and Sleep calls it
// makes, in order, on its own thread.
#include <gtest/gtest.h>
#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/win32/tone.h"

namespace vantorel {
namespace {

struct TCall {
  char Kind;  // 'B' beep, 'S' sleep
  unsigned A;
  unsigned B;
  bool operator==(const TCall&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TCall& c) {
  return os << c.Kind << "(" << c.A << "," << c.B << ")";
}

// Records the calls. Beeps can be held at a gate, as a real one holds its
// caller for the length of the tone; the answer Beep gives is settable.
class TRecorder {
 public:
  TBeepCall Beep() {
    return [this](unsigned f, unsigned ms) {
      std::unique_lock lock(Mutex);
      Calls.push_back({'B', f, ms});
      Changed.notify_all();
      Changed.wait(lock, [this] { return !Gated; });
      return BeepWorks;
    };
  }
  TSleepCall Sleep(bool real = false) {
    return [this, real](unsigned ms) {
      {
        std::lock_guard lock(Mutex);
        Calls.push_back({'S', ms, 0});
      }
      Changed.notify_all();
      if (real) ::Sleep(ms);
    };
  }
  void Gate(bool on) {
    {
      std::lock_guard lock(Mutex);
      Gated = on;
    }
    Changed.notify_all();
  }
  void WaitForCalls(size_t n) {
    std::unique_lock lock(Mutex);
    Changed.wait(lock, [&] { return Calls.size() >= n; });
  }
  // Consecutive sleeps joined: how the pauses are sliced is the service's
  // own business, their length is not.
  std::vector<TCall> Joined() {
    std::lock_guard lock(Mutex);
    std::vector<TCall> out;
    for (const TCall& c : Calls) {
      if (c.Kind == 'S' && !out.empty() && out.back().Kind == 'S')
        out.back().A += c.A;
      else
        out.push_back(c);
    }
    return out;
  }

  bool BeepWorks = true;

 private:
  std::mutex Mutex;
  std::condition_variable Changed;
  std::vector<TCall> Calls;
  bool Gated = false;
};

// Until the service takes alerts again; an empty alert only asks.
void WaitUntilIdle(ITone& tone) {
  while (!tone.Play({})) ::Sleep(1);
}

TEST(BeepToneTest, PlayReturnsWhileTheToneSoundsAndDropsAlertsMeanwhile) {
  TRecorder rec;
  rec.Gate(true);
  auto tone = CreateBeepTone(rec.Beep(), rec.Sleep());
  // Returns although the first Beep cannot end until the gate opens.
  ASSERT_TRUE(tone->Play({{440, 100}, {0, 120}, {880, 30}}));
  rec.WaitForCalls(1);
  EXPECT_FALSE(tone->Play({{1000, 10}}));
  EXPECT_FALSE(tone->Play({}));
  rec.Gate(false);
  WaitUntilIdle(*tone);
  EXPECT_EQ(rec.Joined(), (std::vector<TCall>{{'B', 440, 100}, {'S', 120, 0}, {'B', 880, 30}}));
  // Taken again once the first has ended.
  EXPECT_TRUE(tone->Play({{500, 5}}));
  WaitUntilIdle(*tone);
  EXPECT_EQ(rec.Joined().back(), (TCall{'B', 500, 5}));
}

// Tones Beep cannot sound, or that it refuses, keep their time in silence.
TEST(BeepToneTest, AlertKeepsItsLengthWhateverBeepDoes) {
  struct TCase {
    const char* Name;
    bool BeepWorks;
    std::vector<TToneStep> Alert;
    std::vector<TCall> Expected;
  };
  const TCase cases[] = {
      {"below the range", true, {{36, 60}}, {{'S', 60, 0}}},
      {"above the range", true, {{32768, 70}}, {{'S', 70, 0}}},
      {"range ends", true, {{37, 10}, {32767, 20}}, {{'B', 37, 10}, {'B', 32767, 20}}},
      {"refused", false, {{440, 80}}, {{'B', 440, 80}, {'S', 80, 0}}},
      {"empty steps", true, {{440, 0}, {0, 0}, {0, 30}}, {{'S', 30, 0}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRecorder rec;
    rec.BeepWorks = c.BeepWorks;
    auto tone = CreateBeepTone(rec.Beep(), rec.Sleep());
    ASSERT_TRUE(tone->Play(c.Alert));
    WaitUntilIdle(*tone);
    EXPECT_EQ(rec.Joined(), c.Expected);
  }
}

// Closing the program during a long pause ends the alert there.
TEST(BeepToneTest, DestructionCutsAPauseShort) {
  TRecorder rec;
  std::vector<TCall> calls;
  {
    auto tone = CreateBeepTone(rec.Beep(), rec.Sleep(true));
    ASSERT_TRUE(tone->Play({{440, 10}, {0, 600000}, {880, 10}}));
    rec.WaitForCalls(2);
  }
  calls = rec.Joined();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], (TCall{'B', 440, 10}));
  EXPECT_EQ(calls[1].Kind, 'S');
  EXPECT_LT(calls[1].A, 600000u);
}

TEST(BeepToneTest, SystemBeepPlaysAndEnds) {
  auto tone = CreateTone();
  EXPECT_TRUE(tone->Play({{880, 20}, {0, 20}, {660, 20}}));
  WaitUntilIdle(*tone);
  EXPECT_TRUE(tone->Play({{440, 20}}));
}

}  // namespace
}  // namespace vantorel
