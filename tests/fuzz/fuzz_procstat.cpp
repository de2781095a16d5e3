// The /proc/stat reader over arbitrary text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/posix/procstat.h"

// Parses each input into the snapshot left by the one before, and aborts when the slot count and
// the entries disagree.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vantorel::TProcStatSnapshot snapshot;  // reused, as the source reuses it
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const bool any = vantorel::ParseProcStat(text, snapshot);
  if (snapshot.CpuSlots > vantorel::MaxProcStatCpus) std::abort();
  if (snapshot.CpuSlots > snapshot.Cpus.size()) std::abort();
  // The last counted slot must be present, so gaps can only lie below it.
  if (snapshot.CpuSlots > 0 && !snapshot.Cpus[snapshot.CpuSlots - 1].Present) std::abort();
  if (!any && (snapshot.CpuSlots != 0 || snapshot.All.Present)) std::abort();
  return 0;
}
