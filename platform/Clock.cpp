/*
 * Serves the millisecond and wall clocks from an installed source function, or from the system
 * when that function is empty. The manual clocks install a lambda that reads their own now_, and
 * clear the source on destruction because the lambda points into the object.
 */
#include "platform/Clock.h"

#include <chrono>
#include <thread>

namespace plat {
namespace {
std::function<uint64_t()>& Source() {
  static std::function<uint64_t()> source;
  return source;
}
std::function<std::time_t()>& WallSource() {
  static std::function<std::time_t()> source;
  return source;
}
}  // namespace

uint64_t ClockMs() {
  if (Source()) return Source()();
  using namespace std::chrono;
  // Fixed by the first call that gets this far, so system readings count from that call and not
  // from process start.
  static const steady_clock::time_point origin = steady_clock::now();
  // Offset so that no reading is 0, which some callers use as "never".
  return 1 + static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now() - origin).count());
}

void SetClockSource(std::function<uint64_t()> source) { Source() = std::move(source); }

void SleepMs(int milliseconds) {
  // An installed source does not advance through sleeping, so a real wait here would only cost
  // time.
  if (Source() || milliseconds <= 0) return;
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

ManualClock::ManualClock(uint64_t startMs) : now_(startMs) {
  SetClockSource([this] { return now_; });
}

ManualClock::~ManualClock() { SetClockSource({}); }

std::time_t WallClockSeconds() { return WallSource() ? WallSource()() : std::time(nullptr); }

std::tm LocalWallTime() {
  const std::time_t now = WallClockSeconds();
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

void SetWallClockSource(std::function<std::time_t()> source) { WallSource() = std::move(source); }

ManualWallClock::ManualWallClock(std::time_t seconds) : now_(seconds) {
  SetWallClockSource([this] { return now_; });
}

ManualWallClock::~ManualWallClock() { SetWallClockSource({}); }

}  // namespace plat
