#include <fcntl.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/perflayout.h"
#include "platform/posix/procstat.h"

namespace vantorel {

namespace pl = perflayout;

namespace {

constexpr int64_t FileTimeOf1970 = 116'444'736'000'000'000;
constexpr int64_t TicksPerMs = 10'000;
constexpr int64_t TicksPerSecond = 10'000'000;
constexpr int64_t TicksPerDay = 86'400 * TicksPerSecond;
constexpr size_t InitialTextSize = 16 * 1024;
constexpr size_t MaxTextSize = 16 * 1024 * 1024;
constexpr uint32_t CounterBlockSize = 16;  // length field, padding, 8-byte value
constexpr uint32_t ValueOffset = 8;
constexpr char16_t TotalName[] = u"_Total";

uint32_t Digits(uint32_t n) {
  uint32_t d = 1;
  while (n >= 10) {
    n /= 10;
    ++d;
  }
  return d;
}

uint32_t Align8(uint32_t n) {
  return (n + 7) & ~7u;
}

// Instance names are UTF-16 with their NUL, padded to eight bytes.
uint32_t NameBytes(uint32_t chars) {
  return Align8((chars + 1) * 2);
}

uint32_t InstanceBytes(uint32_t nameChars) {
  return static_cast<uint32_t>(pl::InstanceSize) + NameBytes(nameChars) + CounterBlockSize;
}

int64_t RealMonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

int64_t RealUtcFileTime() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return FileTimeOf1970 + int64_t{ts.tv_sec} * 10'000'000 + ts.tv_nsec / 100;
}

class TProcStatSource final : public IPerfDataSource {
 public:
  TProcStatSource(const std::string& procRoot, std::function<int64_t()> monotonicNs,
                  int64_t startFileTime)
      : MonotonicNs(std::move(monotonicNs)) {
    Fd = open((procRoot + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    Text.resize(InitialTextSize);
    const long hz = sysconf(_SC_CLK_TCK);
    UnitsPerTick = 10'000'000.0L / static_cast<long double>(hz > 0 ? hz : 100);
    // The time stamps follow the monotonic clock from here on, so that a
    // change of the wall clock cannot make an interval negative or huge.
    StartMonotonicNs = MonotonicNs();
    StartFileTime = startFileTime;
  }

  ~TProcStatSource() override {
    if (Fd >= 0) close(Fd);
  }

  TProcStatSource(const TProcStatSource&) = delete;
  TProcStatSource& operator=(const TProcStatSource&) = delete;

  bool QueryVersion() override {
    utsname u{};
    return uname(&u) == 0;
  }

  uint32_t Query(uint8_t* buffer, uint32_t& size) override {
    if (Fd < 0) return PerfQueryFileNotFound;
    if (Fixed && size < BlockBytes) {
      size = BlockBytes;
      return PerfQueryMoreData;
    }
    if (!ReadText()) return PerfQueryReadFault;
    if (!ParseProcStat(std::string_view(Text.data(), TextLength), Fresh))
      return PerfQueryInvalidData;
    // Never before the previous stamp, whatever the clock claims.
    int64_t stamp = Stamp();
    if (Fixed && stamp < PreviousStamp) stamp = PreviousStamp;
    if (!Fixed)
      FixInstances(stamp);
    else
      Advance(stamp);
    if (size < BlockBytes) {
      size = BlockBytes;
      return PerfQueryMoreData;
    }
    // The steady state: the caller's buffer still holds our block, so only
    // the values and the time stamp move.
    if (!HoldsLayout(buffer)) {
      std::memcpy(buffer, Layout.data(), BlockBytes);
      Written = reinterpret_cast<uintptr_t>(buffer);
    }
    WriteValues(buffer);
    WriteStamp(buffer, stamp);
    size = BlockBytes;
    return PerfQueryOk;
  }

 private:
  bool ReadText() {
    for (;;) {
      const ssize_t n = pread(Fd, Text.data(), Text.size(), 0);
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      TextLength = static_cast<size_t>(n);
      if (TextLength < Text.size() || Text.size() >= MaxTextSize) return true;
      // Full buffer: enough if the cpu lines have ended inside it.
      TProcStatSnapshot& probe = Fresh;
      if (ParseProcStat(std::string_view(Text.data(), TextLength), probe) && probe.Complete)
        return true;
      Text.resize(Text.size() * 2);
    }
  }

  // Block time: the monotonic clock on top of the wall clock at start, in
  // whole milliseconds as the block's time stamp holds them.
  int64_t Stamp() const {
    const int64_t elapsed = (MonotonicNs() - StartMonotonicNs) / 100;
    const int64_t fileTime = StartFileTime + (elapsed > 0 ? elapsed : 0);
    return fileTime / TicksPerMs * TicksPerMs;
  }

  // The instance list keeps the length of the first reading for good: the
  // sampler fixes its count once, and the total must stay last.
  void FixInstances(int64_t stamp) {
    Slots = Fresh.CpuSlots;
    BlockBytes = ProcStatBlockSize(Slots);
    Fixed = true;
    Counters.assign(Slots + 1, 0);
    uint32_t online = 0;
    for (uint32_t i = 0; i < Slots; ++i) {
      if (!Fresh.Cpus[i].Present) continue;
      Counters[i] = static_cast<int64_t>(std::llround(Fresh.Cpus[i].Idle * UnitsPerTick));
      ++online;
    }
    Counters[Slots] = static_cast<int64_t>(
        std::llround(Fresh.All.Idle * UnitsPerTick / (online > 0 ? online : 1)));
    PreviousStamp = stamp;
    std::swap(Previous, Fresh);
    BuildLayout();
  }

  // Idle share of the ticks that passed, spread over the interval between
  // the two time stamps: the sampler's load is then the busy share, and
  // tick granularity cannot push it below 0 or above 1.
  static int64_t IdleAdvance(const TCpuTicks& before, const TCpuTicks& now, int64_t interval) {
    if (!before.Present || !now.Present) return interval;  // offline counts as idle
    if (now.Total <= before.Total) return interval;        // no ticks, or counters reset
    const uint64_t total = now.Total - before.Total;
    uint64_t idle = now.Idle >= before.Idle ? now.Idle - before.Idle : 0;
    if (idle > total) idle = total;
    return static_cast<int64_t>(
        std::llround(static_cast<long double>(interval) * static_cast<long double>(idle) /
                     static_cast<long double>(total)));
  }

  void Advance(int64_t stamp) {
    const int64_t interval = stamp - PreviousStamp;
    static const TCpuTicks Absent{};
    for (uint32_t i = 0; i < Slots; ++i) {
      const TCpuTicks& before = i < Previous.CpuSlots ? Previous.Cpus[i] : Absent;
      const TCpuTicks& now = i < Fresh.CpuSlots ? Fresh.Cpus[i] : Absent;
      Counters[i] += IdleAdvance(before, now, interval);
    }
    Counters[Slots] += IdleAdvance(Previous.All, Fresh.All, interval);
    PreviousStamp = stamp;
    std::swap(Previous, Fresh);
  }

  static void WriteName(uint8_t* p, const char16_t* name, uint32_t chars) {
    for (uint32_t k = 0; k < chars; ++k) pl::Put16(p + 2 * k, static_cast<uint16_t>(name[k]));
  }

  // Writes an instance with its name and an empty counter block; returns its
  // length and where its value lies.
  static uint32_t WriteInstance(uint8_t* p, const char16_t* name, uint32_t chars,
                                uint32_t& valueAt) {
    const uint32_t nameBytes = NameBytes(chars);
    const uint32_t length = static_cast<uint32_t>(pl::InstanceSize) + nameBytes;
    pl::Put32(p + pl::InstanceByteLength, length);
    pl::Put32(p + pl::InstanceUniqueId, static_cast<uint32_t>(pl::NoUniqueId));
    pl::Put32(p + pl::InstanceNameOffset, static_cast<uint32_t>(pl::InstanceSize));
    pl::Put32(p + pl::InstanceNameLength, (chars + 1) * 2);
    WriteName(p + pl::InstanceSize, name, chars);
    uint8_t* block = p + length;
    pl::Put32(block + pl::CounterBlockByteLength, CounterBlockSize);
    valueAt = length + ValueOffset;
    return length + CounterBlockSize;
  }

  // Everything of the block but the values and the time stamp, built once:
  // the instance list never changes after the first reading.
  void BuildLayout() {
    const uint32_t total = BlockBytes;
    Layout.assign(total, 0);
    ValueAt.assign(Slots + 1, 0);
    uint8_t* p = Layout.data();
    const char16_t signature[] = u"PERF";
    WriteName(p + pl::BlockSignature, signature, 4);
    pl::Put32(p + pl::BlockLittleEndian, 1);
    pl::Put32(p + pl::BlockVersion, 1);
    pl::Put32(p + pl::BlockRevision, 1);
    pl::Put32(p + pl::BlockTotalByteLength, total);
    pl::Put32(p + pl::BlockHeaderLength, static_cast<uint32_t>(pl::BlockSize));
    pl::Put32(p + pl::BlockNumObjectTypes, 1);
    pl::Put32(p + pl::BlockDefaultObject, pl::ProcessorObjectIndex);

    uint8_t* object = p + pl::BlockSize;
    const uint32_t definition = static_cast<uint32_t>(pl::ObjectSize + pl::CounterDefinitionSize);
    pl::Put32(object + pl::ObjectTotalByteLength, total - static_cast<uint32_t>(pl::BlockSize));
    pl::Put32(object + pl::ObjectDefinitionLength, definition);
    pl::Put32(object + pl::ObjectHeaderLength, static_cast<uint32_t>(pl::ObjectSize));
    pl::Put32(object + pl::ObjectNameTitleIndex, pl::ProcessorObjectIndex);
    pl::Put32(object + pl::ObjectDetailLevel, pl::DetailNovice);
    pl::Put32(object + pl::ObjectNumCounters, 1);
    pl::Put32(object + pl::ObjectDefaultCounter, 0);
    pl::Put32(object + pl::ObjectNumInstances, Slots + 1);

    uint8_t* counter = object + pl::ObjectSize;
    pl::Put32(counter + pl::CounterByteLength, static_cast<uint32_t>(pl::CounterDefinitionSize));
    pl::Put32(counter + pl::CounterNameTitleIndex, pl::ProcessorTimeCounterIndex);
    pl::Put32(counter + pl::CounterDetailLevel, pl::DetailNovice);
    pl::Put32(counter + pl::CounterType, pl::Timer100nsInverse);
    pl::Put32(counter + pl::CounterSize, 8);
    pl::Put32(counter + pl::CounterOffset, ValueOffset);

    uint32_t at = static_cast<uint32_t>(pl::BlockSize) + definition;
    char16_t name[12];
    uint32_t valueAt = 0;
    for (uint32_t i = 0; i < Slots; ++i) {
      const uint32_t digits = Digits(i);
      uint32_t n = i;
      for (uint32_t k = digits; k-- > 0; n /= 10) name[k] = static_cast<char16_t>(u'0' + n % 10);
      const uint32_t length = WriteInstance(p + at, name, digits, valueAt);
      ValueAt[i] = at + valueAt;
      at += length;
    }
    WriteInstance(p + at, TotalName, 6, valueAt);
    ValueAt[Slots] = at + valueAt;
    Written = 0;
  }

  // Whether buffer is where we wrote our block last and its structure, the
  // part that the walk follows, is still ours.
  bool HoldsLayout(const uint8_t* buffer) const {
    if (reinterpret_cast<uintptr_t>(buffer) != Written) return false;
    const size_t structure = pl::BlockSize + pl::ObjectSize + pl::CounterDefinitionSize;
    return std::memcmp(buffer, Layout.data(), pl::BlockSystemTime) == 0 &&
           std::memcmp(buffer + pl::BlockSize, Layout.data() + pl::BlockSize,
                       structure - pl::BlockSize) == 0;
  }

  void WriteValues(uint8_t* buffer) const {
    for (uint32_t i = 0; i <= Slots; ++i)
      pl::Put64(buffer + ValueAt[i], static_cast<uint64_t>(Counters[i]));
  }

  // UTC fields of a stamp. The date comes from the C library once a day;
  // within the day the clock fields are plain division.
  void WriteStamp(uint8_t* buffer, int64_t stamp) {
    if (!DayKnown || stamp < DayStart || stamp - DayStart >= TicksPerDay) LearnDay(stamp);
    const int64_t ms = (stamp - DayStart) / TicksPerMs;
    const uint16_t fields[8] = {Date[0],
                                Date[1],
                                Date[2],
                                Date[3],
                                static_cast<uint16_t>(ms / 3'600'000),
                                static_cast<uint16_t>(ms / 60'000 % 60),
                                static_cast<uint16_t>(ms / 1000 % 60),
                                static_cast<uint16_t>(ms % 1000)};
    for (int k = 0; k < 8; ++k) pl::Put16(buffer + pl::BlockSystemTime + 2 * k, fields[k]);
  }

  void LearnDay(int64_t stamp) {
    int64_t seconds = (stamp - FileTimeOf1970) / TicksPerSecond;
    if (stamp < FileTimeOf1970 && (stamp - FileTimeOf1970) % TicksPerSecond != 0) --seconds;
    int64_t days = seconds / 86'400;
    if (seconds < 0 && seconds % 86'400 != 0) --days;
    const time_t midnight = static_cast<time_t>(days * 86'400);
    tm t{};
    gmtime_r(&midnight, &t);
    Date[0] = static_cast<uint16_t>(t.tm_year + 1900);
    Date[1] = static_cast<uint16_t>(t.tm_mon + 1);
    Date[2] = static_cast<uint16_t>(t.tm_wday);
    Date[3] = static_cast<uint16_t>(t.tm_mday);
    DayStart = FileTimeOf1970 + days * TicksPerDay;
    DayKnown = true;
  }

  std::function<int64_t()> MonotonicNs;
  int Fd = -1;
  std::vector<char> Text;
  size_t TextLength = 0;
  long double UnitsPerTick = 100'000.0L;
  int64_t StartMonotonicNs = 0;
  int64_t StartFileTime = 0;
  int64_t PreviousStamp = 0;
  bool Fixed = false;
  uint32_t Slots = 0;
  uint32_t BlockBytes = 0;
  std::vector<int64_t> Counters;
  std::vector<uint8_t> Layout;    // the block with zero values and no time stamp
  std::vector<uint32_t> ValueAt;  // where each instance's value lies
  // The address of the buffer that holds our block; kept as a number, as
  // the caller may have freed it since.
  uintptr_t Written = 0;
  bool DayKnown = false;
  int64_t DayStart = 0;
  uint16_t Date[4] = {};  // year, month, weekday, day
  TProcStatSnapshot Previous;
  TProcStatSnapshot Fresh;
};

}  // namespace

uint32_t ProcStatBlockSize(uint32_t cpuSlots) {
  uint32_t size = static_cast<uint32_t>(pl::BlockSize + pl::ObjectSize + pl::CounterDefinitionSize);
  for (uint32_t i = 0; i < cpuSlots; ++i) size += InstanceBytes(Digits(i));
  return size + InstanceBytes(6);
}

std::unique_ptr<IPerfDataSource> CreateProcStatSource(const std::string& procRoot,
                                                      std::function<int64_t()> monotonicNs,
                                                      int64_t startFileTime) {
  return std::make_unique<TProcStatSource>(procRoot, std::move(monotonicNs), startFileTime);
}

std::unique_ptr<IPerfDataSource> CreateProcStatSource(const std::string& procRoot,
                                                      std::function<int64_t()> monotonicNs) {
  return CreateProcStatSource(procRoot, std::move(monotonicNs), RealUtcFileTime());
}

std::unique_ptr<IPerfDataSource> CreateProcStatSource(const std::string& procRoot) {
  return CreateProcStatSource(procRoot, RealMonotonicNs);
}

std::unique_ptr<IPerfDataSource> CreatePerfDataSource() {
  return CreateProcStatSource("/proc", RealMonotonicNs);
}

}  // namespace vantorel
