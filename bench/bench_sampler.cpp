// One sample plus every load, against one pread of /proc/stat on the same
// machine in the same run. Prints the ratio of the two and the heap
// allocations per sample. The cold variants touch a few MB between
// iterations, outside the timed part, so that the caches hold nothing of the
// sampler's: a tick's real cost cannot hide behind a hot loop.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "allocationcount.h"
#include "cpuload/cpuload.h"
#include "platform/processortimes.h"

namespace {

// Larger than the last-level cache of the machines we run on.
constexpr size_t EvictionBytes = 8u << 20;

void EvictCaches(std::vector<unsigned char>& scratch) {
  for (size_t i = 0; i < scratch.size(); i += 64)
    scratch[i] = static_cast<unsigned char>(scratch[i] + 1);
  benchmark::ClobberMemory();
}

// With cold set, every iteration starts from evicted caches.
void PreadProcStat(benchmark::State& state, bool cold) {
  const int fd = open("/proc/stat", O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    state.SkipWithError("cannot open /proc/stat");
    return;
  }
  std::vector<char> buffer(1 << 20);
  std::vector<unsigned char> scratch(cold ? EvictionBytes : 0);
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      EvictCaches(scratch);
      state.ResumeTiming();
    }
    const ssize_t n = pread(fd, buffer.data(), buffer.size(), 0);
    benchmark::DoNotOptimize(n);
  }
  close(fd);
}

void SampleAndEveryLoad(benchmark::State& state, bool cold) {
  auto source = vantorel::CreateProcessorTimesSource();
  vantorel::StartLoadSampling(*source);
  vantorel::SampleProcessors();
  vantorel::SampleProcessors();
  std::vector<unsigned char> scratch(cold ? EvictionBytes : 0);
  vantorel::testfixture::TAllocationCount count;
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      EvictCaches(scratch);
      state.ResumeTiming();
    }
    vantorel::SampleProcessors();
    const int32_t count = vantorel::ProcessorCount();
    for (int32_t i = 0; i < count; ++i) benchmark::DoNotOptimize(vantorel::ProcessorLoad(i));
  }
  const long allocations = count.Stop();
  state.counters["allocs_per_sample"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
  vantorel::StopLoadSampling();
}

void BM_PreadProcStat(benchmark::State& state) {
  PreadProcStat(state, false);
}
void BM_SampleAndEveryLoad(benchmark::State& state) {
  SampleAndEveryLoad(state, false);
}
void BM_PreadProcStatCold(benchmark::State& state) {
  PreadProcStat(state, true);
}
void BM_SampleAndEveryLoadCold(benchmark::State& state) {
  SampleAndEveryLoad(state, true);
}
BENCHMARK(BM_PreadProcStat);
BENCHMARK(BM_SampleAndEveryLoad);
BENCHMARK(BM_PreadProcStatCold);
BENCHMARK(BM_SampleAndEveryLoadCold);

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

void PrintRatio(const std::map<std::string, TTimes>& times, const char* sampleName,
                const char* preadName, const char* label) {
  const auto pread = times.find(preadName);
  const auto sample = times.find(sampleName);
  if (pread == times.end() || sample == times.end() || pread->second.Real <= 0 ||
      pread->second.Cpu <= 0)
    return;
  std::printf("%s: %.3f real time, %.3f CPU time (budget 1.3)\n", label,
              sample->second.Real / pread->second.Real, sample->second.Cpu / pread->second.Cpu);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TRecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintRatio(reporter.Times, "BM_SampleAndEveryLoad", "BM_PreadProcStat",
             "sample + every load / one pread of /proc/stat");
  PrintRatio(reporter.Times, "BM_SampleAndEveryLoadCold", "BM_PreadProcStatCold",
             "cold caches: sample + every load / one pread of /proc/stat");
  return 0;
}
