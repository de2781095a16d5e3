// The sampler's walk over arbitrary blocks. The same input is run twice with
// different filler after its end: if the outcome differs, the walk looked
// past the bytes it was given.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cpuload/cpuload.h"

namespace {

// Hands the input to the sampler as its performance data. Run records results and error texts in
// one string, and the entry point aborts if the strings for two fillers differ.
class TInputSource : public vantorel::IPerfDataSource {
 public:
  TInputSource(const uint8_t* data, size_t size, uint8_t filler)
      : Data(data), Size(size), Filler(filler) {}
  uint32_t Query(uint8_t* buffer, uint32_t& size) override {
    // The whole buffer is filled first, so bytes after the copied input hold the filler.
    std::memset(buffer, Filler, size);
    // A buffer that is too small gets the needed size back and no data.
    if (size < Size) {
      size = static_cast<uint32_t>(Size);
      return vantorel::PerfQueryMoreData;
    }
    std::memcpy(buffer, Data, Size);
    size = static_cast<uint32_t>(Size);
    return vantorel::PerfQueryOk;
  }
  bool QueryVersion() override { return true; }

 private:
  const uint8_t* Data;
  size_t Size;
  uint8_t Filler;
};

std::string Run(const uint8_t* data, size_t size, uint8_t filler) {
  TInputSource source(data, size, filler);
  vantorel::StartLoadSampling(source);
  std::string outcome;
  for (int round = 0; round < 2; ++round) {
    try {
      vantorel::SampleProcessors();
      outcome += "ok;";
    } catch (const vantorel::ELoadSamplingError& e) {
      outcome += std::string(e.what()) + ";";
    }
  }
  try {
    const int32_t count = vantorel::ProcessorCount();
    outcome += std::to_string(count) + ";";
    // Goes one below and one above the valid indexes: a count of 4 tries -1 to 4. The limit of 64
    // bounds the work when the count is huge.
    for (int32_t i = -1; i <= count && i < 64; ++i) {
      try {
        const double load = vantorel::ProcessorLoad(i);
        outcome += std::to_string(load) + ",";
      } catch (const vantorel::ELoadSamplingError& e) {
        outcome += std::string(e.what()) + ",";
      }
    }
  } catch (const vantorel::ELoadSamplingError& e) {
    outcome += e.what();
  }
  // Sampling stops while the local source still exists.
  vantorel::StopLoadSampling();
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  if (Run(data, size, 0x00) != Run(data, size, 0xFF)) std::abort();
  return 0;
}
