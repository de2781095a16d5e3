// The system's performance data under the real registry call.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "cpuload/cpuload.h"
#include "platform/perfdata.h"
#include "platform/perflayout.h"

namespace vantorel {
namespace {

namespace pl = perflayout;

// Fetches performance blocks from two sources, walks them by the offsets and lengths they carry,
// and runs the load sampler over both. A query takes the buffer's capacity in its size argument
// and returns the block's length there. When the buffer is too small, the registry source returns
// 0 but the kernel-fed one returns the size it needs. The sampler's functions share state outside
// any object, so a test keeps its source alive from StartLoadSampling to StopLoadSampling and
// samples only in between.
constexpr uint32_t Large = 1 << 20;

// Follows the chain of objects from the end of the block header, each object's total length
// leading to the next. An object header is read only if it fits within length, so a wrong count
// cannot lead past the block.
bool HasProcessorObject(const std::vector<uint8_t>& block, uint32_t length) {
  const uint32_t objects = pl::Get32(block.data() + pl::BlockNumObjectTypes);
  // The position is 64 bits wide so that adding 32-bit lengths from the block cannot wrap round
  // and pass the bounds check.
  uint64_t at = pl::Get32(block.data() + pl::BlockHeaderLength);
  for (uint32_t i = 0; i < objects && at + pl::ObjectSize <= length; ++i) {
    if (pl::Get32(block.data() + at + pl::ObjectNameTitleIndex) == pl::ProcessorObjectIndex)
      return true;
    const uint32_t step = pl::Get32(block.data() + at + pl::ObjectTotalByteLength);
    // A length of zero would keep the walk on the same object.
    if (step == 0) break;
    at += step;
  }
  return false;
}

// Reads 16-bit units up to a zero unit and has no other limit, so the caller must know that one
// follows within the buffer.
std::u16string Text16(const uint8_t* p) {
  std::u16string s;
  for (; pl::Get16(p) != 0; p += 2) s += static_cast<char16_t>(pl::Get16(p));
  return s;
}

TEST(RegistryPerfDataTest, VersionCanBeRead) {
  EXPECT_TRUE(CreatePerfDataSource()->QueryVersion());
}

TEST(RegistryPerfDataTest, BlockComesWithItsLengthAndAShortBufferAsksForMore) {
  auto source = CreatePerfDataSource();
  std::vector<uint8_t> buffer(Large, 0);
  uint32_t size = Large;
  ASSERT_EQ(source->Query(buffer.data(), size), PerfQueryOk);
  ASSERT_GE(size, pl::BlockSize);
  ASSERT_LE(size, Large);
  // The signature is four units without a NUL of its own. Text16 therefore runs on into the fields
  // behind it, and substr drops what it picked up there.
  EXPECT_EQ(Text16(buffer.data() + pl::BlockSignature).substr(0, 4), u"PERF");
  const uint32_t length = pl::Get32(buffer.data() + pl::BlockTotalByteLength);
  EXPECT_EQ(length, size);

  // One byte short: more data, and no size promised, as the system gives
  // none for this key.
  std::vector<uint8_t> small(length - 1, 0);
  // The variable is separate from length because the query overwrites it, and length is still
  // needed for the exact fit below.
  uint32_t smallSize = length - 1;
  EXPECT_EQ(source->Query(small.data(), smallSize), PerfQueryMoreData);
  EXPECT_EQ(smallSize, 0u);

  // The other side of the boundary: a buffer of exactly the block's length is enough, with no
  // spare byte.
  std::vector<uint8_t> exact(length, 0);
  uint32_t exactSize = length;
  EXPECT_EQ(source->Query(exact.data(), exactSize), PerfQueryOk);
  EXPECT_EQ(exactSize, length);
}

// Wine's block holds no processor object; the sampler must then say so in
// its own words, not crash or read past the block.
TEST(RegistryPerfDataTest, SamplerOverTheSystemsBlock) {
  auto source = CreatePerfDataSource();
  std::vector<uint8_t> buffer(Large, 0);
  uint32_t size = Large;
  ASSERT_EQ(source->Query(buffer.data(), size), PerfQueryOk);
  // The block itself decides which outcome is expected, so the test needs no check for the
  // platform it runs on.
  const bool hasProcessors = HasProcessorObject(buffer, size);

  StartLoadSampling(*source);
  if (hasProcessors) {
    SampleProcessors();
    // Even a machine with one processor gives two instances, the processor and the total.
    EXPECT_GE(ProcessorCount(), 2);
  } else {
    try {
      SampleProcessors();
      ADD_FAILURE() << "a block without processors was taken";
    } catch (const ELoadSamplingError& e) {
      EXPECT_STREQ(e.what(), "Unable to locate the \"Processor\" performance object");
    }
  }
  StopLoadSampling();
}

// The growth the sampler does, step by step: 4096 bytes more each time the
// source asks, until the block fits.
TEST(RegistryPerfDataTest, GrowingBySteps) {
  auto source = CreatePerfDataSource();
  // Sixteen bytes cannot hold even the block's header, so the first query has to ask for more and
  // the loop runs at least once.
  std::vector<uint8_t> buffer(16, 0);
  uint32_t size = 16;
  uint32_t result = source->Query(buffer.data(), size);
  int rounds = 0;
  // The cap ends the test if the source keeps asking: 256 rounds take the buffer to 16 + 256 *
  // 4096 = 1048592 bytes.
  while (result == PerfQueryMoreData && rounds < 256) {
    buffer.resize(buffer.size() + 4096);
    // The refused query has set size to 0, so the capacity must be taken from the buffer again
    // before each try.
    size = static_cast<uint32_t>(buffer.size());
    result = source->Query(buffer.data(), size);
    ++rounds;
  }
  ASSERT_EQ(result, PerfQueryOk);
  EXPECT_GE(rounds, 1);
  EXPECT_EQ(pl::Get32(buffer.data() + pl::BlockTotalByteLength), size);
}

}  // namespace
}  // namespace vantorel
