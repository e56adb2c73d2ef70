// The two shops on the generated GameData: a frame in the part grid with a full grid (twelve
// weapons: four rows of three in the customize shop, three rows of four in the parts shop,
// all turning) against a bare clear + present timed in the same benchmark, with the
// allocations of 300 of those frames; and the kind decision that builds the grid (each part
// model loaded for its box), first in the scene (models read from their files) and again
// (from the mesh cache). The changes into the shops are among BM_ChangeScene's.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "BenchApp.h"
#include "platform/Clock.h"
#include "scenes/PartBench.h"

namespace {

constexpr int kFullGrid = 12;
const int kWeapon = KindIndex(PartKind::Weapon);
// Twelve weapons where the shop takes its grid from: owned copies of the master's weapons
// for the customize shop, extra master records for sale for the parts shop. The game's
// records come back at the end.
class FullWeaponGrid {
 public:
  explicit FullWeaponGrid(CGameApp* app) : app_(app), savedLive_(app->liveRecord), savedMaster_(app->masterByName[kWeapon]) {
    std::vector<PartPtr> forSale;
    for (const auto& [name, part] : savedMaster_)
      if (!part->notForSale) forSale.push_back(part);
    PartsByName owned, master = savedMaster_;
    for (int i = 0; !forSale.empty() && i < kFullGrid; ++i) {
      const PartRecord& from = *forSale[static_cast<size_t>(i) % forSale.size()];
      auto copy = std::make_shared<PartRecord>(from);
      owned.emplace(copy->name, copy);
      if (i >= static_cast<int>(forSale.size())) {
        auto extra = std::make_shared<PartRecord>(from);
        extra->serial = 1000 + i;
        master.emplace(extra->name, extra);
      }
    }
    app->liveRecord.partsByName[kWeapon] = owned;
    app->masterByName[kWeapon] = master;
  }
  ~FullWeaponGrid() {
    app_->liveRecord = savedLive_;
    app_->masterByName[kWeapon] = savedMaster_;
  }
  FullWeaponGrid(const FullWeaponGrid&) = delete;
  FullWeaponGrid& operator=(const FullWeaponGrid&) = delete;

 private:
  CGameApp* app_;
  GameRecord savedLive_;
  PartsByName savedMaster_;
};

// Into the shop and through its greeting to the kind column ("武器" selected); false when it
// never got there.
bool ReachKinds(CGameApp* app, BenchClock& clock, int scene) {
  app->ChangeScene(scene);
  for (int i = 0; i < 2000 && app->sceneStep != ShopStep::ChooseKind; ++i) {
    if (app->sceneStep == ShopStep::Talk) app->actionState[ActionIndex::Decide] = 1;
    RunFrames(app, clock, 1);
  }
  app->actionState[ActionIndex::Decide] = 0;
  return app->sceneStep == ShopStep::ChooseKind;
}

void GridFrames(benchmark::State& state, int scene) {
  BenchShared& s = GetBenchApp();
  if (!s.ok) return state.SkipWithError("no display or start-up failed");
  CGameApp* app = s.app.get();
  BenchClock clock;
  {
    FullWeaponGrid grid(app);
    if (!ReachKinds(app, clock, scene)) return state.SkipWithError("the kind column was not reached");
    app->actionState[ActionIndex::Decide] = 1;
    RunFrames(app, clock, 1);
    if (app->sceneStep != ShopStep::ChoosePart) return state.SkipWithError("no grid");
    state.counters["grid_entries"] = double(app->partBench->partViews.size());
    RunFrames(app, clock, 300);  // the part's page typed out
    const long before = g_allocations.load();
    RunFrames(app, clock, 300);
    state.counters["allocations_in_300_frames"] = double(g_allocations.load() - before);

    TimeFramesAgainstBare(state, app, clock);
  }
  app->ChangeScene(SceneId::Title);
}

void BM_CustomizeShopGridFrame(benchmark::State& state) { GridFrames(state, SceneId::CustomizeShop); }
BENCHMARK(BM_CustomizeShopGridFrame)->Apply(LeverArgs)->MinTime(1.0)->Unit(benchmark::kMillisecond);
void BM_PartsShopGridFrame(benchmark::State& state) { GridFrames(state, SceneId::PartsShop); }
BENCHMARK(BM_PartsShopGridFrame)->Apply(LeverArgs)->MinTime(1.0)->Unit(benchmark::kMillisecond);

// The update in which decide on "武器" builds the full grid: with the models read from their
// files (the first decision in the scene, cached = 0) or taken from the mesh cache (cached = 1).
void BM_ShopKindDecision(benchmark::State& state) {
  BenchShared& s = GetBenchApp();
  if (!s.ok) return state.SkipWithError("no display or start-up failed");
  CGameApp* app = s.app.get();
  const int scene = static_cast<int>(state.range(0));
  const bool cached = state.range(1) != 0;
  BenchClock clock;
  {
    FullWeaponGrid grid(app);
    for (auto _ : state) {
      state.PauseTiming();
      if (!cached || app->sceneId != scene) {
        if (!ReachKinds(app, clock, scene)) return state.SkipWithError("the kind column was not reached");
      } else {
        app->actionState[ActionIndex::Cancel] = 1;
        RunFrames(app, clock, 10);
      }
      app->actionState[ActionIndex::Decide] = 1;
      clock.Advance(17);
      state.ResumeTiming();
      app->UpdateFrame();
      state.PauseTiming();
      if (app->sceneStep != ShopStep::ChoosePart || app->partBench->partViews.size() != kFullGrid)
        return state.SkipWithError("no full grid");
      state.ResumeTiming();
    }
  }
  app->ChangeScene(SceneId::Title);
}
BENCHMARK(BM_ShopKindDecision)->Args({SceneId::CustomizeShop, 0})->Args({SceneId::CustomizeShop, 1})
    ->Args({SceneId::PartsShop, 0})->Args({SceneId::PartsShop, 1})->ArgNames({"scene", "cached"})
    ->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
