// The game's stopwatch over the millisecond clock: seconds since start or last reset,
// a frame counter, and a one-shot wait whose state all timers share.
#pragma once
#include <cstdint>

class CTimer {
 public:
  CTimer() = default;

  void Start();
  void Reset();
  float GetElapsed();       // seconds since the last Start or Reset
  float GetTotalElapsed();  // seconds since Start
  int CountFrame() { return ++frameCount; }
  void ResetFrameCount() { frameCount = 0; }
  // 1 while waiting, 0 once the whole seconds of the argument have passed.
  int WaitSeconds(float seconds);

  uint64_t start = 0;
  uint64_t now = 0;
  uint64_t lastReset = 0;
  float scale = 0.0f;
  int frameCount = 0;
};
