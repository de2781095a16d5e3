#pragma once
// A processor times source that hands out whatever reading the test put in
// it, and counts how often it was read. A failing read leaves the reading
// spoilt, as a parser may leave it half written, or as it was, as a source
// that fails before it writes does.
#include <cstdint>
#include <initializer_list>
#include <optional>

#include "platform/processortimes.h"

namespace vantorel::testfixture {

inline TProcessorTimes Times(uint64_t idle, uint64_t total) {
  return TProcessorTimes{idle, total, true};
}
inline TProcessorTimes Offline() {
  return TProcessorTimes{};
}

inline TProcessorTimesReading Reading(TProcessorTimes all,
                                      std::initializer_list<TProcessorTimes> processors) {
  TProcessorTimesReading r;
  r.All = all;
  r.Processors = processors;
  r.Count = static_cast<uint32_t>(processors.size());
  return r;
}

class TScriptedTimesSource : public IProcessorTimesSource {
 public:
  std::optional<TProcessorTimesReading> Next;  // nullopt: reading fails
  bool SpoilsOnFailure = true;
  int Reads = 0;

  bool Read(TProcessorTimesReading& reading) override {
    ++Reads;
    if (!Next) {
      if (SpoilsOnFailure) {
        reading.All = Offline();
        reading.Count = 0;
      }
      return false;
    }
    reading = *Next;
    return true;
  }
};

}  // namespace vantorel::testfixture
