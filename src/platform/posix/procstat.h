#pragma once
// Reading the processor lines of /proc/stat, and the processor times source
// built on them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/processortimes.h"

namespace vantorel {

// Lines "cpuN" with N at or above this are ignored (the kernel's own limit).
inline constexpr uint32_t MaxProcStatCpus = 8192;

struct TProcStatParse {
  bool Usable = false;    // at least one cpu line counted
  bool Complete = false;  // a line after the cpu lines was seen: none was cut off
};

// Parses the cpu lines at the top of text into out, in clock ticks, reusing
// out's storage: All from the "cpu" line, Processors[N] from "cpuN". Total
// holds user, nice, system, idle, iowait, irq, softirq and steal (guest
// time is already inside user); Idle holds idle + iowait. A line needs at
// least four numbers to count.
TProcStatParse ParseProcStat(std::string_view text, TProcessorTimesReading& out);

// The times of <procRoot>/stat, which is opened once, here. Never returns
// nullptr; a missing file shows up as a failing Read. CreateProcessorTimesSource
// is this on "/proc".
std::unique_ptr<IProcessorTimesSource> CreateProcStatSource(const std::string& procRoot);

}  // namespace vantorel
