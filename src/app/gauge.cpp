/*
 * Each tick's load becomes a level in LoadLevel, PushLevel turns it into a slowly falling peak,
 * and StepBusyCount takes that displayed peak to time the busy alerts. The history and the count
 * belong to the caller and carry over between ticks.
 */
#include "app/gauge.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vantorel {

int RoundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  // Not nearbyint: the result must not depend on the floating-point
  // environment's rounding mode.
  double lower = std::floor(value);
  double fraction = value - lower;
  double result = lower;
  if (fraction > 0.5) {
    result = lower + 1.0;
  } else if (fraction == 0.5) {
    result = std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
  }
  return static_cast<int>(result);
}

int LoadLevel(double load) {
  return RoundHalfEven(16.0 * load);
}

int EnvelopeCap(int n, int i) {
  if (n < 1) return 0;
  // With ten entries the newest is capped at 17, entry 5 at 8 (8.5 rounds to even) and the oldest
  // at 2.
  double share = static_cast<double>(n - i) / static_cast<double>(n);
  return RoundHalfEven(share * static_cast<double>(PausedLevel));
}

int PushLevel(std::vector<int32_t>& history, int level) {
  history.insert(history.begin(), static_cast<int32_t>(level));
  if (history.size() > static_cast<size_t>(HistoryLength)) history.pop_back();
  int n = static_cast<int>(history.size());
  int32_t greatest = 0;
  for (int i = 0; i < n; ++i) {
    int32_t cap = EnvelopeCap(n, i);
    // The lowered value is stored, so a peak sinks as it ages.
    if (history[i] > cap) history[i] = cap;
    greatest = std::max(greatest, history[i]);
  }
  return greatest;
}

TBusyStep StepBusyCount(int32_t count, int displayed) {
  if (displayed == BusyLevel) {
    bool alert = false;
    // After an alert the count resumes at 501, so the next comes 100 busy ticks later.
    if (count >= BusyAlertThreshold) {
      alert = true;
      count = BusyCountAfterAlert;
    }
    return {count + 1, alert};
  }
  return {count > 0 ? count - 1 : count, false};
}

}  // namespace vantorel
