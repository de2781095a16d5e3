#pragma once
// For tests only, never linked into the program that ships: a processor
// source for systems whose performance data has no processor object (Wine).
#include <memory>

#include "platform/perfdata.h"

namespace vantorel {

// The processor object built from the kernel's per-processor times: one
// instance per processor and the total last, idle time in 100 ns units.
std::unique_ptr<IPerfDataSource> CreateNtProcessorSource();

}  // namespace vantorel
