#pragma once
// A processor times source that hands out whatever reading the test put in
// it, and counts how often it was read. A failing read leaves the reading
// spoilt, as a real source may leave it half written.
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
  int Reads = 0;

  bool Read(TProcessorTimesReading& reading) override {
    ++Reads;
    if (!Next) {
      reading.All = Offline();
      reading.Count = 0;
      return false;
    }
    reading = *Next;
    return true;
  }
};

}  // namespace vantorel::testfixture
