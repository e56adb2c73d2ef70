// The battle scene through the game object on the build's GameData: the heaviest battle
// (ten tanks on Arena3, 100 live shots and 20 puffs held there) as whole frames against bare
// clear + presents in the same loop (BenchTiming.h), its BattleUpdateFrame alone (CPU), the
// stage-contact and shot-stage rays it casts per update, counted and timed, the allocations
// of 600 updates after 200 of warm-up, and the scene change from the town map into a
// shipped stage.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "BattleBench.h"
#include "BenchApp.h"
#include "BenchFrame.h"
#include "battle/BattleObjects.h"
#include "battle/MoneyItems.h"
#include "battle/ShotLauncher.h"
#include "battle/Tank.h"
#include "battle/Zako.h"
#include "engine/Model.h"
#include "platform/Clock.h"
#include "platform/XMesh.h"

namespace {

constexpr const char* kHeavyStage = "鉄の要塞1.stg";  // on Arena3, three enemies
constexpr size_t kTanks = 10, kShots = 100, kPuffs = 20;

// The heaviest battle: the shipped stage entered from the initial game, run to the fight, six
// more grunts added; nobody can be destroyed and the clock is held. Top() keeps 100 shots
// and 20 puffs alive; the player's tank holds the homing key.
class HeavyBattle {
 public:
  explicit HeavyBattle(CGameApp* app) : app_(app) {
    app->liveRecord = app->slotRecords[0];
    app->SetMoney(app->liveRecord.money);
    app->stageFileName = kHeavyStage;
    app->ChangeScene(SceneId::Battle);
    // Decide held through the opening story.
    app->actionState[ActionIndex::Decide] = 1;
    for (int i = 0; i < 2000 && app->sceneStep != BattleStep::Fighting; ++i) Frame();
    app->actionState[ActionIndex::Decide] = 0;
    ok_ = app->sceneStep == BattleStep::Fighting && app->battle->tanks.size() == 4;
    if (!ok_) return;
    const std::string model = app->battle->tanks[1]->model.fileName;
    for (size_t i = app->battle->tanks.size(); i < kTanks; ++i) {
      auto grunt = std::make_unique<CZako>();
      grunt->SetWeaponName(i % 3 == 0 ? "ガトリング砲" : i % 3 == 1 ? "レーザー砲" : "ミサイル砲");
      grunt->SetPosition(-24.0f + 8.0f * static_cast<float>(i - 4), 0, i % 2 ? 20.0f : 8.0f);
      grunt->SetRotationDegrees({0, 180, 0});
      grunt->SetEnemySide();
      grunt->SetRateOfFire(3);
      grunt->SetHoming(3);
      grunt->InitDeviceObjects();
      grunt->LoadParts(model);
      grunt->Reset();
      app->battle->tanks.push_back(std::move(grunt));
    }
    app->battle->tankFrames.reserve(kTanks);
    for (auto& tank : app->battle->tanks) {
      tank->SetMaxHP(100000000);
      tank->SetMaxAmmo(100000000);
      tank->SetAmmo(100000000);
      tank->SetAlpha(255);
      tank->puffs->puffs.reserve(kPuffs);
      if (tank->launcher) tank->launcher->shots.reserve(kShots);
    }
    app->actionState[ActionIndex::Homing] = 1;
    area_ = {app->battle->stageModel->GetWorldBoundsMin(), app->battle->stageModel->GetWorldBoundsMax()};
    for (int i = 0; i < 50; ++i) {
      Top();
      Frame();
    }
  }
  bool Ok() const { return ok_ && app_->battle->tanks.size() == kTanks && app_->sceneStep == BattleStep::Fighting; }

  // Shots and puffs back to their counts, the clock back to 60 seconds.
  void Top() {
    app_->timeLeft = 60;
    size_t shots = 0, puffs = 0;
    for (auto& tank : app_->battle->tanks) {
      shots += tank->launcher ? tank->launcher->shots.size() : 0;
      puffs += tank->puffs->puffs.size();
    }
    for (size_t i = 0; shots < kShots; ++i) {
      CTank& tank = *app_->battle->tanks[i % kTanks];
      if (!tank.launcher) continue;
      tank.launcher->Fire(RandomArenaShot(random_, area_.first, area_.second));
      ++shots;
    }
    for (size_t i = 0; puffs < kPuffs; ++i, ++puffs) {
      CTank& tank = *app_->battle->tanks[i % kTanks];
      tank.puffs->AddAt(tank.GetPosition());
    }
  }
  void Frame() {
    clock_.Advance(17);
    app_->RenderFrame();
  }
  void Update() {
    clock_.Advance(17);
    app_->BattleUpdateFrame();
  }
  ~HeavyBattle() { app_->ChangeScene(SceneId::Title); }

 private:
  CGameApp* app_;
  // Never behind where an earlier benchmark's clock stopped: the game's timers would hold
  // back the next benchmark's updates.
  BenchClock clock_;
  bool ok_ = false;
  std::pair<plat::Vec3, plat::Vec3> area_;
  BenchRandom random_{2024};
};

CGameApp* App(benchmark::State& state) {
  BenchShared& s = GetBenchApp();
  if (!s.ok) {
    state.SkipWithError("no display or start-up failed");
    return nullptr;
  }
  return s.app.get();
}

// Whole frames (update and drawing) of the heaviest battle against a bare clear + present in
// the same loop; then where a frame's time goes: the update, handing the draws to the device,
// and the present (where the software rasteriser finishes the frame), in wall and
// main-thread CPU milliseconds (medians over 100 frames), with the allocations, the draws
// and triangles the device counts and the programs it has made; bytes_unlike_without_levers compares the frame
// with one drawn with the general program and every model (0: the same pixels). Arguments:
// programs 1 a program per combination of states, 0 the general one; cull 1 models outside
// the view not drawn, 0 all drawn. The game's: 1, 1.
void BM_HeaviestBattleFrame(benchmark::State& state) {
  CGameApp* app = App(state);
  if (!app) return;
  plat::GfxDevice& d = *app->device;
  plat::GfxDevice::DrawTuning tuning = d.GetDrawTuning();
  tuning.specializedPrograms = state.range(0) != 0;
  LeverScope levers(d, tuning, state.range(1) != 0);
  HeavyBattle battle(app);
  if (!battle.Ok()) return state.SkipWithError("the battle did not reach the fight");
  // The levers change no pixel: the frame as drawn with them and with the general program
  // and every model handed to the device.
  auto drawn = [&] {
    d.Clear(0xFF000000u, 1.0f);
    d.BeginScene();
    app->RenderScene();
    d.EndScene();
    return d.ReadFrame();
  };
  const std::vector<uint8_t> withLevers = drawn();
  std::vector<uint8_t> withoutLevers;
  {
    plat::GfxDevice::DrawTuning general = tuning;
    general.specializedPrograms = false;
    LeverScope off(d, general, false);
    withoutLevers = drawn();
  }
  size_t unlike = 0;
  for (size_t i = 0; i < withLevers.size(); ++i) unlike += withLevers[i] != withoutLevers[i];
  state.counters["bytes_unlike_without_levers"] = double(unlike);
  SaveBenchFrame("HeaviestBattleFrame", withLevers);
  TimeAgainstBare(state, d, [&] {
    battle.Top();
    battle.Frame();
  });
  const int frames = 100;
  FrameBlocks update, draw, present;
  for (FrameBlocks* b : {&update, &draw, &present}) b->Reserve(frames);
  const long allocationsBefore = g_allocations.load();
  for (int i = 0; i < frames; ++i) {
    battle.Top();
    update.Start();
    battle.Update();
    update.Stop(1);
    draw.Start();
    d.Clear(0xFF000000u, 1.0f);
    d.BeginScene();
    app->RenderScene();
    d.EndScene();
    draw.Stop(1);
    present.Start();
    d.Present();
    present.Stop(1);
  }
  state.counters["allocations_per_frame"] = double(g_allocations.load() - allocationsBefore) / frames;
  state.counters["update_ms"] = BenchMedian(update.wall);
  state.counters["draw_ms"] = BenchMedian(draw.wall);
  state.counters["draw_cpu_ms"] = BenchMedian(draw.cpu);
  state.counters["present_ms"] = BenchMedian(present.wall);
  state.counters["present_cpu_ms"] = BenchMedian(present.cpu);
  state.counters["draws_per_frame"] = d.FrameDrawCounts().draws;
  state.counters["triangles_per_frame"] = d.FrameDrawCounts().triangles;
  state.counters["programs"] = d.ProgramCount();
}
BENCHMARK(BM_HeaviestBattleFrame)
    ->ArgNames({"programs", "cull"})
    ->Args({1, 1})  // the game's
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({0, 0})
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);

// BattleUpdateFrame alone (the time column is CPU time); then 600 updates after 200 of
// warm-up, counting allocations.
void BM_HeaviestBattleUpdate(benchmark::State& state) {
  CGameApp* app = App(state);
  if (!app) return;
  HeavyBattle battle(app);
  if (!battle.Ok()) return state.SkipWithError("the battle did not reach the fight");
  for (auto _ : state) {
    state.PauseTiming();
    battle.Top();
    state.ResumeTiming();
    battle.Update();
  }
  for (int i = 0; i < 200; ++i) {
    battle.Top();
    battle.Update();
  }
  const long before = g_allocations.load();
  for (int i = 0; i < 600; ++i) {
    battle.Top();
    battle.Update();
  }
  state.counters["allocations_in_600_updates"] = double(g_allocations.load() - before);
  if (!battle.Ok()) state.SkipWithError("the battle left the fight");
}
BENCHMARK(BM_HeaviestBattleUpdate)->Unit(benchmark::kMicrosecond);

// The rays of one fighting update through the stage mesh's ray index: each tank's six contact
// rays (floor, ceiling, four walls) and the one or two diagonal probes of each live shot.
void BM_HeaviestBattleRays(benchmark::State& state) {
  CGameApp* app = App(state);
  if (!app) return;
  HeavyBattle battle(app);
  if (!battle.Ok()) return state.SkipWithError("the battle did not reach the fight");
  const plat::Mesh* mesh = app->battle->stageModel->GetMesh();
  const bool contact = state.range(0) == 0;
  long rays = 0, updates = 0;
  for (auto _ : state) {
    state.PauseTiming();
    battle.Top();
    battle.Update();
    // The probes a shot casts: the second only when the first finds nothing within 0.5.
    long probes = 0;
    if (!contact)
      for (auto& tank : app->battle->tanks)
        if (tank->launcher)
          for (const ShotEntry& shot : tank->launcher->shots) {
            plat::MeshHit hit;
            probes += mesh->IntersectNearest(shot.position, {-1, 0, -1}, &hit, 0.5f) && hit.distance < 0.5f ? 1 : 2;
          }
    state.ResumeTiming();
    if (contact) {
      for (auto& tank : app->battle->tanks) {
        plat::Vec3 override;
        app->BattleStageContact(*tank, &override);
      }
      rays += 6 * static_cast<long>(app->battle->tanks.size());
    } else {
      for (auto& tank : app->battle->tanks) tank->HitTestShotsOnMesh(mesh);
      rays += probes;
    }
    ++updates;
  }
  state.counters["rays_per_update"] = double(rays) / double(updates);
  state.counters["time_per_ray"] = benchmark::Counter(double(rays), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["faces"] = double(mesh->FaceCount());
}
BENCHMARK(BM_HeaviestBattleRays)->Arg(0)->Arg(1)->ArgName("shots")->Unit(benchmark::kMicrosecond);

// The scene change from the town map into a shipped stage: the town map torn down, the stage
// file read, the tanks, models and display made and started.
void BM_ChangeSceneIntoBattle(benchmark::State& state) {
  CGameApp* app = App(state);
  if (!app) return;
  app->liveRecord = app->slotRecords[0];
  app->stageFileName = kHeavyStage;
  for (auto _ : state) {
    state.PauseTiming();
    app->ChangeScene(SceneId::TownMap);
    state.ResumeTiming();
    app->ChangeScene(SceneId::Battle);
  }
  if (app->sceneId != SceneId::Battle || app->battle->tanks.size() != 4) state.SkipWithError("the battle was not built");
  app->ChangeScene(SceneId::Title);
}
BENCHMARK(BM_ChangeSceneIntoBattle)->Unit(benchmark::kMillisecond);

}  // namespace
