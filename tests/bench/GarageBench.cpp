// The garage through the game's own frame loop on the build's GameData, with the initial
// game live: the frame of the main buttons (step 2) and of the part choice (step 105: the
// chosen tank, its kind button and a grid of nine weapons) against a bare clear + present
// timed in the same run, and the allocations of 300 frames of the main buttons once the page
// is typed out. The scene change from the town map into the garage is one of SceneBench's
// BM_ChangeScene figures.
#include <benchmark/benchmark.h>

#include <memory>

#include "AllocationCounter.h"
#include "BenchApp.h"
#include "platform/Clock.h"
#include "scenes/PartBench.h"

namespace {

constexpr int kGridParts = 9;

// The initial game live, its weapons made up to a full grid with free copies of the master's
// weapons at each of their levels.
void UseInitialGameWithFullGrid(CGameApp* app) {
  app->liveRecord = app->slotRecords[0];
  const int weapons = KindIndex(PartKind::Weapon);
  PartsByPrice& owned = app->liveRecord.partsByPrice[weapons];
  for (const auto& [name, master] : app->masterByName[weapons])
    for (int level = 1; level <= master->levelLimit && owned.size() < kGridParts; ++level) {
      auto part = std::make_shared<PartRecord>(*master);
      part->level = level;
      part->owner = "Nothing";
      owned.emplace(part->price, part);
      app->liveRecord.partsByName[weapons].emplace(part->name, part);
    }
}

// Frames until the garage stands at the step (at most 400).
void FramesUntilStep(CGameApp* app, plat::ManualClock* clock, int step) {
  for (int i = 0; i < 400 && app->sceneStep != step; ++i) RunFrames(app, *clock, 1);
}

// Decide, then frames until the step.
void DecideUntil(CGameApp* app, plat::ManualClock* clock, int step) {
  app->actionState[ActionIndex::Decide] = 1;
  FramesUntilStep(app, clock, step);
  app->actionState[ActionIndex::Decide] = 0;
}

void GarageFrames(benchmark::State& state, int step) {
  BenchShared& s = GetBenchApp();
  if (!s.ok) return state.SkipWithError("no display or start-up failed");
  CGameApp* app = s.app.get();
  BenchClock clock;
  UseInitialGameWithFullGrid(app);
  app->ChangeScene(SceneId::Garage);
  FramesUntilStep(app, &clock, GarageStep::MainButtons);
  RunFrames(app, clock, 120);  // the page typed out
  if (step == GarageStep::MainButtons) {
    const long before = g_allocations.load();
    RunFrames(app, clock, 300);
    state.counters["allocations_in_300_frames"] = double(g_allocations.load() - before);
  } else {
    DecideUntil(app, &clock, GarageStep::EquipChooseTank);  // "装備変更"
    DecideUntil(app, &clock, GarageStep::EquipChooseKind);  // the first tank
    DecideUntil(app, &clock, GarageStep::EquipChoosePart);  // "武器"
    RunFrames(app, clock, 120);
    state.counters["grid_parts"] = double(app->partBench->partViews.size());
  }
  if (app->sceneStep != step) return state.SkipWithError("the garage did not reach the step");
  TimeFramesAgainstBare(state, app, clock);
  app->ChangeScene(SceneId::Title);
}

void BM_GarageMainButtonsFrame(benchmark::State& state) { GarageFrames(state, GarageStep::MainButtons); }
BENCHMARK(BM_GarageMainButtonsFrame)->Apply(LeverArgs)->MinTime(1.0)->Unit(benchmark::kMillisecond);

void BM_GaragePartChoiceFrame(benchmark::State& state) { GarageFrames(state, GarageStep::EquipChoosePart); }
BENCHMARK(BM_GaragePartChoiceFrame)->Apply(LeverArgs)->MinTime(1.0)->Unit(benchmark::kMillisecond);

}  // namespace
