#include "cpuload/timeload.h"

#include "cpuload/loaderror.h"

namespace vantorel {

namespace {

const TProcessorTimes Absent{};

const TProcessorTimes& Processor(const TProcessorTimesReading& reading, int32_t index) {
  const auto i = static_cast<uint32_t>(index);
  return i < reading.Count ? reading.Processors[i] : Absent;
}

double BusyShare(const TProcessorTimes& before, const TProcessorTimes& now) {
  if (!before.Present || !now.Present) return 0.0;  // offline counts as idle
  if (now.Total <= before.Total) return 0.0;        // no time passed, or counters reset
  const uint64_t total = now.Total - before.Total;
  // Idle time may go back a little (Linux's iowait does) while the total
  // goes on.
  uint64_t idle = now.Idle >= before.Idle ? now.Idle - before.Idle : 0;
  if (idle > total) idle = total;
  return static_cast<double>(total - idle) / static_cast<double>(total);
}

}  // namespace

void TTimeLoadSampler::SampleProcessors() {
  TProcessorTimesReading& next = Readings[1 - Current];
  if (!Source.Read(next)) {
    if (InstanceCount == -1) throw ELoadSamplingError(NoProcessorObject);
    Repeated = true;
  } else {
    if (InstanceCount == -1) InstanceCount = static_cast<int32_t>(next.Count) + 1;
    Current = 1 - Current;
    Repeated = false;
  }
  if (Samples < 2) ++Samples;
}

int32_t TTimeLoadSampler::ProcessorCount() {
  if (InstanceCount == -1) SampleProcessors();
  return InstanceCount;
}

double TTimeLoadSampler::ProcessorLoad(int32_t index) {
  if (InstanceCount == -1) SampleProcessors();
  if (index < 0 || index >= InstanceCount) throw ELoadSamplingError(CpuIndexOutOfBounds);
  // A single reading has nothing to compare with.
  if (Samples < 2 || Repeated) return 0.0;
  const TProcessorTimesReading& now = Readings[Current];
  const TProcessorTimesReading& before = Readings[1 - Current];
  // The total is last, after the processors of the first reading.
  if (index == InstanceCount - 1) return BusyShare(before.All, now.All);
  return BusyShare(Processor(before, index), Processor(now, index));
}

}  // namespace vantorel
