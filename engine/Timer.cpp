/*
 * Turns differences of the millisecond clock into seconds; Start must come first, because the
 * scale is zero until then.
 */
#include "engine/Timer.h"

#include "platform/Clock.h"

namespace {
// Shared by every timer's WaitSeconds: one wait at a time in the whole program.
int waitArmed = 0;
int waitTarget = 0;

float Seconds(uint64_t later, uint64_t earlier, float scale) {
  // The signed cast makes a reversed pair slightly negative instead of enormous.
  return static_cast<float>(static_cast<int64_t>(later - earlier)) * scale;
}
}  // namespace

void CTimer::Start() {
  start = lastReset = plat::ClockMs();
  scale = 0.001f;
}

void CTimer::Reset() { lastReset = plat::ClockMs(); }

float CTimer::GetElapsed() {
  now = plat::ClockMs();
  return Seconds(now, lastReset, scale);
}

float CTimer::GetTotalElapsed() {
  now = plat::ClockMs();
  return Seconds(now, start, scale);
}

int CTimer::WaitSeconds(float seconds) {
  if (waitArmed == 0) {
    Reset();
    // The fraction is dropped: 2.7 waits two seconds and 0.5 ends at once. Later calls keep this
    // target until the wait ends.
    waitTarget = static_cast<int>(seconds);
    waitArmed = 1;
  }
  if (GetElapsed() >= static_cast<float>(waitTarget)) {
    waitArmed = 0;
    return 0;
  }
  return 1;
}
