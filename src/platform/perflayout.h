#pragma once
// The layout of the block that an IPerfDataSource delivers, as our own
// description: little-endian, lengths in bytes, every offset counted from the
// start of the structure that holds the field. Only the fields that the
// sampler's walk reads, or that the tests check, are named.
#include <cstddef>
#include <cstdint>

namespace vantorel::perflayout {

// The whole block.
inline constexpr size_t BlockSignature = 0;  // "PERF" in UTF-16
inline constexpr size_t BlockTotalByteLength = 20;
inline constexpr size_t BlockHeaderLength = 24;
inline constexpr size_t BlockNumObjectTypes = 28;
inline constexpr size_t BlockSystemTime = 36;  // eight 16-bit fields
inline constexpr size_t BlockSize = 88;        // the header's fixed part

// One object type.
inline constexpr size_t ObjectTotalByteLength = 0;
inline constexpr size_t ObjectDefinitionLength = 4;
inline constexpr size_t ObjectHeaderLength = 8;
inline constexpr size_t ObjectNameTitleIndex = 12;
inline constexpr size_t ObjectNumCounters = 32;
inline constexpr size_t ObjectNumInstances = 40;
inline constexpr size_t ObjectSize = 64;

// One counter definition.
inline constexpr size_t CounterByteLength = 0;
inline constexpr size_t CounterNameTitleIndex = 4;
inline constexpr size_t CounterOffset = 36;

// One instance definition.
inline constexpr size_t InstanceByteLength = 0;

// The counter block after each instance; values follow its length field.
inline constexpr size_t CounterBlockByteLength = 0;

inline constexpr uint32_t ProcessorObjectIndex = 238;
// A 100 ns timer that counts idle time: its load is 1 - delta/elapsed.
inline constexpr uint32_t ProcessorTimeCounterIndex = 6;

// Byte-wise so the layout reads the same on any host.
inline uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline uint16_t Get16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint64_t Get64(const uint8_t* p) {
  return static_cast<uint64_t>(Get32(p)) | static_cast<uint64_t>(Get32(p + 4)) << 32;
}

}  // namespace vantorel::perflayout
