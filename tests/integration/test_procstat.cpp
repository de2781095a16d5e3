#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cpuload/cpuload.h"
#include "cpuload/filetime.h"
#include "platform/posix/procstat.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

const char* const NoObject = "Unable to locate the \"Processor\" performance object";

// Clock ticks of one line, in /proc/stat's order.
struct TTicks {
  uint64_t User = 0, Nice = 0, System = 0, Idle = 0, IoWait = 0, Irq = 0, SoftIrq = 0, Steal = 0,
           Guest = 0, GuestNice = 0;
};

std::string Line(const std::string& name, const TTicks& t) {
  std::ostringstream s;
  s << name << ' ' << t.User << ' ' << t.Nice << ' ' << t.System << ' ' << t.Idle << ' ' << t.IoWait
    << ' ' << t.Irq << ' ' << t.SoftIrq << ' ' << t.Steal << ' ' << t.Guest << ' ' << t.GuestNice
    << '\n';
  return s.str();
}

// Offline processors are nullopt: their line is missing.
std::string StatText(const std::vector<std::optional<TTicks>>& cpus) {
  TTicks all;
  for (const auto& c : cpus) {
    if (!c) continue;
    all.User += c->User, all.Nice += c->Nice, all.System += c->System, all.Idle += c->Idle;
    all.IoWait += c->IoWait, all.Irq += c->Irq, all.SoftIrq += c->SoftIrq, all.Steal += c->Steal;
    all.Guest += c->Guest, all.GuestNice += c->GuestNice;
  }
  std::string text = Line("cpu ", all);  // two spaces, as the kernel writes it
  for (size_t i = 0; i < cpus.size(); ++i)
    if (cpus[i]) text += Line("cpu" + std::to_string(i), *cpus[i]);
  text += "intr 1234 5 6 7\nctxt 99999\nbtime 1700000000\nprocesses 4242\n";
  return text;
}

std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const ELoadSamplingError& e) {
    return e.what();
  }
  return "";
}

class TempDir {
 public:
  TempDir() {
    char name[] = "/tmp/vantorel-procstat-XXXXXX";
    Path = mkdtemp(name);
  }
  ~TempDir() { fs::remove_all(Path); }
  fs::path Path;
};

// A fixture /proc with a stat file rewritten in place (the source keeps it
// open) and a clock the test moves.
class ProcStatFixture : public ::testing::Test {
 protected:
  void Write(const std::string& text) {
    std::ofstream out(Dir.Path / "stat", std::ios::trunc);
    out << text;
  }
  std::unique_ptr<IPerfDataSource> Make() {
    return CreateProcStatSource(Dir.Path.string(), [this] { return NowNs; });
  }
  void Step(int ms) { NowNs += int64_t{ms} * 1'000'000; }

  TempDir Dir;
  int64_t NowNs = 5'000'000'000;
};

class Sampling : public ProcStatFixture {
 protected:
  void Start(const std::string& firstText) {
    Write(firstText);
    Source = Make();
    StartLoadSampling(*Source);
    SampleProcessors();
  }
  void Next(const std::string& text, int ms = 100) {
    Write(text);
    Step(ms);
    SampleProcessors();
  }
  void TearDown() override { StopLoadSampling(); }
  std::unique_ptr<IPerfDataSource> Source;
};

TTicks Busy(uint64_t busy, uint64_t idle) {
  TTicks t;
  t.User = busy;
  t.Idle = idle;
  return t;
}

TEST(ProcStatParser, ReadsTheCpuLines) {
  const std::string text =
      "cpu  10 20 30 400 50 6 7 8 900 1000\n"
      "cpu0 1 2 3 100 10 1 1 1 500 0\n"
      "cpu2 5 0 0 7\n"
      "cpu3 1 2 3\n"                       // too few numbers: ignored
      "cpu4 1 2 x 4 5\n"                   // broken: ignored
      "cpu5 99999999999999999999 1 1 1\n"  // overflow: ignored
      "cpu9000 1 1 1 1\n"                  // beyond the kernel's limit: ignored
      "cpu1 0 0 0 3 1\n"
      "intr 1 2 3\n"
      "cpu7 1 1 1 1\n";  // after the cpu lines: not looked at
  TProcStatSnapshot s;
  ASSERT_TRUE(ParseProcStat(text, s));
  EXPECT_TRUE(s.Complete);
  EXPECT_TRUE(s.All.Present);
  EXPECT_EQ(s.All.Idle, 450u);
  EXPECT_EQ(s.All.Total, 10u + 20 + 30 + 400 + 50 + 6 + 7 + 8);  // guest is inside user
  ASSERT_EQ(s.CpuSlots, 3u);
  const struct {
    size_t Index;
    bool Present;
    uint64_t Idle, Total;
  } cases[] = {{0, true, 110, 119}, {1, true, 4, 4}, {2, true, 7, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Index);
    EXPECT_EQ(s.Cpus[c.Index].Present, c.Present);
    EXPECT_EQ(s.Cpus[c.Index].Idle, c.Idle);
    EXPECT_EQ(s.Cpus[c.Index].Total, c.Total);
  }
}

TEST(ProcStatParser, ReusesItsStorageAndForgetsOldLines) {
  TProcStatSnapshot s;
  ASSERT_TRUE(ParseProcStat("cpu 1 1 1 1\ncpu0 1 1 1 1\ncpu5 1 1 1 1\n", s));
  EXPECT_EQ(s.CpuSlots, 6u);
  EXPECT_FALSE(s.Complete);  // the text ended inside the cpu lines
  ASSERT_TRUE(ParseProcStat("cpu0 2 2 2 2\nctxt 1\n", s));
  EXPECT_EQ(s.CpuSlots, 1u);
  EXPECT_FALSE(s.All.Present);
  EXPECT_FALSE(s.Cpus[5].Present);
  EXPECT_EQ(s.Cpus[0].Total, 8u);
}

TEST(ProcStatParser, TextWithoutCpuLinesIsRefused) {
  for (const char* text : {"", "\n", "intr 1 2\nctxt 3\n", "cpu", "cpux 1 2 3 4\n", "cpu0\n",
                           "cpu 1 2 3\n", "xcpu0 1 2 3 4\n"}) {
    SCOPED_TRACE(text);
    TProcStatSnapshot s;
    EXPECT_FALSE(ParseProcStat(text, s));
  }
}

TEST_F(ProcStatFixture, AnswersMoreDataWithTheSizeItNeeds) {
  Write(StatText({Busy(1, 1), Busy(1, 1)}));
  auto source = Make();
  EXPECT_TRUE(source->QueryVersion());
  std::vector<uint8_t> buffer(8192, 0xCC);
  uint32_t size = 100;
  EXPECT_EQ(source->Query(buffer.data(), size), PerfQueryMoreData);
  EXPECT_EQ(size, ProcStatBlockSize(2));
  EXPECT_EQ(buffer[0], 0xCC);  // nothing written
  const uint32_t needed = size;
  size = needed;
  EXPECT_EQ(source->Query(buffer.data(), size), PerfQueryOk);
  EXPECT_EQ(size, needed);
  // Our own block: header 88, object 64, one counter definition 40, then
  // per instance 24 + 8 (name) + 16 (counters).
  EXPECT_EQ(needed, 88u + 64 + 40 + 2 * 48 + (24 + 16 + 16));  // "_Total" takes 16 bytes
}

uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t Get16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
uint64_t Get64(const std::vector<uint8_t>& b, size_t at) {
  return Get32(b, at) | static_cast<uint64_t>(Get32(b, at + 4)) << 32;
}
std::u16string Name(const std::vector<uint8_t>& b, size_t instance) {
  std::u16string name;
  const size_t at = instance + Get32(b, instance + 16);
  for (size_t k = 0; Get16(b, at + 2 * k) != 0; ++k)
    name += static_cast<char16_t>(Get16(b, at + 2 * k));
  return name;
}

TEST_F(ProcStatFixture, WritesAGenuineBlock) {
  const long hz = sysconf(_SC_CLK_TCK);
  Write(StatText({Busy(5, 100), std::nullopt, Busy(7, 300)}));
  auto source = Make();
  std::vector<uint8_t> b(16384);
  uint32_t size = static_cast<uint32_t>(b.size());
  const auto before = std::chrono::system_clock::now();
  ASSERT_EQ(source->Query(b.data(), size), PerfQueryOk);
  b.resize(size);
  EXPECT_EQ(Get16(b, 0), 'P');
  EXPECT_EQ(Get32(b, 20), size);  // total length
  EXPECT_EQ(Get32(b, 24), 88u);   // header length
  EXPECT_EQ(Get32(b, 28), 1u);    // one object
  // The time stamp is now, in UTC.
  std::tm tm{};
  const time_t t = std::chrono::system_clock::to_time_t(before);
  gmtime_r(&t, &tm);
  EXPECT_EQ(Get16(b, 36), tm.tm_year + 1900);
  EXPECT_EQ(Get16(b, 38), tm.tm_mon + 1);
  EXPECT_EQ(Get16(b, 40), tm.tm_wday);
  EXPECT_EQ(Get16(b, 42), tm.tm_mday);
  EXPECT_EQ(Get16(b, 44), tm.tm_hour);

  const size_t object = 88;
  EXPECT_EQ(Get32(b, object + 0), size - 88);
  EXPECT_EQ(Get32(b, object + 12), 238u);
  EXPECT_EQ(Get32(b, object + 32), 1u);  // counters
  EXPECT_EQ(Get32(b, object + 40), 4u);  // cpu0, cpu1 (offline), cpu2, total
  const size_t counter = object + Get32(b, object + 8);
  EXPECT_EQ(Get32(b, counter + 4), 6u);
  const uint32_t offset = Get32(b, counter + 36);

  const std::u16string names[] = {u"0", u"1", u"2", u"_Total"};
  // Counters start at the idle ticks in 100 ns units; the offline processor at 0;
  // the total at the average of the processors that are there.
  const uint64_t unit = 10'000'000 / static_cast<uint64_t>(hz);
  const uint64_t values[] = {100 * unit, 0, 300 * unit, 200 * unit};
  size_t instance = object + Get32(b, object + 4);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Name(b, instance), names[i]);
    const size_t block = instance + Get32(b, instance);
    EXPECT_EQ(Get64(b, block + offset), values[i]);
    instance = block + Get32(b, block);
  }
  EXPECT_EQ(instance, b.size());
}

TEST_F(Sampling, LoadIsTheBusyShareOfEachProcessor) {
  TTicks steal = Busy(0, 40);
  steal.Steal = 0;
  Start(StatText({Busy(0, 0), Busy(0, 0), Busy(0, 0), steal, Busy(0, 0)}));
  TTicks c3 = Busy(0, 70);  // 30 ticks stolen by the hypervisor: busy for this guest
  c3.Steal = 30;
  TTicks c4 = Busy(0, 10);  // waiting for I/O counts as idle; guest time is inside user
  c4.IoWait = 10;
  c4.System = 5;
  c4.Guest = 1000;
  Next(StatText({Busy(75, 25), Busy(0, 10), Busy(5, 5), c3, c4}));
  ASSERT_EQ(ProcessorCount(), 6);
  const double expected[] = {0.75, 0.0, 0.5, 0.5, 0.2};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(ProcessorLoad(i), expected[i], 1e-12);
  }
  // The total: busy over all ticks of all processors.
  EXPECT_NEAR(ProcessorLoad(5), (75.0 + 0 + 5 + 30 + 5) / (100 + 10 + 10 + 60 + 25), 1e-6);
}

TEST_F(Sampling, OfflineProcessorReadsIdleAndKeepsItsPlace) {
  Start(StatText({Busy(0, 0), Busy(0, 0), Busy(0, 0), Busy(0, 0)}));
  Next(StatText({Busy(10, 0), Busy(10, 0), Busy(10, 0), Busy(10, 0)}));
  ASSERT_EQ(ProcessorCount(), 5);
  // cpu1 and cpu3 (the last one) go offline.
  Next(StatText({Busy(20, 0), std::nullopt, Busy(20, 0)}));
  EXPECT_EQ(ProcessorCount(), 5);
  const double expected[] = {1.0, 0.0, 1.0, 0.0};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(ProcessorLoad(i), expected[i], 1e-12) << i;
  // Still offline: idle again, not busy.
  Next(StatText({Busy(30, 0), std::nullopt, Busy(25, 5)}));
  EXPECT_NEAR(ProcessorLoad(1), 0.0, 1e-12);
  EXPECT_NEAR(ProcessorLoad(2), 0.5, 1e-12);
  // Back online: the first interval has nothing to compare with, then it counts.
  Next(StatText({Busy(40, 0), Busy(50, 0), Busy(35, 5), Busy(10, 5)}));
  EXPECT_NEAR(ProcessorLoad(1), 0.0, 1e-12);
  EXPECT_NEAR(ProcessorLoad(3), 0.0, 1e-12);
  Next(StatText({Busy(50, 0), Busy(60, 0), Busy(45, 5), Busy(12, 13)}));
  EXPECT_NEAR(ProcessorLoad(1), 1.0, 1e-12);
  EXPECT_NEAR(ProcessorLoad(3), 0.2, 1e-12);
}

TEST_F(Sampling, ProcessorsBeyondTheFirstReadingAreLeftOut) {
  Start(StatText({Busy(0, 0), Busy(0, 0)}));
  Next(StatText({Busy(10, 0), Busy(5, 5), Busy(10, 0), Busy(10, 0)}));
  EXPECT_EQ(ProcessorCount(), 3);
  EXPECT_NEAR(ProcessorLoad(0), 1.0, 1e-12);
  EXPECT_NEAR(ProcessorLoad(1), 0.5, 1e-12);
}

TEST_F(Sampling, TwoHundredFiftySixProcessors) {
  std::vector<std::optional<TTicks>> first(256, Busy(0, 0)), second;
  first[200] = std::nullopt;  // a gap
  for (int i = 0; i < 256; ++i)
    second.push_back(i == 200 ? std::nullopt : std::optional<TTicks>(Busy(i % 5, 4 - i % 5)));
  Start(StatText(first));
  ASSERT_EQ(ProcessorCount(), 257);
  Next(StatText(second));
  for (int i = 0; i < 256; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(ProcessorLoad(i), i == 200 ? 0.0 : (i % 5) / 4.0, 1e-12);
  }
  EXPECT_GT(ProcStatBlockSize(256), 8192u);
}

TEST_F(Sampling, TimeStampsFollowTheMonotonicClock) {
  Start(StatText({Busy(0, 0)}));
  // 250 ms later by the clock, with ticks saying 40 % busy.
  Next(StatText({Busy(4, 6)}), 250);
  EXPECT_NEAR(ProcessorLoad(0), 0.4, 1e-12);
  // No time passed: the same stamp, which reads 0.0 whatever the ticks say.
  Write(StatText({Busy(14, 6)}));
  SampleProcessors();
  EXPECT_EQ(ProcessorLoad(0), 0.0);
  // A clock that steps back never gives a negative interval.
  Write(StatText({Busy(24, 6)}));
  NowNs -= 3'000'000'000;
  SampleProcessors();
  EXPECT_EQ(ProcessorLoad(0), 0.0);
  Next(StatText({Busy(29, 11)}), 3'100);
  EXPECT_NEAR(ProcessorLoad(0), 0.5, 1e-12);
}

TEST_F(Sampling, SamplesWithoutTicksInBetweenReadIdle) {
  Start(StatText({Busy(7, 7)}));
  Next(StatText({Busy(7, 7)}));
  EXPECT_NEAR(ProcessorLoad(0), 0.0, 1e-12);
}

// A block kept in the caller's buffer and only updated tick by tick must
// equal one written whole, through processors coming and going.
TEST_F(ProcStatFixture, BlockKeptInPlaceEqualsAFreshlyBuiltOne) {
  using Cpus = std::vector<std::optional<TTicks>>;
  const std::optional<TTicks> off;
  struct TCase {
    const char* Name;
    std::vector<Cpus> Readings;
  };
  const TCase cases[] = {
      {"lines lost and gained",
       {{Busy(1, 1), Busy(2, 2), Busy(3, 3)},
        {Busy(5, 2), off, Busy(4, 9)},                       // cpu1 unplugged
        {off, Busy(9, 9), Busy(8, 9)},                       // cpu0 unplugged, cpu1 back
        {Busy(9, 9), Busy(12, 9), Busy(9, 12), Busy(1, 1)},  // a cpu3 beyond the list
        {Busy(9, 19)},                                       // only cpu0 left
        {Busy(19, 19), Busy(30, 30), Busy(40, 40)}}},        // all back
      {"first reading with gaps",
       {{Busy(1, 1), off, Busy(3, 3)},
        {Busy(2, 5), Busy(7, 7), Busy(4, 4)},
        {off, off, Busy(6, 6)},
        {Busy(5, 9), off, Busy(9, 9)}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Write(StatText(c.Readings.front()));
    auto kept = CreateProcStatSource(
        Dir.Path.string(), [this] { return NowNs; }, 134'000'000'000'000'000);
    auto fresh = CreateProcStatSource(
        Dir.Path.string(), [this] { return NowNs; }, 134'000'000'000'000'000);
    std::vector<uint8_t> keptBuffer(8192, 0x5A);
    std::vector<uint8_t> previous;
    for (size_t n = 0; n < c.Readings.size(); ++n) {
      SCOPED_TRACE(n);
      Write(StatText(c.Readings[n]));
      uint32_t keptSize = static_cast<uint32_t>(keptBuffer.size());
      ASSERT_EQ(kept->Query(keptBuffer.data(), keptSize), PerfQueryOk);
      std::vector<uint8_t> freshBuffer(8192, static_cast<uint8_t>(0xA0 + n));
      uint32_t freshSize = static_cast<uint32_t>(freshBuffer.size());
      ASSERT_EQ(fresh->Query(freshBuffer.data(), freshSize), PerfQueryOk);
      ASSERT_EQ(keptSize, freshSize);
      const std::vector<uint8_t> keptBlock(keptBuffer.begin(), keptBuffer.begin() + keptSize);
      const std::vector<uint8_t> freshBlock(freshBuffer.begin(), freshBuffer.begin() + freshSize);
      EXPECT_EQ(keptBlock, freshBlock);
      // The readings move the values, so an update that wrote nothing shows.
      if (n > 0) {
        EXPECT_NE(keptBlock, previous);
      }
      previous = keptBlock;
      Step(100 + static_cast<int>(n) * 37'000'000);  // some steps cross midnight
    }
  }
}

// A tick leaves everything but the values and the time stamp alone; a buffer
// that no longer holds the block's structure gets the whole block again.
TEST_F(ProcStatFixture, SteadyTicksRewriteOnlyValuesAndTimeStamp) {
  Write(StatText({Busy(1, 1), Busy(1, 1)}));
  auto source = Make();
  std::vector<uint8_t> b(8192);
  uint32_t size = static_cast<uint32_t>(b.size());
  ASSERT_EQ(source->Query(b.data(), size), PerfQueryOk);
  const size_t firstInstance = 88 + 64 + 40;
  const size_t firstName = firstInstance + Get32(b, firstInstance + 16);
  const size_t firstValue = firstInstance + Get32(b, firstInstance) + 8;
  ASSERT_EQ(Get16(b, firstName), u'0');
  const uint64_t before = Get64(b, firstValue);
  b[firstName] = 'Z';  // a byte the sampler never reads

  Write(StatText({Busy(2, 9), Busy(3, 3)}));
  Step(100);
  size = static_cast<uint32_t>(b.size());
  ASSERT_EQ(source->Query(b.data(), size), PerfQueryOk);
  EXPECT_EQ(b[firstName], 'Z');
  EXPECT_NE(Get64(b, firstValue), before);

  // The buffer wiped, as a new one at the same address would be.
  std::fill(b.begin(), b.end(), 0);
  Step(100);
  size = static_cast<uint32_t>(b.size());
  ASSERT_EQ(source->Query(b.data(), size), PerfQueryOk);
  EXPECT_EQ(Get32(b, 20), size);
  EXPECT_EQ(Get32(b, 88 + 12), 238u);
  EXPECT_EQ(Get16(b, firstName), u'0');
  EXPECT_EQ(Name(b, size - 16 - 16 - 24), u"_Total");
}

// The time stamp's fields, one tick after another, over the end of a day, a
// year and a leap February.
TEST_F(ProcStatFixture, TimeStampFieldsAcrossDaysAndYears) {
  int64_t start = 0;
  ASSERT_TRUE(FileTimeFromSystemTime(TSystemTime{2026, 12, 0, 31, 23, 59, 59, 950}, start));
  Write(StatText({Busy(1, 1)}));
  auto source = CreateProcStatSource(
      Dir.Path.string(), [this] { return NowNs; }, start);
  struct TCase {
    int64_t StepMs;
    uint16_t Fields[8];  // year, month, weekday, day, hour, minute, second, ms
  };
  const TCase cases[] = {
      {0, {2026, 12, 4, 31, 23, 59, 59, 950}},
      {49, {2026, 12, 4, 31, 23, 59, 59, 999}},
      {1, {2027, 1, 5, 1, 0, 0, 0, 0}},
      {86'399'999, {2027, 1, 5, 1, 23, 59, 59, 999}},
      {1, {2027, 1, 6, 2, 0, 0, 0, 0}},
      {int64_t{422} * 86'400'000 + 86'399'999, {2028, 2, 1, 28, 23, 59, 59, 999}},
      {1, {2028, 2, 2, 29, 0, 0, 0, 0}},
      {86'400'000 + 3'723'456, {2028, 3, 3, 1, 1, 2, 3, 456}},
  };
  std::vector<uint8_t> b(8192);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.StepMs);
    NowNs += c.StepMs * 1'000'000;
    uint32_t size = static_cast<uint32_t>(b.size());
    ASSERT_EQ(source->Query(b.data(), size), PerfQueryOk);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(Get16(b, 36 + 2 * k), c.Fields[k]) << k;
  }
}

TEST_F(ProcStatFixture, MissingOrUselessFile) {
  {
    auto source = Make();  // no stat file at all
    std::vector<uint8_t> b(8192);
    uint32_t size = 8192;
    EXPECT_EQ(source->Query(b.data(), size), PerfQueryFileNotFound);
    StartLoadSampling(*source);
    EXPECT_EQ(MessageOf([] { ProcessorCount(); }), NoObject);
    StopLoadSampling();
  }
  Write("intr 1 2 3\n");
  auto source = Make();
  std::vector<uint8_t> b(8192);
  uint32_t size = 8192;
  EXPECT_EQ(source->Query(b.data(), size), PerfQueryInvalidData);
}

TEST_F(ProcStatFixture, LongTextIsReadWhole) {
  // Many cpu lines padded far past the first read buffer.
  std::vector<std::optional<TTicks>> cpus(300, Busy(123456789, 987654321));
  const std::string text = StatText(cpus);
  Write(text + std::string(100'000, 'x') + "\n");
  auto source = Make();
  std::vector<uint8_t> b(65536);
  uint32_t size = static_cast<uint32_t>(b.size());
  ASSERT_EQ(source->Query(b.data(), size), PerfQueryOk);
  EXPECT_EQ(size, ProcStatBlockSize(300));
}

// The real /proc: a child process spinning on one processor makes that
// processor read busy.
TEST(RealProc, BusyChildPinnedToOneProcessorReadsBusy) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  int cpu = -1;
  for (int i = 0; i < CPU_SETSIZE && cpu < 0; ++i)
    if (CPU_ISSET(i, &allowed)) cpu = i;
  ASSERT_GE(cpu, 0);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0) _exit(2);
    volatile uint64_t spin = 0;
    for (;;) spin = spin + 1;
  }
  auto source = CreatePerfDataSource();
  StartLoadSampling(*source);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let it settle on its processor
  SampleProcessors();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  SampleProcessors();
  const int32_t count = ProcessorCount();
  const double load = cpu < count - 1 ? ProcessorLoad(cpu) : -1;
  const double total = ProcessorLoad(count - 1);
  StopLoadSampling();
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);

  ASSERT_LT(cpu, count - 1);
  EXPECT_GT(load, 0.8) << "processor " << cpu;
  EXPECT_LE(load, 1.0);
  EXPECT_GT(total, 0.0);
  EXPECT_LE(total, 1.0);
}

TEST(RealProc, OneInstancePerProcessorLineAndTheTotal) {
  std::ifstream in("/proc/stat");
  std::string line;
  int highest = -1;
  while (std::getline(in, line))
    if (line.rfind("cpu", 0) == 0 && line.size() > 3 &&
        std::isdigit(static_cast<unsigned char>(line[3])))
      highest = std::max(highest, std::stoi(line.substr(3)));
  ASSERT_GE(highest, 0);
  auto source = CreatePerfDataSource();
  StartLoadSampling(*source);
  EXPECT_EQ(ProcessorCount(), highest + 2);
  StopLoadSampling();
}

}  // namespace
}  // namespace vantorel
