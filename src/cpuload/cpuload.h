#pragma once
// The processor load sampler: a module with one state, driven from the GUI
// thread. Each sample fetches the performance data block, finds the
// processor object and its idle-time counter, and keeps the previous and the
// current value of every instance with the two samples' time stamps.
#include <cstdint>
#include <stdexcept>

#include "platform/perfdata.h"

namespace vantorel {

class ELoadSamplingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Resets the state (8192-byte buffer, no count, times 0) and keeps a
// pointer to source, which must outlive sampling. Raises when the source
// cannot read the system's version.
void StartLoadSampling(IPerfDataSource& source);

// Takes one sample. A block that does not bear out its own lengths and
// offsets, or has an impossible time stamp, counts as a block without the
// processor object; a failing sample changes neither values nor times.
void SampleProcessors();

// Number of instances (processors, then the total last); samples first
// while it is not known yet.
int32_t ProcessorCount();

// Load of instance index between the last two samples, unclamped; 0.0 until
// two complete samples exist and whenever their time stamps are equal.
double ProcessorLoad(int32_t index);

// Releases the buffer and the value arrays and forgets the source.
void StopLoadSampling();

}  // namespace vantorel
