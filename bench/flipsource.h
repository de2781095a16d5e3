#pragma once
// For the benchmark's worst case only: a processor source whose busiest
// processor swings between full and idle on every sample, so that the shown
// level changes on every tick.
#include <memory>

#include "platform/perfdata.h"

namespace vantorel {

// Takes each block from inner, as the real program would, then overwrites
// every instance's counter.
std::unique_ptr<IPerfDataSource> CreateFlippingSource(std::unique_ptr<IPerfDataSource> inner);

}  // namespace vantorel
