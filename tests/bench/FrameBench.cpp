// The town map's frame through the game's own frame loop, with the city's table open, frames
// driven by a hand-advanced clock so every frame runs one update, against a bare clear +
// present on the same device; the allocations of its steady frames (counted by the program's
// operator new, AllocationCount.h); and the scene change into the town map.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

#include "AllocationCount.h"
#include "BenchApp.h"
#include "engine/WindowMenu.h"
#include "platform/Clock.h"

namespace {

using Shared = BenchShared;
Shared& Get() { return GetBenchApp(); }
double NowMs() { return BenchNowMs(); }
// The hand-driven clock of a benchmark run, only while the run lasts (the other benchmarks
// time with the real one). Each run starts past where the last one ended, as the game's
// frame timing never sees the clock go back.
class HandClock {
 public:
  HandClock() : clock_(std::max(plat::ClockMs(), next_) + 1000) {}
  ~HandClock() { next_ = clock_.Now(); }
  plat::ManualClock* operator->() { return &clock_; }
  plat::ManualClock* get() { return &clock_; }

 private:
  inline static uint64_t next_ = 0;
  plat::ManualClock clock_;
};

// Frames of 17 ms until `done` (bounded); false when it never held.
template <class Done>
bool RunFramesUntil(CGameApp* app, plat::ManualClock* clock, Done done) {
  for (int i = 0; i < 1000 && !done(); ++i) {
    clock->Advance(17);
    app->RenderFrame();
  }
  return done();
}

// The town map of a new game (the city and the desert), faded in, with the city's table
// open: every label, the map model, the table's frame, rows and cursor are drawn each frame.
bool OpenTownMapTable(CGameApp* app, plat::ManualClock* clock) {
  app->liveRecord = app->slotRecords[0];
  app->ChangeScene(SceneId::TownMap);
  if (!RunFramesUntil(app, clock, [&] { return app->sceneStep == TownMapStep::Choice; })) return false;
  app->actionState[ActionIndex::Decide] = 1;
  return RunFramesUntil(app, clock, [&] { return app->actionState[ActionIndex::Decide] == 0; }) &&
         app->townWindows && app->townWindows->current && app->townWindows->current->menu->GetMenuDepth() == 1;
}

void BM_TownMapFrame(benchmark::State& state) {
  Shared& s = Get();
  if (!s.ok) return state.SkipWithError("no display or start-up failed");
  CGameApp* app = s.app.get();
  HandClock clock;
  if (!OpenTownMapTable(app, clock.get())) return state.SkipWithError("the town map's table did not open");
  // A warm-up through a whole blink of the cursors, then 300 frames counted.
  for (int i = 0; i < 120; ++i) {
    clock->Advance(17);
    app->RenderFrame();
  }
  const long before = g_allocations.load();
  for (int i = 0; i < 300; ++i) {
    clock->Advance(17);
    app->RenderFrame();
  }
  state.counters["allocations_in_300_frames"] = double(g_allocations.load() - before);

  // The bare frame is timed right before and right after the loop, on the same device: the
  // machine's load moves both alike.
  const double bareBefore = BenchBareFrameMs(app->device);
  const double start = NowMs();
  for (auto _ : state) {
    clock->Advance(17);
    app->RenderFrame();
  }
  const double ms = (NowMs() - start) / state.iterations();
  const double bare = (bareBefore + BenchBareFrameMs(app->device)) / 2;
  state.counters["ms_per_frame"] = ms;
  state.counters["bare_ms_per_frame"] = bare;
  if (bare > 0) state.counters["ratio_to_clear_present"] = ms / bare;
  app->ChangeScene(SceneId::Title);
}
BENCHMARK(BM_TownMapFrame)->MinTime(1.0)->Unit(benchmark::kMillisecond);

// The scene change into the town map of a new game: the master read, "MenuMap1.x" loaded,
// the windows built and the music started.
void BM_ChangeSceneIntoTownMap(benchmark::State& state) {
  Shared& s = Get();
  if (!s.ok) return state.SkipWithError("no display or start-up failed");
  CGameApp* app = s.app.get();
  app->liveRecord = app->slotRecords[0];
  for (auto _ : state) {
    state.PauseTiming();
    app->ChangeScene(SceneId::Title);
    state.ResumeTiming();
    app->ChangeScene(SceneId::TownMap);
  }
  app->ChangeScene(SceneId::Title);
}
BENCHMARK(BM_ChangeSceneIntoTownMap)->Unit(benchmark::kMillisecond);

}  // namespace
