// The Windows program as the tests run it under Wine, whose performance data
// has no processor object: the kernel's per-processor times.
#include "programs/processorsource.h"

namespace vantorel {

TProcessorSource CreateProgramProcessorSource() {
  return CreateProcessorTimesSource();
}

}  // namespace vantorel
