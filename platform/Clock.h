// The clocks of the game. The millisecond clock (64-bit and monotonic, it never wraps) paces
// the frames and every timer. The wall clock (seconds since the epoch, as std::time gives
// them) dates the saves and the script saves and seeds the coins' random numbers. Tests
// replace either with a clock they set by hand (ManualClock, ManualWallClock).
#pragma once
#include <cstdint>
#include <ctime>
#include <functional>

namespace plat {

// Milliseconds since an arbitrary start, never decreasing.
uint64_t ClockMs();

// Replaces the clock for the whole process; an empty function restores the system clock.
void SetClockSource(std::function<uint64_t()> source);

// Sleeps the calling thread (a no-op while a test clock is installed).
void SleepMs(int milliseconds);

// A clock a test advances by hand; installed for as long as the object lives.
class ManualClock {
 public:
  explicit ManualClock(uint64_t startMs = 100000);
  ~ManualClock();
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;
  void Advance(uint64_t ms) { now_ += ms; }
  void Set(uint64_t ms) { now_ = ms; }
  uint64_t Now() const { return now_; }

 private:
  uint64_t now_;
};

// Seconds since the epoch: std::time, or the installed test clock.
std::time_t WallClockSeconds();
// The local time of the wall clock now (localtime of WallClockSeconds).
std::tm LocalWallTime();
// Replaces the wall clock for the whole process; an empty function restores the system's.
void SetWallClockSource(std::function<std::time_t()> source);

// A wall clock a test sets by hand; installed for as long as the object lives.
class ManualWallClock {
 public:
  explicit ManualWallClock(std::time_t seconds);
  ~ManualWallClock();
  ManualWallClock(const ManualWallClock&) = delete;
  ManualWallClock& operator=(const ManualWallClock&) = delete;
  void Advance(std::time_t seconds) { now_ += seconds; }
  void Set(std::time_t seconds) { now_ = seconds; }
  std::time_t Now() const { return now_; }

 private:
  std::time_t now_;
};

}  // namespace plat
