// The processor times of /proc/stat, and the loads the sampler makes of
// them: fixture files in a temp folder, then the real /proc.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cpuload/cpuload.h"
#include "platform/posix/procstat.h"
#include "tempdir.h"

namespace vantorel {
namespace {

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

// A fixture /proc with a stat file rewritten in place (the source keeps it
// open).
class ProcStatFixture : public ::testing::Test {
 protected:
  void Write(const std::string& text) {
    std::ofstream out(Dir.Path() / "stat", std::ios::trunc);
    out << text;
  }
  std::unique_ptr<IProcessorTimesSource> Make() { return CreateProcStatSource(Dir.String()); }

  testfixture::TTempDir Dir;
};

// The sampler over the fixture, as the Linux program runs it.
class Sampling : public ProcStatFixture {
 protected:
  void Start(const std::string& firstText) {
    Write(firstText);
    Source = Make();
    StartLoadSampling(*Source);
    SampleProcessors();
  }
  void Next(const std::string& text) {
    Write(text);
    SampleProcessors();
  }
  void TearDown() override { StopLoadSampling(); }
  std::unique_ptr<IProcessorTimesSource> Source;
};

TTicks Busy(uint64_t busy, uint64_t idle) {
  TTicks t;
  t.User = busy;
  t.Idle = idle;
  return t;
}

TEST_F(ProcStatFixture, ReadsEachProcessorByItsNumber) {
  Write(StatText({Busy(5, 100), std::nullopt, Busy(7, 300)}));
  auto source = Make();
  TProcessorTimesReading r;
  ASSERT_TRUE(source->Read(r));
  ASSERT_EQ(r.Count, 3u);
  const struct {
    bool Present;
    uint64_t Idle, Total;
  } expected[] = {{true, 100, 105}, {false, 0, 0}, {true, 300, 307}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(r.Processors[i].Present, expected[i].Present);
    if (!expected[i].Present) continue;
    EXPECT_EQ(r.Processors[i].Idle, expected[i].Idle);
    EXPECT_EQ(r.Processors[i].Total, expected[i].Total);
  }
  EXPECT_TRUE(r.All.Present);
  EXPECT_EQ(r.All.Idle, 400u);
  EXPECT_EQ(r.All.Total, 412u);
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
}

TEST_F(Sampling, SamplesWithoutTicksInBetweenReadIdle) {
  Start(StatText({Busy(7, 7)}));
  Next(StatText({Busy(7, 7)}));
  EXPECT_NEAR(ProcessorLoad(0), 0.0, 1e-12);
}

// A file that turns useless for a tick is not a reading: the tick reads all
// idle, and the next good reading is measured from the last good one.
TEST_F(Sampling, UselessTextInBetweenIsSkipped) {
  Start(StatText({Busy(0, 0)}));
  Next(StatText({Busy(5, 5)}));
  EXPECT_NEAR(ProcessorLoad(0), 0.5, 1e-12);
  Write("intr 1 2 3\n");
  EXPECT_EQ(MessageOf([] { SampleProcessors(); }), "");
  EXPECT_EQ(ProcessorLoad(0), 0.0);
  EXPECT_EQ(ProcessorLoad(1), 0.0);
  Next(StatText({Busy(14, 6)}));
  EXPECT_NEAR(ProcessorLoad(0), 0.9, 1e-12);
  EXPECT_NEAR(ProcessorLoad(1), 0.9, 1e-12);
}

TEST_F(ProcStatFixture, MissingOrUselessFile) {
  const struct {
    const char* Name;
    std::optional<std::string> Text;  // nullopt: no stat file at all
  } cases[] = {{"missing", std::nullopt}, {"no cpu lines", "intr 1 2 3\nctxt 4\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove(Dir.Path() / "stat");
    if (c.Text) Write(*c.Text);
    auto source = Make();
    TProcessorTimesReading r;
    EXPECT_FALSE(source->Read(r));
    StartLoadSampling(*source);
    EXPECT_EQ(MessageOf([] { ProcessorCount(); }), NoObject);
    EXPECT_EQ(MessageOf([] { ProcessorLoad(0); }), NoObject);  // still no count: samples again
    StopLoadSampling();
  }
}

TEST_F(ProcStatFixture, LongTextIsReadWhole) {
  // Many cpu lines padded far past the first read buffer.
  std::vector<std::optional<TTicks>> cpus(300, Busy(123456789, 987654321));
  const std::string text = StatText(cpus);
  Write(text + std::string(100'000, 'x') + "\n");
  auto source = Make();
  TProcessorTimesReading r;
  ASSERT_TRUE(source->Read(r));
  EXPECT_EQ(r.Count, 300u);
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
  auto source = CreateProcessorTimesSource();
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
  auto source = CreateProcessorTimesSource();
  StartLoadSampling(*source);
  EXPECT_EQ(ProcessorCount(), highest + 2);
  StopLoadSampling();
}

}  // namespace
}  // namespace vantorel
