#pragma once
// The arithmetic of one timer tick: sample level, falling-peak history and
// the busy-alert counter. Free of any window system so it can be driven from
// plain lists of loads.

#include <cstdint>
#include <vector>

namespace vantorel {

// Level shown while monitoring is paused; also the highest value the
// display can take.
inline constexpr int PausedLevel = 17;
inline constexpr int BusyLevel = 16;
inline constexpr int HistoryLength = 10;
inline constexpr int32_t BusyAlertThreshold = 600;
inline constexpr int32_t BusyCountAfterAlert = 500;

// Rounds to the nearest integer, exact halves to the even neighbour. Values
// beyond the int range saturate and NaN gives 0, so no input is undefined.
int RoundHalfEven(double value);

// 16 × load, rounded half to even. Not clamped to 0–16: the tick decides.
int LoadLevel(double load);

// Cap of entry i in a history of n entries: (n − i) / n × 17, rounded.
// 0 for n < 1.
int EnvelopeCap(int n, int i);

// Puts level at the head of history (newest first), keeps at most ten
// entries, clamps every entry under the envelope and returns the greatest
// entry (at least 0). Allocates nothing once history.capacity() >= 11.
int PushLevel(std::vector<int32_t>& history, int level);

struct TBusyStep {
  int32_t Count;
  bool Alert;
};

// One tick's step of the busy counter for the displayed level. On an alert
// the counter went through 500 before the increment; the caller stores 500,
// posts and logs first, and only then stores Count, so that a failed log
// write skips the increment.
TBusyStep StepBusyCount(int32_t count, int displayed);

}  // namespace vantorel
