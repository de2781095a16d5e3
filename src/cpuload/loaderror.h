#pragma once
// What sampling raises, in the words the window shows, whichever source the
// loads come from.
#include <stdexcept>

namespace vantorel {

class ELoadSamplingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* NoProcessorObject =
    "Unable to locate the \"Processor\" performance object";
inline constexpr const char* NoProcessorCounter =
    "Unable to locate the \"% of CPU usage\" performance counter";
// Added to the block's message when the processors' times take over.
inline constexpr const char* FallbackNote =
    "Windows' processor performance counters are missing or disabled (\"lodctr /R\", run as "
    "administrator, rebuilds them); Vantorel takes each processor's times from the system "
    "instead";
inline constexpr const char* CpuIndexOutOfBounds = "CPU index out of bounds";

}  // namespace vantorel
