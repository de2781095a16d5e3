#pragma once
// For the benchmark's builds only: processor sources that decide what the
// gauge shows, while the real source is still read on every sample, as the
// shipped program does.
#include <memory>

#include "platform/processortimes.h"

namespace vantorel {

enum class TBenchPattern {
  // The busiest processor swings between full and idle on every sample: the
  // shown level changes on every tick, the worst case for icon updates.
  Flip,
  // Every processor reads as idle: the icon never changes, so what is left
  // is the cost of the tick itself.
  Still,
};

// Takes each reading from inner, then overwrites every processor's times.
std::unique_ptr<IProcessorTimesSource> CreateBenchSource(
    std::unique_ptr<IProcessorTimesSource> inner, TBenchPattern pattern);

}  // namespace vantorel
