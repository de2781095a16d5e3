// The kernel's own per-processor times. The system's performance data is
// the Windows program's source; this one takes over where that has no
// processor object: counters disabled or damaged, and under Wine.

#include "platform/processortimes.h"

#include <windows.h>

#include <vector>

namespace vantorel {

namespace {

constexpr ULONG SystemProcessorPerformanceInformation = 8;
// One processor group's worth and more: the call reports the caller's group.
constexpr size_t MaxProcessors = 1024;

// The kernel's record per processor; kernel time includes idle time.
struct TNtProcessorTimes {
  LARGE_INTEGER IdleTime;
  LARGE_INTEGER KernelTime;
  LARGE_INTEGER UserTime;
  LARGE_INTEGER Reserved1[2];
  ULONG Reserved2;
};
using TQueryProc = LONG(WINAPI*)(ULONG, void*, ULONG, ULONG*);

uint64_t Units(const LARGE_INTEGER& value) {
  return static_cast<uint64_t>(value.QuadPart);
}

class TNtProcessorTimesSource final : public IProcessorTimesSource {
 public:
  TNtProcessorTimesSource() : Records(MaxProcessors) {
    if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll"))
      QueryProc = reinterpret_cast<TQueryProc>(
          reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQuerySystemInformation")));
  }

  bool Read(TProcessorTimesReading& reading) override {
    if (QueryProc == nullptr) return false;
    ULONG length = 0;
    const LONG status =
        QueryProc(SystemProcessorPerformanceInformation, Records.data(),
                  static_cast<ULONG>(Records.size() * sizeof(TNtProcessorTimes)), &length);
    if (status < 0) return false;
    const size_t count = length / sizeof(TNtProcessorTimes);
    if (count == 0) return false;
    if (reading.Processors.size() < count) reading.Processors.resize(count);
    for (auto& p : reading.Processors) p.Present = false;
    // The machine is every processor together: the kernel gives no line of
    // its own for it.
    TProcessorTimes all{0, 0, true};
    for (size_t i = 0; i < count; ++i) {
      const TNtProcessorTimes& r = Records[i];
      const TProcessorTimes times{Units(r.IdleTime), Units(r.KernelTime) + Units(r.UserTime), true};
      reading.Processors[i] = times;
      all.Idle += times.Idle;
      all.Total += times.Total;
    }
    reading.All = all;
    reading.Count = static_cast<uint32_t>(count);
    return true;
  }

 private:
  TQueryProc QueryProc = nullptr;
  std::vector<TNtProcessorTimes> Records;
};

}  // namespace

std::unique_ptr<IProcessorTimesSource> CreateProcessorTimesSource() {
  return std::make_unique<TNtProcessorTimesSource>();
}

}  // namespace vantorel
