// The texture cache and the screen quads at the scale of a busy scene: a bare clear + present,
// and 300 quads sharing 20 textures per frame against bare frames in the same loop
// (BenchTiming.h); and the load of 50 textures of 256 x 256 from TGA files (read, decode,
// mip chain, upload), per texture.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchCaches.h"
#include "BenchTiming.h"
#include "app/D3D8Application.h"
#include "engine/TextureCache.h"
#include "engine/TexturedObject.h"
#include "platform/Clock.h"
#include "platform/GfxDevice.h"
#include "platform/Window.h"
#include "tests/support/ImageFiles.h"

namespace {

// The benchmarks draw and load through one window, device and folder of generated TGA files, which
// Shared sets up on its first call and keeps until the process ends. A null device is the one sign
// of failure, with the reason in error, so each benchmark checks it before anything else. Frame
// draws whatever quads it is given, and an empty list makes it the bare frame. The two benchmarks
// that use textures put a CachesAside on the shared device and folder first, then ask for files by
// bare name.
struct Scene {
  std::unique_ptr<plat::Window> window;
  std::unique_ptr<plat::GfxDevice> device;
  std::string folder;
  std::string error;
};

Scene& Shared() {
  // The lambda runs once, so a failed set-up is also kept and every later benchmark skips with the
  // same error.
  static Scene s = [] {
    Scene s;
    if (!plat::DisplayAvailable()) {
      s.error = "no display";
      return s;
    }
    s.window = plat::Window::Create("bench", 800, 600, true, &s.error);
    if (!s.window) return s;
    s.device = plat::GfxDevice::Create(*s.window, &s.error);
    if (!s.device) return s;
    CD3D8Application::SetDefaultStates(*s.device);  // as the game draws

    s.folder = std::string(TP_BINARY_DIR) + "/texture_bench/";
    if (std::system(("mkdir -p '" + s.folder + "'").c_str()) != 0) {
      s.error = "cannot make " + s.folder;
      // The device already works here, but callers test only the device, so it is dropped to make
      // them skip.
      s.device.reset();
      return s;
    }
    for (int i = 0; i < 20; ++i)
      testimg::WriteFile(s.folder + "Quad" + std::to_string(i) + ".tga",
                         testimg::Tga(testimg::Pattern(64, 64), 32, false, false));
    for (int i = 0; i < 50; ++i)
      testimg::WriteFile(s.folder + "Big" + std::to_string(i) + ".tga",
                         testimg::Tga(testimg::Pattern(256, 256), 32, i % 2 == 1, false));
    return s;
  }();
  return s;
}

void Frame(plat::GfxDevice& d, std::vector<CScreenQuad>& quads) {
  d.Clear(0xFF000000, 1.0f);
  d.BeginScene();
  for (CScreenQuad& q : quads) q.Render();
  d.EndScene();
  d.Present();
}

void BM_TextureSceneBare(benchmark::State& state) {
  Scene& s = Shared();
  if (!s.device) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  std::vector<CScreenQuad> none;
  // Read outside the loop, so the counter is an average over all iterations, however many the
  // library chooses.
  const uint64_t start = plat::ClockMs();
  for (auto _ : state) Frame(*s.device, none);
  state.counters["ms_per_frame"] = static_cast<double>(plat::ClockMs() - start) / state.iterations();
}
BENCHMARK(BM_TextureSceneBare)->MinTime(1.0)->Unit(benchmark::kMillisecond);

void BM_TextureScene300Quads(benchmark::State& state) {
  Scene& s = Shared();
  if (!s.device) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  CachesAside caches(s.device.get(), s.folder);
  // Declared after caches, so the quads are destroyed before it.
  std::vector<CScreenQuad> quads(300);
  for (int i = 0; i < 300; ++i) {
    CScreenQuad& q = quads[i];
    // Each texture serves 15 quads, and neighbours in the list never share one, so drawing in
    // order changes texture at every quad.
    q.LoadTexture("Quad" + std::to_string(i % 20) + ".tga");
    // The remainders spread the quads but keep x below 740 and y below 540, inside the 800 x 600
    // window. Quad 21, for example, lands at x = 777 % 740 = 37 and y = 1113 % 540 = 33.
    q.Place(static_cast<float>((i * 37) % 740), static_cast<float>((i * 53) % 540), 0.9f, 48, 48, 0, 200, i % 2);
  }
  TimeAgainstBare(state, *s.device, [&] { Frame(*s.device, quads); });
}
BENCHMARK(BM_TextureScene300Quads)->MinTime(1.0)->Unit(benchmark::kMillisecond);

void BM_TextureLoad50Of256(benchmark::State& state) {
  Scene& s = Shared();
  if (!s.device) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  CachesAside caches(s.device.get(), s.folder);
  const uint64_t start = plat::ClockMs();
  for (auto _ : state) {
    for (int i = 0; i < 50; ++i) {
      plat::Texture* texture = nullptr;
      GetTexture(&texture, "Big" + std::to_string(i) + ".tga");
      benchmark::DoNotOptimize(texture);
    }
    state.PauseTiming();
    // Without emptying the cache, the second iteration would find all 50 textures there and time
    // lookups instead of loads. The buffers are made again before the next GetTexture, and the
    // pause keeps both calls out of the benchmark's own time.
    ReleaseTextureCache();  // the scene change
    CreateTextureCacheBuffers(s.device.get());
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 50);
  state.counters["ms_per_texture"] =
      static_cast<double>(plat::ClockMs() - start) / static_cast<double>(state.iterations() * 50);
}
BENCHMARK(BM_TextureLoad50Of256)->MinTime(2.0)->Unit(benchmark::kMillisecond);

}  // namespace
