#pragma once
// Where the processor load sampler gets its performance data block: the
// processor object (238) in the published performance-data layout.
#include <cstdint>
#include <memory>
#include <string>

namespace vantorel {

// Result codes of IPerfDataSource::Query, numbered as the Windows registry
// numbers them.
inline constexpr uint32_t PerfQueryOk = 0;            // ERROR_SUCCESS
inline constexpr uint32_t PerfQueryFileNotFound = 2;  // ERROR_FILE_NOT_FOUND
inline constexpr uint32_t PerfQueryInvalidData = 13;  // ERROR_INVALID_DATA
inline constexpr uint32_t PerfQueryReadFault = 30;    // ERROR_READ_FAULT
inline constexpr uint32_t PerfQueryMoreData = 234;    // ERROR_MORE_DATA

class IPerfDataSource {
 public:
  virtual ~IPerfDataSource() = default;
  // Fills buffer[0, size) with a block. On PerfQueryOk, size is set to the
  // number of bytes written; on PerfQueryMoreData, nothing is written and
  // size is set to the size needed (0 when unknown). Any other value is an
  // error and the buffer is left alone.
  virtual uint32_t Query(uint8_t* buffer, uint32_t& size) = 0;
  // The operating system's version could be read.
  virtual bool QueryVersion() = 0;
};

// A block built from <procRoot>/stat: one instance per cpuN line, indexed by
// N, then the total. Never returns nullptr; a missing file shows up as a
// failing Query.
std::unique_ptr<IPerfDataSource> CreateProcStatSource(const std::string& procRoot = "/proc");

}  // namespace vantorel
