// The benchmark's build that changes the shown level on every tick.
#include "benchsource.h"
#include "gui/processorsource.h"

namespace vantorel {

TProcessorSource CreateProgramProcessorSource() {
  return CreateBenchSource(CreateProcessorTimesSource(), TBenchPattern::Flip);
}

}  // namespace vantorel
