#include "flipsource.h"

#include "platform/perflayout.h"

namespace vantorel {
namespace {

namespace pl = perflayout;

// Far more idle time than any interval: the load reads as below zero, which
// the gauge counts as level 0.
constexpr uint64_t IdleStep = 1'000'000'000'000;

class TFlippingSource final : public IPerfDataSource {
 public:
  explicit TFlippingSource(std::unique_ptr<IPerfDataSource> inner) : Inner(std::move(inner)) {}

  bool QueryVersion() override { return Inner->QueryVersion(); }

  uint32_t Query(uint8_t* buffer, uint32_t& size) override {
    const uint32_t result = Inner->Query(buffer, size);
    if (result != PerfQueryOk) return result;
    // Busy on one sample (no idle time passed), idle on the next.
    Busy = !Busy;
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
  bool Busy = false;
  uint64_t Idle = 0;
};

}  // namespace

std::unique_ptr<IPerfDataSource> CreateFlippingSource(std::unique_ptr<IPerfDataSource> inner) {
  return std::make_unique<TFlippingSource>(std::move(inner));
}

}  // namespace vantorel
