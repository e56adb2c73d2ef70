// The one game object of the benchmark program (the game keeps global services, so a process
// holds one at a time), started hidden on the build's GameData at its first use with the
// cipher's trace off; CloseBenchApp shuts it down (the next use starts it again). TraceScope
// turns the cipher's trace on for a scope, into /dev/null. BenchClock is the hand-driven clock
// of a run; TimeFramesAgainstBare times a scene's frames against a bare clear + present
// (BenchTiming.h).
#pragma once
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "BenchTiming.h"
#include "app/GameApp.h"
#include "data/LineCipher.h"
#include "engine/Model.h"
#include "platform/Clock.h"
#include "platform/Window.h"

// The hand-driven clock of a benchmark run: it starts a second after the real clock or after
// where the last such clock stopped, whichever is later, so the game's timers never see time
// go back between runs of a benchmark (a frame timer ahead of the clock would hold back every
// update).
class BenchClock : public plat::ManualClock {
 public:
  BenchClock() : plat::ManualClock(std::max(plat::ClockMs(), LastMs()) + 1000) {}
  ~BenchClock() { LastMs() = Now(); }

 private:
  static uint64_t& LastMs() {
    static uint64_t last = 0;
    return last;
  }
};

// Game frames, 17 ms apart on the hand-driven clock.
inline void RunFrames(CGameApp* app, plat::ManualClock& clock, int frames) {
  for (int i = 0; i < frames; ++i) {
    clock.Advance(17);
    app->RenderFrame();
  }
}

// A benchmark's levers: the device's tuning and whether models outside the view are drawn,
// the game's again at the end of the scope.
class LeverScope {
 public:
  LeverScope(plat::GfxDevice& device, const plat::GfxDevice::DrawTuning& tuning, bool skipModelsOutsideView)
      : device_(device), tuning_(device.GetDrawTuning()), skip_(GetMeshCache().skipModelsOutsideView) {
    device.SetDrawTuning(tuning);
    GetMeshCache().skipModelsOutsideView = skipModelsOutsideView;
  }
  ~LeverScope() {
    device_.SetDrawTuning(tuning_);
    GetMeshCache().skipModelsOutsideView = skip_;
  }
  LeverScope(const LeverScope&) = delete;
  LeverScope& operator=(const LeverScope&) = delete;

 private:
  plat::GfxDevice& device_;
  plat::GfxDevice::DrawTuning tuning_;
  bool skip_;
};

// The benchmark's iterations, one game frame each (17 ms apart on the hand-driven clock),
// against bare clear + presents of the game's device in the same loop (BenchTiming.h), drawn
// the way the argument `levers` says (LeverArgs).
inline void TimeFramesAgainstBare(benchmark::State& state, CGameApp* app, plat::ManualClock& clock) {
  const bool levers = state.range(0) != 0;
  plat::GfxDevice::DrawTuning tuning = app->device->GetDrawTuning();
  tuning.specializedPrograms = levers;
  LeverScope scope(*app->device, tuning, levers);
  TimeAgainstBare(state, *app->device, [&] {
    clock.Advance(17);
    app->RenderFrame();
  });
}

// The argument of a scene's frame benchmark: levers 1 draws as the game does (a program per
// combination of states, models outside the view skipped), 0 with the general program and
// every model.
inline void LeverArgs(benchmark::internal::Benchmark* b) { b->ArgName("levers")->Arg(1)->Arg(0); }

class BenchApp : public CGameApp {
 public:
  BenchApp() { createHidden = true; }
};

struct BenchShared {
  std::unique_ptr<BenchApp> app;
  bool ok = false;
};

inline BenchShared& BenchState() {
  static BenchShared s;
  return s;
}

inline void CloseBenchApp() {
  BenchShared& s = BenchState();
  if (s.app && s.ok) s.app->SendClose();
  s.app.reset();
  s.ok = false;
}

inline BenchShared& GetBenchApp() {
  BenchShared& s = BenchState();
  if (s.app || !plat::DisplayAvailable()) return s;
  if (chdir(TP_BINARY_DIR) != 0) return s;  // the generated GameData is there
  CLineCipher::SetTrace(false);
  s.app = std::make_unique<BenchApp>();
  // Started as the loop starts it: Create, then the first frame (the title's first update
  // and drawing).
  s.ok = s.app->Create() == 0 && s.app->RenderFrame() == 0;
  // Shut down at exit before the game's own statics (made during Create) go.
  static const bool closesAtExit = std::atexit(CloseBenchApp) == 0;
  (void)closesAtExit;
  return s;
}


// Traced runs print every word: the trace goes to /dev/null so the figure is the cost of
// making it, not of a terminal.
struct TraceScope {
  explicit TraceScope(bool on) : on_(on) {
    CLineCipher::SetTrace(on);
    if (on) {
      std::fflush(stdout);
      saved_ = dup(1);
      FILE* null = std::fopen("/dev/null", "w");
      dup2(fileno(null), 1);
      std::fclose(null);
    }
  }
  ~TraceScope() {
    if (on_) {
      std::fflush(stdout);
      dup2(saved_, 1);
      close(saved_);
    }
    CLineCipher::SetTrace(false);
  }
  TraceScope(const TraceScope&) = delete;
  TraceScope& operator=(const TraceScope&) = delete;
  bool on_;
  int saved_ = -1;
};
