// The benchmark's build that never changes the shown level.
#include "benchsource.h"
#include "gui/processorsource.h"

namespace vantorel {

TProcessorSource CreateProgramProcessorSource() {
  return CreateBenchSource(CreateProcessorTimesSource(), TBenchPattern::Still);
}

}  // namespace vantorel
