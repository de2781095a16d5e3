// The Windows program: the system's performance data.
#include "gui/processorsource.h"

namespace vantorel {

TProcessorSource CreateProgramProcessorSource() {
  return CreatePerfDataSource();
}

}  // namespace vantorel
