// The Windows program: the system's performance data, and the kernel's
// per-processor times where that has no processor object (counters disabled
// or damaged, and Wine, which publishes none).
#include "programs/processorsource.h"

namespace vantorel {

TProcessorSource CreateProgramProcessorSource() {
  return TPerfDataWithFallback{CreatePerfDataSource(), CreateProcessorTimesSource()};
}

}  // namespace vantorel
