/*
 * Wraps another processor source: a successful inner read supplies the processor count, then one
 * shared set of made-up running totals replaces the overall times and those of each counted
 * processor.
 */
#include "benchsource.h"

namespace vantorel {
namespace {

constexpr uint64_t Step = 10;

class TBenchSource final : public IProcessorTimesSource {
 public:
  TBenchSource(std::unique_ptr<IProcessorTimesSource> inner, TBenchPattern pattern)
      : Inner(std::move(inner)), Pattern(pattern) {}

  bool Read(TProcessorTimesReading& reading) override {
    // A failed inner read returns before Busy or Times move, so the pattern resumes where it
    // stopped.
    if (!Inner->Read(reading)) return false;
    // Flip: busy on one sample (no idle time passed), idle on the next.
    Busy = Pattern == TBenchPattern::Flip && !Busy;
    // Times accumulate across reads. Under Flip, Total/Idle run 10/0, 20/10, 30/10, 40/20: idle
    // gains 10 on every second read.
    Times.Total += Step;
    if (!Busy) Times.Idle += Step;
    Times.Present = true;
    reading.All = Times;
    for (uint32_t i = 0; i < reading.Count; ++i) reading.Processors[i] = Times;
    return true;
  }

 private:
  std::unique_ptr<IProcessorTimesSource> Inner;
  TBenchPattern Pattern;
  bool Busy = false;
  TProcessorTimes Times;
};

}  // namespace

std::unique_ptr<IProcessorTimesSource> CreateBenchSource(
    std::unique_ptr<IProcessorTimesSource> inner, TBenchPattern pattern) {
  return std::make_unique<TBenchSource>(std::move(inner), pattern);
}

}  // namespace vantorel
