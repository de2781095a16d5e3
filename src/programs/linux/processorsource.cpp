// The Linux program: the times of /proc/stat.
#include "programs/processorsource.h"

namespace vantorel {

TProcessorSource CreateProgramProcessorSource() {
  return CreateProcessorTimesSource();
}

}  // namespace vantorel
