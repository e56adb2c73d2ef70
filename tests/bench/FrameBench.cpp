// The town map's frame through the game's own frame loop, with the city's table open, frames
// driven by a hand-advanced clock so every frame runs one update, against a bare clear +
// present on the same device; the allocations of its steady frames (counted by the program's
// operator new, AllocationCounter.h); and the scene change into the town map.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "BenchApp.h"
#include "engine/WindowMenu.h"
#include "platform/Clock.h"
#include "scenes/TownMapObjects.h"

namespace {

// Frames of 17 ms until `done` (bounded); false when it never held.
template <class Done>
bool RunFramesUntil(CGameApp* app, plat::ManualClock& clock, Done done) {
  for (int i = 0; i < 1000 && !done(); ++i) {
    clock.Advance(17);
    app->RenderFrame();
  }
  return done();
}

// The town map of a new game (the city and the desert), faded in, with the city's table
// open: every label, the map model, the table's frame, rows and cursor are drawn each frame.
bool OpenTownMapTable(CGameApp* app, plat::ManualClock& clock) {
  app->liveRecord = app->slotRecords[0];
  app->ChangeScene(SceneId::TownMap);
  if (!RunFramesUntil(app, clock, [&] { return app->sceneStep == TownMapStep::Choice; })) return false;
  app->actionState[ActionIndex::Decide] = 1;
  return RunFramesUntil(app, clock, [&] { return app->actionState[ActionIndex::Decide] == 0; }) &&
         app->townMap->townWindows && app->townMap->townWindows->current && app->townMap->townWindows->current->menu->GetMenuDepth() == 1;
}

void BM_TownMapFrame(benchmark::State& state) {
  BenchShared& s = GetBenchApp();
  if (!s.ok) return state.SkipWithError("no display or start-up failed");
  CGameApp* app = s.app.get();
  BenchClock clock;
  if (!OpenTownMapTable(app, clock)) return state.SkipWithError("the town map's table did not open");
  // A warm-up through a whole blink of the cursors, then 300 frames counted.
  RunFrames(app, clock, 120);
  const long before = g_allocations.load();
  RunFrames(app, clock, 300);
  state.counters["allocations_in_300_frames"] = double(g_allocations.load() - before);

  TimeFramesAgainstBare(state, app, clock);
  app->ChangeScene(SceneId::Title);
}
BENCHMARK(BM_TownMapFrame)->Apply(LeverArgs)->MinTime(1.0)->Unit(benchmark::kMillisecond);

// The scene change into the town map of a new game: the master read, "MenuMap1.x" loaded,
// the windows built and the music started.
void BM_ChangeSceneIntoTownMap(benchmark::State& state) {
  BenchShared& s = GetBenchApp();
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
