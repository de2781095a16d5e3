#pragma once
// The Windows tone service with its two system calls passed in, so that a
// test can watch what an alert asks of the speaker.
#include <functional>
#include <memory>

#include "platform/tone.h"

namespace vantorel {

// Plays one tone; false when the system refuses it (no speaker, say).
using TBeepCall = std::function<bool(unsigned frequency, unsigned durationMs)>;
using TSleepCall = std::function<void(unsigned durationMs)>;

std::unique_ptr<ITone> CreateBeepTone(TBeepCall beep, TSleepCall sleep);

}  // namespace vantorel
