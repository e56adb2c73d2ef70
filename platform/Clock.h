// The millisecond clock of the game: 64-bit and monotonic (it never wraps). Tests replace it
// with a clock they advance by hand.
#pragma once
#include <cstdint>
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

}  // namespace plat
