// For tests only, never linked into the program that ships: Wine's
// performance data has no processor object, so the end-to-end tests feed
// the sampler this block built from the kernel's per-processor times.

#include "platform/win32/testing/ntprocsource.h"

#include <windows.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/perflayout.h"

namespace vantorel {

namespace pl = perflayout;

namespace {

// Information class that makes the kernel fill an array with one TProcessorTimes per processor.
constexpr ULONG SystemProcessorPerformanceInformation = 8;
constexpr uint32_t MaxProcessors = 1024;
constexpr uint32_t CounterBlockSize = 16;  // length field, padding, 8-byte value
constexpr uint32_t ValueOffset = 8;
// A FILETIME tick is 100 ns, so a millisecond has 10,000 of them.
constexpr int64_t TicksPerMs = 10'000;

// The kernel's record per processor; kernel time includes idle time.
struct TProcessorTimes {
  // The layout must match the kernel's, since Read gets the processor count by dividing the
  // returned length by the record size: 44 bytes of fields, 48 with alignment.
  LARGE_INTEGER IdleTime;
  LARGE_INTEGER KernelTime;
  LARGE_INTEGER UserTime;
  LARGE_INTEGER Reserved1[2];
  ULONG Reserved2;
};
using TQueryProc = LONG(WINAPI*)(ULONG, void*, ULONG, ULONG*);

// Rounds up to a multiple of 8: 14 becomes 16, and 16 stays 16.
uint32_t Align8(uint32_t n) {
  return (n + 7) & ~7u;
}

// The index one past the last processor stands for the total. Other names are built from the last
// digit forwards, 12 as "2" and then "12"; the do loop runs once even for 0, which gives "0".
std::u16string InstanceName(uint32_t i, uint32_t processors) {
  if (i == processors) return u"_Total";
  std::u16string name;
  do {
    name.insert(name.begin(), static_cast<char16_t>(u'0' + i % 10));
    i /= 10;
  } while (i > 0);
  return name;
}

// Cut to whole milliseconds because Write also stores the stamp as a SYSTEMTIME, which holds
// nothing finer. A reader of that field thus sees the same interval that Advance used: 123,456,789
// becomes 123,450,000.
int64_t NowMs() {
  FILETIME ft{};
  GetSystemTimeAsFileTime(&ft);
  const int64_t t =
      static_cast<int64_t>(ULARGE_INTEGER{{ft.dwLowDateTime, ft.dwHighDateTime}}.QuadPart);
  return t / TicksPerMs * TicksPerMs;
}

class TNtProcessorSource final : public IPerfDataSource {
 public:
  TNtProcessorSource() {
    // ntdll is mapped into every Windows process, so a handle without a reference of its own is
    // enough and nothing has to be released.
    if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll"))
      QueryProc = reinterpret_cast<TQueryProc>(
          reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQuerySystemInformation")));
  }

  bool QueryVersion() override {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    return GetVersionExW(&info) != 0;
  }

  // Takes a reading, moves the counters on and only then looks at the size of the buffer. A call
  // that ends in PerfQueryMoreData has therefore already advanced the state; the retry adds just
  // the time since then, and needs the same size because the processor count no longer changes.
  uint32_t Query(uint8_t* buffer, uint32_t& size) override {
    if (QueryProc == nullptr) return PerfQueryFileNotFound;
    if (!Read()) return PerfQueryReadFault;
    int64_t stamp = NowMs();
    // When the system clock is set back the stamp stands still. The interval is then 0 and no
    // counter moves, so none ever runs backwards.
    if (Fixed && stamp < PreviousStamp) stamp = PreviousStamp;
    if (!Fixed)
      Fix(stamp);
    else
      Advance(stamp);
    const uint32_t needed = BlockBytes();
    if (size < needed) {
      size = needed;
      return PerfQueryMoreData;
    }
    Write(buffer, stamp);
    size = needed;
    return PerfQueryOk;
  }

 private:
  bool Read() {
    // Sized for the largest count before the call and cut to the records really returned after it.
    // An empty result is a failure, which keeps Fix from dividing by zero.
    Fresh.assign(MaxProcessors, TProcessorTimes{});
    ULONG length = 0;
    const LONG status =
        QueryProc(SystemProcessorPerformanceInformation, Fresh.data(),
                  static_cast<ULONG>(Fresh.size() * sizeof(TProcessorTimes)), &length);
    if (status < 0) return false;
    Fresh.resize(length / sizeof(TProcessorTimes));
    return !Fresh.empty();
  }

  // The count of the first reading is kept for good, as the sampler fixes
  // its own count once.
  void Fix(int64_t stamp) {
    Processors = static_cast<uint32_t>(Fresh.size());
    Fixed = true;
    Counters.assign(Processors + 1, 0);
    int64_t idleSum = 0;
    for (uint32_t i = 0; i < Processors; ++i) {
      Counters[i] = Fresh[i].IdleTime.QuadPart;
      idleSum += Fresh[i].IdleTime.QuadPart;
    }
    // The total starts as the mean, not the sum, so that it runs on the scale of a single
    // processor.
    Counters[Processors] = idleSum / Processors;
    PreviousStamp = stamp;
    Previous = Fresh;
  }

  // Idle share of the time that passed, spread over the interval between
  // the two stamps, so that the sampler's load stays within 0 and 1.
  static int64_t IdleAdvance(int64_t idle, int64_t total, int64_t interval) {
    // No measurable time has passed for the processor, so the whole interval counts as idle.
    if (total <= 0) return interval;
    if (idle < 0) idle = 0;
    if (idle > total) idle = total;
    // With 6,000,000 idle of 8,000,000 ticks and an interval of 10,000,000 the result is
    // 7,500,000. The product is formed in long double because it could overflow 64 bits.
    return static_cast<int64_t>(std::llround(static_cast<long double>(interval) * idle / total));
  }

  // Needs an earlier Fix. Processors beyond the fixed count are ignored; one that returns after
  // being gone counts as idle for one more reading, until Previous holds its record again.
  void Advance(int64_t stamp) {
    const int64_t interval = stamp - PreviousStamp;
    int64_t idleAll = 0;
    int64_t totalAll = 0;
    for (uint32_t i = 0; i < Processors; ++i) {
      if (i >= Fresh.size() || i >= Previous.size()) {
        Counters[i] += interval;  // gone: counts as idle
        continue;
      }
      const int64_t idle = Fresh[i].IdleTime.QuadPart - Previous[i].IdleTime.QuadPart;
      // Kernel time already contains idle time, so kernel plus user is all the time of the
      // processor.
      const int64_t total = (Fresh[i].KernelTime.QuadPart + Fresh[i].UserTime.QuadPart) -
                            (Previous[i].KernelTime.QuadPart + Previous[i].UserTime.QuadPart);
      Counters[i] += IdleAdvance(idle, total, interval);
      idleAll += idle;
      totalAll += total;
    }
    // Weighs all present processors together: 2 of 10 idle and 8 of 10 idle give 10 of 20, half
    // the interval.
    Counters[Processors] += IdleAdvance(idleAll, totalAll, interval);
    PreviousStamp = stamp;
    Previous = Fresh;
  }

  // Must add up to exactly what Write lays down for the instance, or BlockBytes reports a wrong
  // size. "_Total" takes 14 bytes with its terminator, padded to 16.
  uint32_t InstanceBytes(uint32_t i) const {
    const uint32_t chars = static_cast<uint32_t>(InstanceName(i, Processors).size());
    return static_cast<uint32_t>(pl::InstanceSize) + Align8((chars + 1) * 2) + CounterBlockSize;
  }

  uint32_t BlockBytes() const {
    uint32_t size =
        static_cast<uint32_t>(pl::BlockSize + pl::ObjectSize + pl::CounterDefinitionSize);
    for (uint32_t i = 0; i <= Processors; ++i) size += InstanceBytes(i);
    return size;
  }

  static void WriteName(uint8_t* p, const std::u16string& name) {
    for (size_t k = 0; k < name.size(); ++k) pl::Put16(p + 2 * k, static_cast<uint16_t>(name[k]));
  }

  // Lays out block header, object header, one counter definition, then each instance followed by
  // its counter block. The buffer must hold BlockBytes() bytes.
  void Write(uint8_t* p, int64_t stamp) const {
    const uint32_t total = BlockBytes();
    // The zeros also serve as name terminators, padding and the fields not set below.
    std::memset(p, 0, total);
    WriteName(p + pl::BlockSignature, u"PERF");
    pl::Put32(p + pl::BlockLittleEndian, 1);
    pl::Put32(p + pl::BlockVersion, 1);
    pl::Put32(p + pl::BlockRevision, 1);
    pl::Put32(p + pl::BlockTotalByteLength, total);
    pl::Put32(p + pl::BlockHeaderLength, static_cast<uint32_t>(pl::BlockSize));
    pl::Put32(p + pl::BlockNumObjectTypes, 1);
    pl::Put32(p + pl::BlockDefaultObject, pl::ProcessorObjectIndex);
    FILETIME ft{static_cast<DWORD>(stamp), static_cast<DWORD>(static_cast<uint64_t>(stamp) >> 32)};
    SYSTEMTIME st{};
    FileTimeToSystemTime(&ft, &st);
    // In the member order of SYSTEMTIME, where the day of the week comes before the day.
    const WORD fields[8] = {st.wYear, st.wMonth,  st.wDayOfWeek, st.wDay,
                            st.wHour, st.wMinute, st.wSecond,    st.wMilliseconds};
    for (int k = 0; k < 8; ++k) pl::Put16(p + pl::BlockSystemTime + 2 * k, fields[k]);

    uint8_t* object = p + pl::BlockSize;
    const uint32_t definition = static_cast<uint32_t>(pl::ObjectSize + pl::CounterDefinitionSize);
    // The only object fills everything after the block header.
    pl::Put32(object + pl::ObjectTotalByteLength, total - static_cast<uint32_t>(pl::BlockSize));
    pl::Put32(object + pl::ObjectDefinitionLength, definition);
    pl::Put32(object + pl::ObjectHeaderLength, static_cast<uint32_t>(pl::ObjectSize));
    pl::Put32(object + pl::ObjectNameTitleIndex, pl::ProcessorObjectIndex);
    pl::Put32(object + pl::ObjectDetailLevel, pl::DetailNovice);
    pl::Put32(object + pl::ObjectNumCounters, 1);
    pl::Put32(object + pl::ObjectNumInstances, Processors + 1);

    uint8_t* counter = object + pl::ObjectSize;
    pl::Put32(counter + pl::CounterByteLength, static_cast<uint32_t>(pl::CounterDefinitionSize));
    pl::Put32(counter + pl::CounterNameTitleIndex, pl::ProcessorTimeCounterIndex);
    pl::Put32(counter + pl::CounterDetailLevel, pl::DetailNovice);
    pl::Put32(counter + pl::CounterType, pl::Timer100nsInverse);
    pl::Put32(counter + pl::CounterSize, 8);
    // Counted from the start of each instance's counter block, not from the object.
    pl::Put32(counter + pl::CounterOffset, ValueOffset);

    uint8_t* at = object + definition;
    for (uint32_t i = 0; i <= Processors; ++i) {
      const std::u16string name = InstanceName(i, Processors);
      const uint32_t nameBytes = Align8(static_cast<uint32_t>(name.size() + 1) * 2);
      // Leaves out the counter block, which begins where this length ends.
      const uint32_t length = static_cast<uint32_t>(pl::InstanceSize) + nameBytes;
      pl::Put32(at + pl::InstanceByteLength, length);
      pl::Put32(at + pl::InstanceUniqueId, static_cast<uint32_t>(pl::NoUniqueId));
      pl::Put32(at + pl::InstanceNameOffset, static_cast<uint32_t>(pl::InstanceSize));
      // In bytes with the terminator but without the padding, so 14 for "_Total" though 16 are
      // taken.
      pl::Put32(at + pl::InstanceNameLength, static_cast<uint32_t>(name.size() + 1) * 2);
      WriteName(at + pl::InstanceSize, name);
      uint8_t* block = at + length;
      pl::Put32(block + pl::CounterBlockByteLength, CounterBlockSize);
      pl::Put64(block + ValueOffset, static_cast<uint64_t>(Counters[i]));
      at = block + CounterBlockSize;
    }
  }

  TQueryProc QueryProc = nullptr;
  bool Fixed = false;
  uint32_t Processors = 0;
  // Time of the reading held in Previous; the two must change together, or idle shares would be
  // spread over the wrong interval.
  int64_t PreviousStamp = 0;
  // One running idle count per processor and the total at index Processors.
  std::vector<int64_t> Counters;
  std::vector<TProcessorTimes> Previous;
  std::vector<TProcessorTimes> Fresh;
};

}  // namespace

std::unique_ptr<IPerfDataSource> CreateNtProcessorSource() {
  return std::make_unique<TNtProcessorSource>();
}

}  // namespace vantorel
