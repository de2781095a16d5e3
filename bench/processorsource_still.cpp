// The benchmark's build that never changes the shown level.
#include "benchsource.h"
#include "programs/processorsource.h"

namespace vantorel {

TProcessorSource CreateProgramProcessorSource() {
  return CreateBenchSource(CreateProcessorTimesSource(), TBenchPattern::Still);
}

}  // namespace vantorel
