#pragma once
// The processor load sampler: a module with one state, driven from the GUI
// thread, over one of two kinds of source. Windows' performance data comes as
// a block: each sample fetches it, finds the processor object and its
// idle-time counter, and keeps the previous and the current value of every
// instance with the two samples' time stamps. Per-processor times (Linux,
// and Windows where that object is missing) go to TTimeLoadSampler, which
// divides busy by total time.
#include <cstdint>
#include <memory>
#include <variant>

#include "cpuload/loaderror.h"
#include "platform/perfdata.h"
#include "platform/processortimes.h"

namespace vantorel {

// Performance data while it holds the processor object, the processors'
// times once it does not: counters can be disabled or damaged on a machine.
struct TPerfDataWithFallback {
  std::unique_ptr<IPerfDataSource> PerfData;
  std::unique_ptr<IProcessorTimesSource> Fallback;
};

// An executable's processor source, owned, of any kind.
using TProcessorSource =
    std::variant<std::unique_ptr<IPerfDataSource>, std::unique_ptr<IProcessorTimesSource>,
                 TPerfDataWithFallback>;

// Resets the state (8192-byte buffer, no count, times 0) and keeps a
// pointer to source, which must outlive sampling. Raises when the source
// cannot read the system's version.
void StartLoadSampling(IPerfDataSource& source);

// Resets the state and samples per-processor times from now on (see
// cpuload/timeload.h for their rules); source must outlive sampling.
void StartLoadSampling(IProcessorTimesSource& source);

// Blocks from source until one lacks the processor object or its counter;
// that sample then moves to fallback for good, if fallback can be read, and
// raises the block's message once with a line telling so. Both sources must
// outlive sampling.
void StartLoadSampling(IPerfDataSource& source, IProcessorTimesSource& fallback);

// Any of the above, on whichever source holds.
void StartLoadSampling(const TProcessorSource& source);

// Takes one sample. From blocks: a block that does not bear out its own
// lengths and offsets, or has an impossible time stamp, counts as a block
// without the processor object; a failing sample changes neither values nor
// times.
void SampleProcessors();

// Number of instances (processors, then the total last); samples first
// while it is not known yet.
int32_t ProcessorCount();

// Load of instance index between the last two samples; 0.0 until two
// complete samples exist. From blocks it is unclamped, and 0.0 whenever the
// two time stamps are equal.
double ProcessorLoad(int32_t index);

// Releases the buffers and the value arrays and forgets the source.
void StopLoadSampling();

}  // namespace vantorel
