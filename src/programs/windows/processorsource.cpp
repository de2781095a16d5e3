// The Windows program: the system's performance data.
#include "programs/processorsource.h"

namespace vantorel {

TProcessorSource CreateProgramProcessorSource() {
  return CreatePerfDataSource();
}

}  // namespace vantorel
