#pragma once
// Builds performance data blocks for tests, byte by byte at the published
// offsets (written out here on purpose rather than taken from the program's
// own layout header, so a wrong offset there shows up).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/perfdata.h"

namespace vantorel::testing_blocks {

struct TStamp {
  uint16_t Year = 2026, Month = 12, DayOfWeek = 2, Day = 15;
  uint16_t Hour = 15, Minute = 30, Second = 0, Milliseconds = 0;
};

struct TObjectSpec {
  uint32_t Title = 238;
  std::vector<uint32_t> Counters = {4, 6, 9};  // counter ids in definition order
  std::vector<int64_t> Values;                 // value of counter 6, per instance
};

inline void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void Put64(std::vector<uint8_t>& b, size_t at, uint64_t v) {
  for (int i = 0; i < 8; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[at + i]) << (8 * i);
  return v;
}

inline void PutStamp(std::vector<uint8_t>& b, const TStamp& t) {
  const uint16_t f[8] = {t.Year, t.Month,  t.DayOfWeek, t.Day,
                         t.Hour, t.Minute, t.Second,    t.Milliseconds};
  for (int i = 0; i < 8; ++i) Put16(b, 36 + 2 * i, f[i]);
}

// Where the interesting parts of a built block lie, for tests that damage
// them.
struct TLayout {
  size_t ProcessorObject = 0;
  size_t FirstCounterDefinition = 0;
  size_t FirstInstance = 0;
  std::vector<size_t> CounterBlocks;  // of the processor object
};

// Header of 88 bytes, then the objects. Every instance: 24-byte definition
// plus an 8-byte name, then a counter block with one 8-byte value per
// counter after an 8-byte head; counter k's value sits at 8 + 8k.
inline std::vector<uint8_t> BuildBlock(const std::vector<TObjectSpec>& objects, const TStamp& t,
                                       TLayout* layout = nullptr, uint32_t headerLength = 88) {
  std::vector<uint8_t> b(headerLength, 0);
  const char16_t sig[] = u"PERF";
  for (int i = 0; i < 4 && headerLength >= 8; ++i) Put16(b, 2 * i, sig[i]);
  Put32(b, 24, headerLength);
  Put32(b, 28, static_cast<uint32_t>(objects.size()));
  PutStamp(b, t);
  for (const auto& o : objects) {
    const size_t start = b.size();
    const uint32_t counters = static_cast<uint32_t>(o.Counters.size());
    const uint32_t header = 64;
    const uint32_t definition = header + 40 * counters;
    const uint32_t blockLength = 8 + 8 * counters;
    const uint32_t instanceLength = 24 + 8;
    const uint32_t total =
        definition + static_cast<uint32_t>(o.Values.size()) * (instanceLength + blockLength);
    b.resize(start + total, 0);
    Put32(b, start + 0, total);
    Put32(b, start + 4, definition);
    Put32(b, start + 8, header);
    Put32(b, start + 12, o.Title);
    Put32(b, start + 32, counters);
    Put32(b, start + 40, static_cast<uint32_t>(o.Values.size()));
    uint32_t offsetOf6 = 0;
    for (uint32_t k = 0; k < counters; ++k) {
      const size_t c = start + header + 40 * k;
      Put32(b, c + 0, 40);
      Put32(b, c + 4, o.Counters[k]);
      Put32(b, c + 28, 0x20570500);
      Put32(b, c + 32, 8);
      Put32(b, c + 36, 8 + 8 * k);
      if (o.Counters[k] == 6 && offsetOf6 == 0) offsetOf6 = 8 + 8 * k;
    }
    if (o.Title == 238 && layout) {
      layout->ProcessorObject = start;
      layout->FirstCounterDefinition = start + header;
      layout->FirstInstance = start + definition;
      layout->CounterBlocks.clear();
    }
    size_t inst = start + definition;
    for (size_t i = 0; i < o.Values.size(); ++i) {
      Put32(b, inst + 0, instanceLength);
      Put32(b, inst + 16, 24);
      Put32(b, inst + 20, 4);
      Put16(b, inst + 24, static_cast<uint16_t>(u'0' + i % 10));
      const size_t block = inst + instanceLength;
      Put32(b, block, blockLength);
      for (uint32_t k = 0; k < counters; ++k)
        Put64(b, block + 8 + 8 * k, 0x5A5A5A5A00000000ull + k);  // other counters: noise
      if (offsetOf6 != 0) Put64(b, block + offsetOf6, static_cast<uint64_t>(o.Values[i]));
      if (o.Title == 238 && layout) layout->CounterBlocks.push_back(block);
      inst = block + blockLength;
    }
  }
  Put32(b, 20, static_cast<uint32_t>(b.size()));
  return b;
}

// A source that hands out whatever block the test put in it.
class TFakeSource : public IPerfDataSource {
 public:
  std::vector<uint8_t> Block;
  bool VersionOk = true;
  uint32_t ForcedResult = 0;  // nonzero: answer this instead
  bool TellsNeededSize = false;
  bool AlwaysMoreData = false;
  std::vector<uint32_t> OfferedSizes;

  uint32_t Query(uint8_t* buffer, uint32_t& size) override {
    OfferedSizes.push_back(size);
    if (ForcedResult != 0) return ForcedResult;
    if (AlwaysMoreData || size < Block.size()) {
      size = TellsNeededSize ? static_cast<uint32_t>(Block.size()) : 0;
      return 234;
    }
    if (!Block.empty()) std::memcpy(buffer, Block.data(), Block.size());
    size = static_cast<uint32_t>(Block.size());
    return 0;
  }
  bool QueryVersion() override { return VersionOk; }
};

}  // namespace vantorel::testing_blocks
