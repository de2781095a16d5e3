#include "cpuload/cpuload.h"

#include <optional>
#include <string>
#include <vector>

#include "cpuload/filetime.h"
#include "cpuload/timeload.h"
#include "platform/perflayout.h"

namespace vantorel {

namespace pl = perflayout;

namespace {

constexpr int32_t InitialBufferSize = 8192;
constexpr int32_t BufferStep = 4096;
// Far beyond any real block; stops a source that keeps asking for more from
// eating all memory.
constexpr int64_t MaxBufferSize = int64_t{64} << 20;

struct TSamplerState {
  IPerfDataSource* Source = nullptr;
  std::vector<uint8_t> PerfBuffer;
  int32_t PerfBufferSize = 0;
  // Bytes of PerfBuffer that the last successful fetch filled; the walk
  // never looks beyond them.
  uint32_t PerfDataLength = 0;
  int32_t InstanceCount = -1;
  std::vector<int64_t> CurrentValues;
  std::vector<int64_t> PreviousValues;
  int64_t CurrentTime = 0;
  int64_t PreviousTime = 0;
  int CompleteSamples = 0;  // saturates at 2
};

TSamplerState State;
// Set while the module samples per-processor times instead of blocks.
std::optional<TTimeLoadSampler> Times;
// Where blocks go once they lack the processor object; cleared once taken.
IProcessorTimesSource* Fallback = nullptr;

// Bounds-checked reads over the fetched bytes. Positions are 64-bit so that
// adding 32-bit lengths cannot wrap.
class TBlockReader {
 public:
  TBlockReader(const uint8_t* data, uint64_t length) : Data(data), Length(length) {}
  bool Has(uint64_t offset, uint64_t width) const {
    return offset <= Length && Length - offset >= width;
  }
  bool U32(uint64_t offset, uint32_t& v) const {
    if (!Has(offset, 4)) return false;
    v = pl::Get32(Data + offset);
    return true;
  }
  bool I32(uint64_t offset, int32_t& v) const {
    uint32_t u = 0;
    if (!U32(offset, u)) return false;
    v = static_cast<int32_t>(u);
    return true;
  }
  int64_t I64(uint64_t offset) const { return static_cast<int64_t>(pl::Get64(Data + offset)); }
  uint16_t U16(uint64_t offset) const { return pl::Get16(Data + offset); }

 private:
  const uint8_t* Data;
  uint64_t Length;
};

[[noreturn]] void Fail(const char* message) {
  throw ELoadSamplingError(message);
}

void Fetch() {
  TSamplerState& s = State;
  if (s.Source == nullptr) return;
  uint32_t size = static_cast<uint32_t>(s.PerfBufferSize);
  uint32_t result = s.Source->Query(s.PerfBuffer.data(), size);
  while (result == PerfQueryMoreData) {
    int64_t next = int64_t{s.PerfBufferSize} + BufferStep;
    // Where the source tells what it needs, go there at once, still in
    // 4096-byte steps, rather than asking again for every step.
    if (size > next) next = (int64_t{size} + BufferStep - 1) / BufferStep * BufferStep;
    if (next > MaxBufferSize) return;
    s.PerfBufferSize = static_cast<int32_t>(next);
    s.PerfBuffer.resize(static_cast<size_t>(next));
    size = static_cast<uint32_t>(next);
    result = s.Source->Query(s.PerfBuffer.data(), size);
  }
  if (result == PerfQueryOk)
    s.PerfDataLength = size < static_cast<uint32_t>(s.PerfBufferSize)
                           ? size
                           : static_cast<uint32_t>(s.PerfBufferSize);
  // Any other result leaves the bytes of the last good fetch in place, so
  // the walk repeats that block and its time stamp.
}

}  // namespace

void StartLoadSampling(IPerfDataSource& source) {
  Times.reset();
  Fallback = nullptr;
  TSamplerState& s = State;
  s = TSamplerState{};
  s.PerfBuffer.assign(InitialBufferSize, 0);
  s.PerfBufferSize = InitialBufferSize;
  s.Source = &source;
  if (!source.QueryVersion()) Fail("Can't get the Windows version");
}

void StartLoadSampling(IProcessorTimesSource& source) {
  State = TSamplerState{};
  Fallback = nullptr;
  Times.emplace(source);
}

void StartLoadSampling(IPerfDataSource& source, IProcessorTimesSource& fallback) {
  StartLoadSampling(source);
  Fallback = &fallback;
}

void StartLoadSampling(const TProcessorSource& source) {
  struct TStart {
    void operator()(const std::unique_ptr<IPerfDataSource>& s) const { StartLoadSampling(*s); }
    void operator()(const std::unique_ptr<IProcessorTimesSource>& s) const {
      StartLoadSampling(*s);
    }
    void operator()(const TPerfDataWithFallback& s) const {
      StartLoadSampling(*s.PerfData, *s.Fallback);
    }
  };
  std::visit(TStart{}, source);
}

namespace {

void SampleBlock();

// The block's failure, once: the times take over from the next sample on,
// so the box the message goes to does not come back after every dismissal.
[[noreturn]] void MoveToFallback(const ELoadSamplingError& error) {
  Times.emplace(*Fallback);
  try {
    Times->SampleProcessors();
  } catch (const ELoadSamplingError&) {
    // Neither source works: the blocks stay, and so does their message.
    Times.reset();
    throw error;
  }
  Fallback = nullptr;
  State = TSamplerState{};
  throw ELoadSamplingError(std::string(error.what()) + ".\n" + FallbackNote);
}

}  // namespace

void SampleProcessors() {
  if (Times) return Times->SampleProcessors();
  if (Fallback == nullptr) return SampleBlock();
  try {
    SampleBlock();
  } catch (const ELoadSamplingError& error) {
    MoveToFallback(error);
  }
}

namespace {

void SampleBlock() {
  Fetch();
  TSamplerState& s = State;
  const TBlockReader r(s.PerfBuffer.data(), s.PerfDataLength);

  // Everything is checked before anything is stored, so a block that fails
  // half way leaves the state as it was.
  uint32_t headerLength = 0;
  int32_t numObjects = 0;
  if (!r.Has(pl::BlockSystemTime, 16) || !r.U32(pl::BlockHeaderLength, headerLength) ||
      !r.I32(pl::BlockNumObjectTypes, numObjects))
    Fail(NoProcessorObject);
  TSystemTime st;
  st.wYear = r.U16(pl::BlockSystemTime + 0);
  st.wMonth = r.U16(pl::BlockSystemTime + 2);
  st.wDayOfWeek = r.U16(pl::BlockSystemTime + 4);
  st.wDay = r.U16(pl::BlockSystemTime + 6);
  st.wHour = r.U16(pl::BlockSystemTime + 8);
  st.wMinute = r.U16(pl::BlockSystemTime + 10);
  st.wSecond = r.U16(pl::BlockSystemTime + 12);
  st.wMilliseconds = r.U16(pl::BlockSystemTime + 14);
  int64_t sampleTime = 0;
  if (!FileTimeFromSystemTime(st, sampleTime)) Fail(NoProcessorObject);

  uint64_t object = headerLength;
  bool found = false;
  for (int32_t k = 0; k < numObjects; ++k) {
    uint32_t title = 0, total = 0;
    if (!r.U32(object + pl::ObjectNameTitleIndex, title) ||
        !r.U32(object + pl::ObjectTotalByteLength, total))
      Fail(NoProcessorObject);
    if (title == pl::ProcessorObjectIndex) {
      found = true;
      break;
    }
    if (total == 0) Fail(NoProcessorObject);  // would find the same object forever
    object += total;
  }
  if (!found) Fail(NoProcessorObject);

  uint32_t definitionLength = 0, objectHeaderLength = 0;
  int32_t numCounters = 0, numInstances = 0;
  if (!r.U32(object + pl::ObjectDefinitionLength, definitionLength) ||
      !r.U32(object + pl::ObjectHeaderLength, objectHeaderLength) ||
      !r.I32(object + pl::ObjectNumCounters, numCounters) ||
      !r.I32(object + pl::ObjectNumInstances, numInstances))
    Fail(NoProcessorObject);
  const int32_t count = s.InstanceCount == -1 ? numInstances : s.InstanceCount;
  if (count < 0) Fail(NoProcessorObject);

  bool haveCounter = false;
  uint32_t counterOffset = 0;
  uint64_t counter = object + objectHeaderLength;
  for (int32_t k = 0; k < numCounters; ++k) {
    uint32_t length = 0, index = 0;
    if (!r.U32(counter + pl::CounterByteLength, length) ||
        !r.U32(counter + pl::CounterNameTitleIndex, index))
      Fail(NoProcessorObject);
    if (index == pl::ProcessorTimeCounterIndex) {
      if (!r.U32(counter + pl::CounterOffset, counterOffset)) Fail(NoProcessorObject);
      haveCounter = true;
      break;
    }
    if (length == 0) Fail(NoProcessorObject);
    counter += length;
  }

  // The instances must all be there. Each one takes at least eight bytes,
  // which also bounds this loop by the block's size.
  uint64_t instance = object + definitionLength;
  for (int32_t i = 0; i < count; ++i) {
    uint32_t instanceLength = 0, blockLength = 0;
    if (!r.U32(instance + pl::InstanceByteLength, instanceLength) || instanceLength < 4)
      Fail(NoProcessorObject);
    const uint64_t block = instance + instanceLength;
    if (!r.U32(block + pl::CounterBlockByteLength, blockLength) || blockLength < 4)
      Fail(NoProcessorObject);
    if (haveCounter && !r.Has(block + counterOffset, 8)) Fail(NoProcessorObject);
    instance = block + blockLength;
  }

  if (s.InstanceCount == -1) {
    s.InstanceCount = count;
    s.CurrentValues.assign(static_cast<size_t>(count), 0);
    s.PreviousValues.assign(static_cast<size_t>(count), 0);
  }
  if (!haveCounter) Fail(NoProcessorCounter);

  instance = object + definitionLength;
  for (int32_t i = 0; i < count; ++i) {
    uint32_t instanceLength = 0, blockLength = 0;
    r.U32(instance + pl::InstanceByteLength, instanceLength);
    const uint64_t block = instance + instanceLength;
    r.U32(block + pl::CounterBlockByteLength, blockLength);
    s.PreviousValues[static_cast<size_t>(i)] = s.CurrentValues[static_cast<size_t>(i)];
    s.CurrentValues[static_cast<size_t>(i)] = r.I64(block + counterOffset);
    instance = block + blockLength;
  }
  s.PreviousTime = s.CurrentTime;
  s.CurrentTime = sampleTime;
  if (s.CompleteSamples < 2) ++s.CompleteSamples;
}

}  // namespace

int32_t ProcessorCount() {
  if (Times) return Times->ProcessorCount();
  if (State.InstanceCount == -1) SampleProcessors();
  return State.InstanceCount;
}

double ProcessorLoad(int32_t index) {
  if (Times) return Times->ProcessorLoad(index);
  TSamplerState& s = State;
  if (s.InstanceCount == -1) SampleProcessors();
  if (index < 0 || index >= s.InstanceCount) Fail(CpuIndexOutOfBounds);
  // A single sample has nothing to compare with.
  if (s.CompleteSamples < 2) return 0.0;
  if (s.CurrentTime == s.PreviousTime) return 0.0;
  const size_t i = static_cast<size_t>(index);
  // Differences wrap like the machine's 64-bit subtraction instead of
  // overflowing on counters that jumped.
  const auto deltaValue = static_cast<int64_t>(static_cast<uint64_t>(s.CurrentValues[i]) -
                                               static_cast<uint64_t>(s.PreviousValues[i]));
  const auto deltaTime = static_cast<int64_t>(static_cast<uint64_t>(s.CurrentTime) -
                                              static_cast<uint64_t>(s.PreviousTime));
  const long double ratio =
      static_cast<long double>(deltaValue) / static_cast<long double>(deltaTime);
  return static_cast<double>(1.0L - ratio);
}

void StopLoadSampling() {
  Times.reset();
  Fallback = nullptr;
  State = TSamplerState{};
}

}  // namespace vantorel
