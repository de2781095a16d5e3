#pragma once
// Loads from per-processor times: each processor's busy share of the time
// that passed between the last two readings of a source.
#include <cstdint>

#include "cpuload/loaderror.h"
#include "platform/processortimes.h"

namespace vantorel {

class TTimeLoadSampler {
 public:
  // Keeps a reference to source, which must outlive the sampler.
  explicit TTimeLoadSampler(IProcessorTimesSource& source) : Source(source) {}

  // Takes one reading. The first one fixes the instances for good: one per
  // processor number it holds, then the total. Raises, changing nothing,
  // when the source cannot be read before any reading succeeded; a later
  // failure counts as the last reading again, so every load reads 0.
  void SampleProcessors();
  // Number of instances; samples first while it is not known yet.
  int32_t ProcessorCount();
  // Busy share of instance index between the last two readings, from 0 to
  // 1; 0 until two readings exist, for a processor offline in either, and
  // where no time passed or the times went back (counters reset).
  double ProcessorLoad(int32_t index);

 private:
  IProcessorTimesSource& Source;
  // The last reading and the one before it; they swap roles on every
  // reading, so no times are copied.
  TProcessorTimesReading Readings[2];
  int Current = 0;
  int32_t InstanceCount = -1;
  int Samples = 0;  // saturates at 2
  bool Repeated = false;
};

}  // namespace vantorel
