#pragma once
// Where the load of each processor comes from on systems that count time
// rather than publish a load: the time every processor spent, busy and idle,
// since the system started. Only the difference between two readings means
// anything; the sampler turns it into a load (cpuload/timeload.h).
#include <cstdint>
#include <memory>
#include <vector>

namespace vantorel {

// In the system's own unit, the same for every processor of one source.
struct TProcessorTimes {
  uint64_t Idle = 0;     // idle, waiting for I/O included
  uint64_t Total = 0;    // busy and idle together
  bool Present = false;  // false for a processor that is offline or not in the reading
};

struct TProcessorTimesReading {
  TProcessorTimes All;  // the whole machine
  // By the system's processor number. It may hold more entries than Count
  // from earlier readings: the storage is kept from one reading to the next.
  std::vector<TProcessorTimes> Processors;
  uint32_t Count = 0;  // highest processor number read + 1
};

class IProcessorTimesSource {
 public:
  virtual ~IProcessorTimesSource() = default;
  // Reads the times of now into reading, reusing its storage: a reading that
  // held one before allocates nothing while the processors stay the same.
  // false when the times cannot be read; reading then holds nothing usable.
  virtual bool Read(TProcessorTimesReading& reading) = 0;
};

// The system's own: /proc/stat on Linux, the kernel's per-processor times
// on Windows. Never nullptr; a source that cannot reach its data fails every
// Read.
std::unique_ptr<IProcessorTimesSource> CreateProcessorTimesSource();

}  // namespace vantorel
