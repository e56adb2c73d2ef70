// Battle objects on the generated GameData, without a device (times per iteration in
// microseconds): 100 shots moved, culled and tested against the Arena3 stage and nine tank
// boxes per update; the two diagonal stage probes of 100 shots through the ray index and by
// a plain scan of every face; and the allocations per update of ten tanks in steady play
// (counted by AllocationCounter.cpp).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "AllocationCounter.h"
#include "BattleBench.h"
#include "BenchCaches.h"
#include "BenchApp.h"
#include "battle/MissileLauncher.h"
#include "battle/Tank.h"
#include "battle/Zako.h"
#include "engine/Model.h"
#include "platform/Clock.h"
#include "platform/XMesh.h"


namespace {

// The stage and shot models from the build's GameData in a mesh cache of their own, without
// a device (BenchCaches.h).
class BattleBenchWorld {
 public:
  BattleBenchWorld() : caches_(nullptr) {
    GetMeshCache().meshFolder = std::string(TP_BINARY_DIR) + "/GameData/XFile/";
    stage.Load("Stage\\Arena3.x");
    areaMin = stage.GetWorldBoundsMin();
    areaMax = stage.GetWorldBoundsMax();
  }
  bool Ok() const { return stage.GetMesh() != nullptr; }
  // A straight shot from a random point of the open arena, heading anywhere on the level.
  FireParams RandomShot() { return RandomArenaShot(random, areaMin, areaMax); }

  CachesAside caches_;
  CModel stage;
  plat::Vec3 areaMin, areaMax;
  BenchRandom random;
  plat::ManualClock clock{100000};
};

// One update of 100 shots: topped up to 100, moved, culled, probed against the stage and
// tested against nine tank boxes.
void BM_Shots100PerUpdate(benchmark::State& state) {
  BattleBenchWorld world;
  if (!world.Ok()) return state.SkipWithError("no GameData\\XFile\\Stage\\Arena3.x");
  CMissileLauncher launcher;
  launcher.LoadShotModel(1);
  const plat::Mesh* mesh = world.stage.GetMesh();
  std::vector<plat::Vec3> tanks;
  for (int i = 0; i < 9; ++i) tanks.push_back({-24.0f + 6 * i, 0, float((i * 7) % 5) * 6 - 12});
  const plat::Vec3 lo{-0.37f, 0, -0.55f}, hi{0.37f, 0.55f, 0.55f};
  long hits = 0;
  for (auto _ : state) {
    while (launcher.shots.size() < 100) launcher.Fire(world.RandomShot());
    world.clock.Advance(17);
    launcher.MoveShots();
    launcher.CullShots(world.areaMin, world.areaMax);
    launcher.HitTestMesh(mesh);
    for (const plat::Vec3& t : tanks) {
      int damage = -1;
      plat::Vec3 out;
      launcher.HitTestBox(&t, t + lo, t + hi, &out, &damage);
      hits += damage > 0;
    }
  }
  benchmark::DoNotOptimize(hits);
  state.counters["faces"] = double(mesh->FaceCount());
}
BENCHMARK(BM_Shots100PerUpdate)->Unit(benchmark::kMicrosecond);

// The stage probes of 100 shots (two diagonal rays each): through the ray index for the
// nearest hit anywhere or within 0.5 (as the launchers ask), or by testing every face.
enum class RayMode { Bvh, BvhWithinHalf, PlainScan };
void ShotRays(benchmark::State& state, RayMode mode) {
  BattleBenchWorld world;
  if (!world.Ok()) return state.SkipWithError("no GameData\\XFile\\Stage\\Arena3.x");
  const plat::Mesh* mesh = world.stage.GetMesh();
  const plat::MeshRayIndex scan(mesh->Data(), mesh->FaceCount());
  std::vector<plat::Vec3> origins;
  for (int i = 0; i < 100; ++i) origins.push_back(world.RandomShot().position);
  plat::MeshHit hit;
  mesh->IntersectNearest(origins[0], {1, 0, 1}, &hit);  // builds the index outside the timing
  long near = 0;
  for (auto _ : state) {
    for (const plat::Vec3& o : origins)
      for (plat::Vec3 d : {plat::Vec3(-1, 0, -1), plat::Vec3(1, 0, 1)}) {
        const bool any = mode == RayMode::PlainScan       ? scan.Nearest(o, d, &hit)
                         : mode == RayMode::BvhWithinHalf ? mesh->IntersectNearest(o, d, &hit, 0.5f)
                                                          : mesh->IntersectNearest(o, d, &hit);
        near += any && hit.distance < 0.5f;
      }
  }
  benchmark::DoNotOptimize(near);
}
void BM_ShotStageRaysBvh(benchmark::State& state) { ShotRays(state, RayMode::Bvh); }
void BM_ShotStageRaysBvhWithinHalf(benchmark::State& state) { ShotRays(state, RayMode::BvhWithinHalf); }
void BM_ShotStageRaysPlainScan(benchmark::State& state) { ShotRays(state, RayMode::PlainScan); }
BENCHMARK(BM_ShotStageRaysBvh)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShotStageRaysBvhWithinHalf)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShotStageRaysPlainScan)->Unit(benchmark::kMicrosecond);

// Ten tanks in steady play: the player turning (NoTurn added and removed every update) and
// firing, nine grunts running their pattern and firing at it, locks coming and going,
// shots against the stage, the area and the other side. Allocations are counted after a
// warm-up of 2000 updates.
void BM_TenTanksSteadyUpdate(benchmark::State& state) {
  const long atStart = g_allocations.load();
  BattleBenchWorld world;
  if (!world.Ok()) return state.SkipWithError("no GameData\\XFile\\Stage\\Arena3.x");
  std::vector<std::unique_ptr<CTank>> tanks;
  for (int i = 0; i < 10; ++i) {
    std::unique_ptr<CTank> tank = i == 0 ? std::make_unique<CTank>() : std::make_unique<CZako>();
    tank->SetMaxHP(100000);
    tank->SetRateOfFire(10);
    tank->SetHoming(3);
    tank->SetMaxAmmo(1000000);
    tank->SetAmmo(1000000);
    tank->SetWeaponName(i % 3 == 0 ? "ミサイル砲" : i % 3 == 1 ? "ガトリング砲" : "レーザー砲");
    tank->SetPosition(-20.0f + 4.0f * i, 0, i % 2 ? 8.0f : -8.0f);
    tank->SetRotationDegrees({0, i % 2 ? 180.0f : 0.0f, 0});
    if (i == 0) tank->SetPlayer(1);
    else tank->SetEnemySide();
    tank->InitDeviceObjects();
    tank->LoadParts("Tank\\W1L1B1L1C1L1.x");
    tank->Reset();
    tanks.push_back(std::move(tank));
  }
  const plat::Viewport viewport;
  const plat::Mesh* mesh = world.stage.GetMesh();
  long update = 0, locksTaken = 0, shotsFired = 0;
  auto oneUpdate = [&] {
    world.clock.Advance(17);
    ++update;
    CTank& player = *tanks[0];
    if (update % 2) player.AddAction(TankAction::NoTurn, {0, 0, 0});
    else player.RemoveAction(TankAction::NoTurn);
    if (update % 200 < 100) player.AddAction(TankAction::TurnLeft, {0, 0, 0});
    else player.RemoveAction(TankAction::TurnLeft);
    FireParams params = player.MakeFireParams();
    params.targets = player.GetLockTargets();
    shotsFired += player.FireHoming(params);
    const plat::Vec3 at = player.GetPosition();
    for (auto& tank : tanks) {
      tank->SetTargetPosition(at.x, at.y, at.z);
      tank->Move();
    }
    for (auto& i : tanks) {
      i->HitTestShotsOnMesh(mesh);
      i->CullShots(world.areaMin, world.areaMax);
      for (auto& j : tanks) {
        if (i->IsEnemySide() != j->IsEnemySide()) {
          int damage = -1;
          plat::Vec3 out;
          j->HitTestShots(i->GetPositionPtr(), i->model.GetWorldBoundsMin(), i->model.GetWorldBoundsMax(), &out,
                          &damage);
        }
        if (i != j && i->IsPlayer() != j->IsPlayer()) {
          // Locks come and go: every other update the lock test is taken as failing.
          if (update % 2 && i->IsInLockArea(&viewport, i->GetProjectionMatrix(), i->GetViewMatrix(),
                                            j->model.GetWorldMatrixPtr(), j->model.GetBoundsMinPtr(),
                                            j->model.GetBoundsMaxPtr())) {
            ++locksTaken;
            i->AddLock(j->GetAimPoint(), &viewport, i->GetProjectionMatrix(), i->GetViewMatrix(),
                       j->model.GetWorldMatrixPtr(), j->model.GetBoundsMinPtr(), j->model.GetBoundsMaxPtr(),
                       j->GetMaxHPPtr(), j->GetHPPtr(), 0, 1);
          } else {
            i->RemoveLock(j->GetAimPoint());
          }
        }
      }
    }
    for (auto& tank : tanks) {
      tank->SetPositionOverride(0, 0, 0);
      tank->ApplyDamage(-1);
      tank->Update();
      tank->ReloadTick();
    }
  };
  for (int i = 0; i < 2000; ++i) oneUpdate();
  state.counters["allocations_in_set_up"] = double(g_allocations.load() - atStart);  // the count works
  size_t shots = 0;
  locksTaken = shotsFired = 0;
  const long before = g_allocations.load();
  for (auto _ : state) oneUpdate();
  const long allocations = g_allocations.load() - before;
  for (auto& tank : tanks) shots += tank->launcher ? tank->launcher->shots.size() : 0;
  state.counters["allocations_per_update"] = double(allocations) / double(state.iterations());
  state.counters["shots_at_end"] = double(shots);
  state.counters["locks_per_update"] = double(locksTaken) / double(state.iterations());
  state.counters["player_volleys"] = double(shotsFired);
}
BENCHMARK(BM_TenTanksSteadyUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
