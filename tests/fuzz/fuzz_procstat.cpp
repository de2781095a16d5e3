// The /proc/stat reader over arbitrary text, and the loads made of two such
// readings: the first half of the input, then the whole of it.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cpuload/timeload.h"
#include "platform/posix/procstat.h"

namespace {

// Hands the sampler the readings parsed here.
class TParsedSource : public vantorel::IProcessorTimesSource {
 public:
  std::string_view Text;
  bool Read(vantorel::TProcessorTimesReading& reading) override {
    return vantorel::ParseProcStat(Text, reading).Usable;
  }
};

void CheckReading(const vantorel::TProcessorTimesReading& r, bool usable) {
  if (r.Count > vantorel::MaxProcStatCpus) std::abort();
  if (r.Count > r.Processors.size()) std::abort();
  if (r.Count > 0 && !r.Processors[r.Count - 1].Present) std::abort();
  if (!usable && (r.Count != 0 || r.All.Present)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vantorel::TProcessorTimesReading reading;  // reused, as the source reuses it
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckReading(reading, vantorel::ParseProcStat(text, reading).Usable);

  TParsedSource source;
  vantorel::TTimeLoadSampler sampler(source);
  try {
    source.Text = text.substr(0, size / 2);
    sampler.SampleProcessors();
    source.Text = text;
    sampler.SampleProcessors();
    const int32_t count = sampler.ProcessorCount();
    for (int32_t i = 0; i < count; ++i) {
      const double load = sampler.ProcessorLoad(i);
      if (!(load >= 0.0 && load <= 1.0)) std::abort();
    }
  } catch (const vantorel::ELoadSamplingError&) {
    // A text without cpu lines in its first half has nothing to sample.
  }
  return 0;
}
