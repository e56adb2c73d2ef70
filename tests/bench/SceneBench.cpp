// Frame cost of the title (menu shown) and of the prologue (model turning, page in the
// message box) through the game's own frame loop, against a bare clear + present timed in the
// same benchmark; the time from Create to the end of the first title frame, with the
// cipher's trace off and on; and the scene change between the title and the prologue, and
// from the town map into the garage and each shop (the initial game live).
#include <benchmark/benchmark.h>

#include "BenchApp.h"
#include "platform/Clock.h"

namespace {

// Runs frames of 17 ms on the hand-driven clock until the step is reached (bounded).
void RunUntilStep(CGameApp* app, plat::ManualClock* clock, int step) {
  for (int i = 0; i < 400 && app->sceneStep < step; ++i) {
    clock->Advance(17);
    app->RenderFrame();
  }
}

void SceneFrames(benchmark::State& state, int scene) {
  BenchShared& s = GetBenchApp();
  if (!s.ok) return state.SkipWithError("no display or start-up failed");
  CGameApp* app = s.app.get();
  BenchClock clock;
  app->ChangeScene(scene);
  if (scene == SceneId::Title) {
    RunUntilStep(app, &clock, 1);
    app->actionState[ActionIndex::Decide] = 1;  // the menu shows
    RunUntilStep(app, &clock, 2);
    app->actionState[ActionIndex::Decide] = 0;
  } else {
    RunUntilStep(app, &clock, StoryStep::Script);
    for (int i = 0; i < 120; ++i) {  // the first page typed out
      clock.Advance(17);
      app->RenderFrame();
    }
  }
  TimeFramesAgainstBare(state, app, clock);
  app->ChangeScene(SceneId::Title);
}

void BM_TitleMenuFrame(benchmark::State& state) { SceneFrames(state, SceneId::Title); }
BENCHMARK(BM_TitleMenuFrame)->Apply(LeverArgs)->MinTime(1.0)->Unit(benchmark::kMillisecond);

void BM_PrologueFrame(benchmark::State& state) { SceneFrames(state, SceneId::Prologue); }
BENCHMARK(BM_PrologueFrame)->Apply(LeverArgs)->MinTime(1.0)->Unit(benchmark::kMillisecond);

// Create to the end of the first frame (the title's first update and drawing) of a game
// started afresh each time, with the cipher's trace off (0) and on (1).
void BM_StartUpToFirstTitleFrame(benchmark::State& state) {
  if (!plat::DisplayAvailable()) return state.SkipWithError("no display");
  CloseBenchApp();  // one game object at a time
  if (chdir(TP_BINARY_DIR) != 0) return state.SkipWithError("no build folder");
  for (auto _ : state) {
    TraceScope trace(state.range(0) != 0);
    BenchApp app;
    const double start = BenchNowMs();
    const bool ok = app.Create() == 0 && app.RenderFrame() == 0;
    state.SetIterationTime((BenchNowMs() - start) / 1000.0);
    if (!ok) return state.SkipWithError("start-up failed");
    app.SendClose();
  }
}
BENCHMARK(BM_StartUpToFirstTitleFrame)->Arg(0)->Arg(1)->ArgName("trace")->UseManualTime()->Iterations(8)
    ->Unit(benchmark::kMillisecond);

// One scene change (the leaving scene torn down, the entered one set up and started): from
// the title to the prologue and back, and from the town map into the garage and each shop.
void BM_ChangeScene(benchmark::State& state) {
  BenchShared& s = GetBenchApp();
  if (!s.ok) return state.SkipWithError("no display or start-up failed");
  CGameApp* app = s.app.get();
  const int from = static_cast<int>(state.range(0)), to = static_cast<int>(state.range(1));
  // The initial game live, for the scenes that show its units.
  app->liveRecord = app->slotRecords[0];
  for (auto _ : state) {
    state.PauseTiming();
    app->ChangeScene(from);
    state.ResumeTiming();
    app->ChangeScene(to);
  }
  app->ChangeScene(SceneId::Title);
}
BENCHMARK(BM_ChangeScene)->Args({SceneId::Title, SceneId::Prologue})->Args({SceneId::Prologue, SceneId::Title})
    ->Args({SceneId::TownMap, SceneId::Garage})->Args({SceneId::TownMap, SceneId::CustomizeShop})
    ->Args({SceneId::TownMap, SceneId::PartsShop})->ArgNames({"from", "to"})->Unit(benchmark::kMillisecond);

}  // namespace
