// The save menu: its frame while the player chooses (slot table open) against a bare clear +
// present timed in the same benchmark, with the allocations of 300 such frames; the scene
// change into it and out of it; and one save (write, sync, rename) into a scratch folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "AllocationCounter.h"
#include "BenchApp.h"
#include "engine/TableMenu.h"
#include "platform/Clock.h"
#include "scenes/SaveMenuObjects.h"

namespace {

// The save menu entered and faded in, with the slot table open on slot 1 (all three rows
// and both frames drawn); the keys are up.
void EnterSlotTable(CGameApp* app, plat::ManualClock* clock) {
  app->stageInfo.nextStageFile = "Nothing";
  app->ChangeScene(SceneId::SaveMenu);
  for (int i = 0; i < 400 && app->sceneStep != SaveMenuStep::Choice; ++i) {
    clock->Advance(17);
    app->RenderFrame();
  }
  app->saveMenu->sceneMenus[0]->CursorDown();
  app->saveMenu->sceneMenus[0]->Decide();
}

void BM_SaveMenuChoiceFrame(benchmark::State& state) {
  BenchShared& s = GetBenchApp();
  if (!s.ok) return state.SkipWithError("no display or start-up failed");
  CGameApp* app = s.app.get();
  BenchClock clock;
  // Slot 1 shows a save time (a row longer than a short string holds).
  const GameRecord slot1 = app->slotRecords[1];
  app->slotRecords[1].valid = 1;
  app->slotRecords[1].saveTime = plat::LocalWallTime();
  EnterSlotTable(app, &clock);
  app->slotRecords[1] = slot1;
  if (app->sceneStep != SaveMenuStep::Choice) return state.SkipWithError("the menu never faded in");
  RunFrames(app, clock, 30);  // every buffer at its size
  const long before = g_allocations.load();
  RunFrames(app, clock, 300);
  state.counters["allocations_per_300_frames"] = double(g_allocations.load() - before);

  TimeFramesAgainstBare(state, app, clock);
  app->ChangeScene(SceneId::Title);
}
BENCHMARK(BM_SaveMenuChoiceFrame)->Apply(LeverArgs)->MinTime(1.0)->Unit(benchmark::kMillisecond);

// Into the save menu from the town map (as from a cleared battle) and out of it to the town
// map, as its fade-out leaves (the music left alone).
void BM_SaveMenuChangeScene(benchmark::State& state) {
  BenchShared& s = GetBenchApp();
  if (!s.ok) return state.SkipWithError("no display or start-up failed");
  CGameApp* app = s.app.get();
  const bool into = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    app->ChangeScene(into ? SceneId::TownMap : SceneId::SaveMenu);
    state.ResumeTiming();
    if (into) app->ChangeScene(SceneId::SaveMenu);
    else app->ChangeScene(SceneId::TownMap, false);
  }
  app->ChangeScene(SceneId::Title);
}
BENCHMARK(BM_SaveMenuChangeScene)->Arg(1)->Arg(0)->ArgName("into")->Unit(benchmark::kMillisecond);

// One save of the initial game, as the menu makes it, into a scratch folder of the build.
void BM_SaveMenuSave(benchmark::State& state) {
  BenchShared& s = GetBenchApp();
  if (!s.ok) return state.SkipWithError("no display or start-up failed");
  CGameApp* app = s.app.get();
  const std::string folder = "scratch/bench-save" + std::to_string(::getpid());
  std::filesystem::create_directories(folder);
  app->liveRecord = app->slotRecords[0];
  app->SetMoney(app->liveRecord.money);
  const std::string path = folder + "\\SaveData1.Dat";
  for (auto _ : state) {
    if (app->WriteSaveFile(path) != 1) return state.SkipWithError("the save failed");
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SaveMenuSave)->Unit(benchmark::kMillisecond);

}  // namespace
