// The benchmark's build that changes the shown level on every tick.
#include "benchsource.h"
#include "programs/processorsource.h"

namespace vantorel {

TProcessorSource CreateProgramProcessorSource() {
  return CreateBenchSource(CreateProcessorTimesSource(), TBenchPattern::Flip);
}

}  // namespace vantorel
