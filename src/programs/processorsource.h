#pragma once
// Where this executable's processor load comes from. Each executable links
// exactly one file that defines it, chosen by CMake: the shipped programs
// read their system's own source (on Windows with the kernel's times where
// the performance counters are missing), the benchmark builds a pattern of
// their own.
#include "cpuload/cpuload.h"

namespace vantorel {

TProcessorSource CreateProgramProcessorSource();

}  // namespace vantorel
