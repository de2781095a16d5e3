#pragma once
// Where the processor load sampler gets its performance data block: the
// processor object (238) in the layout of platform/perflayout.h.
#include <cstdint>
#include <memory>

namespace vantorel {

// Result codes of IPerfDataSource::Query, numbered as the Windows registry
// numbers them.
inline constexpr uint32_t PerfQueryOk = 0;          // ERROR_SUCCESS
inline constexpr uint32_t PerfQueryMoreData = 234;  // ERROR_MORE_DATA

class IPerfDataSource {
 public:
  virtual ~IPerfDataSource() = default;
  // Fills buffer[0, size) with a block. On PerfQueryOk, size is set to the
  // number of bytes written; on PerfQueryMoreData, nothing is written and
  // size is set to the size needed (0 when unknown). Any other value is an
  // error and the buffer is left alone.
  // Callers pass the same buffer tick after tick and do not write to it, so
  // a source may keep its block there and rewrite only what changed; it
  // still writes a whole block into any other buffer, or into one that no
  // longer holds its layout.
  virtual uint32_t Query(uint8_t* buffer, uint32_t& size) = 0;
  // The operating system's version could be read.
  virtual bool QueryVersion() = 0;
};

// Windows' own source, the registry's performance data; there is none on
// Linux, whose program samples processor times (platform/processortimes.h).
// Never returns nullptr; a source that cannot reach its data shows that as a
// failing Query.
std::unique_ptr<IPerfDataSource> CreatePerfDataSource();

}  // namespace vantorel
