// The 3-D frame of the heaviest battle drawn from the shipped models alone, without the battle
// scene's logic: ten tank models, 100 missiles, 20 explosion puffs, 10 coins, "Arena3.x" and
// the sky board, on the game's device with its light and default states, against a bare
// clear + present in the same loop (BenchTiming.h's counters), with the draws and triangles
// the device was handed per frame. The first frame is checked to show the scene (the
// player's tank in the middle on the arena's floor).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BattleBench.h"
#include "BenchFrame.h"
#include "BenchApp.h"
#include "engine/Model.h"
#include "engine/SkyBoard.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTanks = 10, kShots = 100, kPuffs = 20, kCoins = 10;

// Ten tank models spread over the shipped combinations (sorted by name).
std::vector<std::string> TankFiles() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fs::path(TP_BINARY_DIR) / "GameData" / "XFile" / "Tank", ec))
    if (e.path().extension() == ".x") names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  std::vector<std::string> picked;
  for (int i = 0; i < kTanks && !names.empty(); ++i)
    picked.push_back("Tank\\" + names[names.size() * size_t(i) / kTanks]);
  return picked;
}

struct HeavyFrame {
  std::map<std::string, std::unique_ptr<MeshRecord>> records;  // the frame's own, by file
  std::vector<std::unique_ptr<CModel>> models;  // the arena first, then the drawing order
  std::unique_ptr<CSkyBoard> sky;
  plat::Matrix view, projection;

  // `merged`: meshes of several untextured materials drawn in one call each; `folder`: where
  // the models are read (empty: the build's GameData).
  HeavyFrame(bool merged, const std::string& folder) {
    MeshCache& cache = GetMeshCache();
    const bool mergedBefore = cache.mergeUntexturedSubsets;
    const std::string folderBefore = cache.meshFolder;
    cache.mergeUntexturedSubsets = merged;
    if (!folder.empty()) cache.meshFolder = folder;
    // The player's camera: behind and above its tank, looking a little down the arena.
    view = plat::MatrixLookAtLH({0, 2.5f, -3.0f}, {0, 1.0f, 0}, {0, 1, 0});
    projection = plat::MatrixPerspectiveFovLH(0.7853982f, 1.3333334f, 0.1f, 1000.0f);
    sky = std::make_unique<CSkyBoard>();
    sky->Init();
    sky->LoadTexture("Skyboard1.bmp");
    sky->Place(-50, 50, 50, 100, 100, 0, 255, 0);
    sky->UpdateFrame(view);
    auto add = [&](const std::string& file, plat::Vec3 at, float yaw, int alpha) {
      std::unique_ptr<MeshRecord>& record = records[file];
      if (!record) {
        record = std::make_unique<MeshRecord>();
        LoadMeshRecord(record.get(), file);
      }
      auto m = std::make_unique<CModel>();
      m->SetMeshRecord(record.get());
      m->SetPosition(at);
      m->SetRotationXYZ(0, yaw, 0);
      m->SetAlpha(alpha);
      models.push_back(std::move(m));
    };
    add("Stage\\Arena3.x", {0, 0, 0}, 0, 255);
    // The player's tank about 140 pixels wide in front of the camera, nine enemies 8 to 26
    // ahead (20 to 60 pixels).
    const std::vector<std::string> tanks = TankFiles();
    for (size_t i = 0; i < tanks.size(); ++i) {
      if (i == 0) {
        add(tanks[i], {0, 0, 0.6f}, 180, 255);
      } else {
        const float k = float(i - 1);
        add(tanks[i], {-8.0f + 2.0f * k, 0, 8.0f + 2.25f * k}, 20.0f * k, 255);
      }
    }
    BenchRandom random{77};
    for (int i = 0; i < kShots; ++i)
      add("Missile1.x", {random.Next(-8, 8), random.Next(0.2f, 1.2f), random.Next(2, 26)}, random.Next(0, 360), 255);
    for (int i = 0; i < kPuffs; ++i)
      add("Bakuhatu1.x", {random.Next(-8, 8), random.Next(0.2f, 0.8f), random.Next(4, 26)}, 0, 200);
    const char* coins[] = {"Money50.x", "Money100.x", "Money500.x"};
    for (int i = 0; i < kCoins; ++i)
      add(coins[i % 3], {random.Next(-6, 6), 0, random.Next(3, 20)}, random.Next(0, 360), 255);
    cache.mergeUntexturedSubsets = mergedBefore;
    cache.meshFolder = folderBefore;
  }
  bool Complete() const {
    for (const auto& m : models)
      if (!m->meshRecord || !m->meshRecord->mesh) return false;
    return models.size() == size_t(1 + kTanks + kShots + kPuffs + kCoins);
  }

  void Draw(plat::GfxDevice& d) {
    d.Clear(0xFF000000u, 1.0f);
    d.BeginScene();
    d.SetTransform(plat::TransformKind::View, view);
    d.SetTransform(plat::TransformKind::Projection, projection);
    sky->Render();
    for (auto& m : models) m->Render();
    d.EndScene();
  }
};

// The mean of a box of the frame, per channel.
std::array<double, 3> Mean(const std::vector<uint8_t>& f, int x0, int y0, int w, int h) {
  std::array<double, 3> sum{};
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x)
      for (int c = 0; c < 3; ++c) sum[c] += f[(size_t(y) * 800 + x) * 4 + c];
  for (double& v : sum) v /= double(w * h);
  return sum;
}

void BM_HeaviestBattleModelsFrame(benchmark::State& state) {
  BenchShared& s = GetBenchApp();
  if (!s.ok) return state.SkipWithError("no display or start-up failed");
  CGameApp* app = s.app.get();
  plat::GfxDevice& d = *app->device;
  // On the game's device and GL context: another benchmark may have made its own current.
  d.Clear(0xFF000000u, 1.0f);
  SetupModelSystem(&d);
  app->ApplyDefaultStateBlock();
  // models 0: those of another build, for a comparison (TP_BENCH_OLD_XFILE, its XFile folder).
  std::string folder;
  if (state.range(3) == 0) {
    const char* old = std::getenv("TP_BENCH_OLD_XFILE");
    if (!old) return state.SkipWithError("TP_BENCH_OLD_XFILE names no folder of other models");
    folder = std::string(old) + "/";
  }
  HeavyFrame frame(state.range(2) != 0, folder);
  if (!frame.Complete()) return state.SkipWithError("a shipped model did not load");
  // The device's ways of feeding the driver, given by the arguments (the game's again at the end).
  plat::GfxDevice::DrawTuning tuning = d.GetDrawTuning();
  tuning.skipUnchangedState = state.range(0) != 0;
  tuning.flushEveryDraws = static_cast<uint32_t>(state.range(1));
  tuning.specializedPrograms = state.range(4) != 0;
  LeverScope levers(d, tuning, state.range(5) != 0);

  frame.Draw(d);
  const plat::GfxDevice::DrawCounts counts = d.FrameDrawCounts();
  const std::vector<uint8_t> pixels = d.ReadFrame();
  SaveBenchFrame("HeaviestBattleModelsFrame", pixels);
  d.Present();
  // The player's tank (dark green) fills the middle of the lower half, on the lit grey floor.
  const auto tank = Mean(pixels, 380, 360, 40, 40), floor = Mean(pixels, 40, 420, 100, 100);
  const bool green = tank[1] > tank[0] + 10 && tank[1] > tank[2] + 10;
  if (!green || floor[0] < 60 || std::abs(floor[0] - floor[2]) > 25)
    return state.SkipWithError("the frame does not show the scene");

  TimeAgainstBare(state, d, [&] {
    frame.Draw(d);
    d.Present();
  });
  state.counters["draws_per_frame"] = counts.draws;
  state.counters["triangles_per_frame"] = counts.triangles;
}
// skip: 1 binds and sends only what changed since the last draw, 0 everything at every draw;
// flush: the draws between two flushes (0: none before the present); merge: 1 draws each
// model of untextured materials in one call, 0 subset by subset; models: 1 the build's, 0
// those of TP_BENCH_OLD_XFILE (another build's XFile folder; skipped when unset); programs:
// 1 a program per combination of states, 0 the general one; cull: 1 models outside the view
// not drawn, 0 all drawn. The game's: 1, 128, 1, 1, 1, 1.
BENCHMARK(BM_HeaviestBattleModelsFrame)
    ->ArgNames({"skip", "flush", "merge", "models", "programs", "cull"})
    ->Args({1, 128, 1, 1, 1, 1})  // the game's
    ->Args({0, 128, 1, 1, 1, 1})  // each lever off in turn
    ->Args({1, 0, 1, 1, 1, 1})
    ->Args({1, 128, 0, 1, 1, 1})
    ->Args({1, 128, 1, 0, 1, 1})
    ->Args({1, 128, 1, 1, 0, 1})
    ->Args({1, 128, 1, 1, 1, 0})
    ->Args({1, 32, 1, 1, 1, 1})  // other flush steps
    ->Args({1, 64, 1, 1, 1, 1})
    ->Args({1, 256, 0, 1, 1, 1})  // two flushes a frame of subset draws
    ->Args({0, 0, 0, 0, 0, 0})  // every lever off
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);

}  // namespace
