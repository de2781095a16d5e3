// One sample plus every load, against one pread of /proc/stat on the same
// machine in the same run. Prints the ratio of the two and the heap
// allocations per sample.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "cpuload/cpuload.h"
#include "platform/perfdata.h"

namespace {

std::atomic<long> Allocations{0};

void* Allocate(std::size_t size) {
  Allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

void BM_PreadProcStat(benchmark::State& state) {
  const int fd = open("/proc/stat", O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    state.SkipWithError("cannot open /proc/stat");
    return;
  }
  std::vector<char> buffer(1 << 20);
  for (auto _ : state) {
    const ssize_t n = pread(fd, buffer.data(), buffer.size(), 0);
    benchmark::DoNotOptimize(n);
  }
  close(fd);
}
BENCHMARK(BM_PreadProcStat);

void BM_SampleAndEveryLoad(benchmark::State& state) {
  auto source = vantorel::CreateProcStatSource();
  vantorel::StartLoadSampling(*source);
  vantorel::SampleProcessors();
  vantorel::SampleProcessors();
  const long before = Allocations.load();
  for (auto _ : state) {
    vantorel::SampleProcessors();
    const int32_t count = vantorel::ProcessorCount();
    for (int32_t i = 0; i < count; ++i) benchmark::DoNotOptimize(vantorel::ProcessorLoad(i));
  }
  const long allocations = Allocations.load() - before;
  state.counters["allocs_per_sample"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
  vantorel::StopLoadSampling();
}
BENCHMARK(BM_SampleAndEveryLoad);

struct TTimes {
  double Real = 0;
  double Cpu = 0;
};

// Keeps each benchmark's time per iteration (the median when repeated)
// while printing as usual.
class TRecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (run.error_occurred) continue;
      const std::string name = run.run_name.function_name;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (median || (run.run_type == Run::RT_Iteration && !Medians.count(name))) {
        Times[name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        if (median) Medians[name] = true;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, TTimes> Times;
  std::map<std::string, bool> Medians;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TRecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto pread = reporter.Times.find("BM_PreadProcStat");
  const auto sample = reporter.Times.find("BM_SampleAndEveryLoad");
  if (pread != reporter.Times.end() && sample != reporter.Times.end() && pread->second.Real > 0 &&
      pread->second.Cpu > 0)
    std::printf(
        "sample + every load / one pread of /proc/stat: %.3f real time, %.3f CPU time "
        "(budget 1.3)\n",
        sample->second.Real / pread->second.Real, sample->second.Cpu / pread->second.Cpu);
  return 0;
}
