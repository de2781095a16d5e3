#include "benchsource.h"

#include "platform/perflayout.h"

namespace vantorel {
namespace {

namespace pl = perflayout;

// Far more idle time than any interval: the load reads as below zero, which
// the gauge counts as level 0.
constexpr uint64_t IdleStep = 1'000'000'000'000;

class TBenchSource final : public IPerfDataSource {
 public:
  TBenchSource(std::unique_ptr<IPerfDataSource> inner, TBenchPattern pattern)
      : Inner(std::move(inner)), Pattern(pattern) {}

  bool QueryVersion() override { return Inner->QueryVersion(); }

  uint32_t Query(uint8_t* buffer, uint32_t& size) override {
    const uint32_t result = Inner->Query(buffer, size);
    if (result != PerfQueryOk) return result;
    // Flip: busy on one sample (no idle time passed), idle on the next.
    Busy = Pattern == TBenchPattern::Flip && !Busy;
    if (!Busy) Idle += IdleStep;
    // The source writes one processor object holding one counter.
    uint8_t* object = buffer + pl::Get32(buffer + pl::BlockHeaderLength);
    const uint32_t valueOffset =
        pl::Get32(object + pl::Get32(object + pl::ObjectHeaderLength) + pl::CounterOffset);
    const auto instances = static_cast<int32_t>(pl::Get32(object + pl::ObjectNumInstances));
    uint8_t* instance = object + pl::Get32(object + pl::ObjectDefinitionLength);
    for (int32_t i = 0; i < instances; ++i) {
      uint8_t* block = instance + pl::Get32(instance + pl::InstanceByteLength);
      pl::Put64(block + valueOffset, Idle);
      instance = block + pl::Get32(block + pl::CounterBlockByteLength);
    }
    return result;
  }

 private:
  std::unique_ptr<IPerfDataSource> Inner;
  TBenchPattern Pattern;
  bool Busy = false;
  uint64_t Idle = 0;
};

}  // namespace

std::unique_ptr<IPerfDataSource> CreateBenchSource(std::unique_ptr<IPerfDataSource> inner,
                                                   TBenchPattern pattern) {
  return std::make_unique<TBenchSource>(std::move(inner), pattern);
}

}  // namespace vantorel
