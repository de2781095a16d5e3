#pragma once
// Reading the processor lines of /proc/stat, and the performance data source
// built on them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/perfdata.h"

namespace vantorel {

// Clock ticks of one "cpu" line. Total holds user, nice, system, idle,
// iowait, irq, softirq and steal (guest time is already inside user);
// Idle holds idle + iowait.
struct TCpuTicks {
  uint64_t Idle = 0;
  uint64_t Total = 0;
  bool Present = false;
};

// Lines "cpuN" with N at or above this are ignored (the kernel's own limit).
inline constexpr uint32_t MaxProcStatCpus = 8192;

struct TProcStatSnapshot {
  TCpuTicks All;                // the "cpu" line
  std::vector<TCpuTicks> Cpus;  // by N; may be longer than CpuSlots from earlier use
  uint32_t CpuSlots = 0;        // highest N seen + 1
  bool Complete = false;        // a line after the cpu lines was seen
};

// Parses the cpu lines at the top of text into out, reusing out's storage.
// A line needs at least four numbers to count. Returns false when text has
// no usable cpu line.
bool ParseProcStat(std::string_view text, TProcStatSnapshot& out);

// A block built from <procRoot>/stat: one instance per cpuN line, indexed by
// N, then the total. The instance list is fixed by the first reading. Time
// stamps follow monotonicNs (nanoseconds) from the wall clock at creation.
// Never returns nullptr; a missing file shows up as a failing Query.
std::unique_ptr<IPerfDataSource> CreateProcStatSource(const std::string& procRoot,
                                                      std::function<int64_t()> monotonicNs);

// As above, starting from startFileTime (UTC, 100 ns units since 1601)
// instead of the wall clock.
std::unique_ptr<IPerfDataSource> CreateProcStatSource(const std::string& procRoot,
                                                      std::function<int64_t()> monotonicNs,
                                                      int64_t startFileTime);

// The same with the system's monotonic clock; CreatePerfDataSource is this
// on "/proc".
std::unique_ptr<IPerfDataSource> CreateProcStatSource(const std::string& procRoot);

// Bytes of the block written for cpuSlots processors and the total.
uint32_t ProcStatBlockSize(uint32_t cpuSlots);

}  // namespace vantorel
