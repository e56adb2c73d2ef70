// The game's own frame loop over an empty scene, frames driven by a hand-advanced clock so
// every frame runs one update, against a bare clear + present on the same device.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <memory>

#include "app/GameApp.h"
#include "platform/Clock.h"
#include "platform/Window.h"

namespace {

double NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1.0e6;
}

class BenchApp : public CGameApp {
 public:
  BenchApp() { createHidden = true; }
};

struct Shared {
  std::unique_ptr<BenchApp> app;
  bool ok = false;
};

Shared& Get() {
  static Shared s = [] {
    Shared r;
    if (!plat::DisplayAvailable()) return r;
    if (chdir(TP_BINARY_DIR) != 0) return r;  // the generated GameData is there
    r.app = std::make_unique<BenchApp>();
    r.ok = r.app->Create() == 0;
    return r;
  }();
  return s;
}

double g_bareMs = 0;

void BM_BareClearPresent(benchmark::State& state) {
  Shared& s = Get();
  if (!s.ok) return state.SkipWithError("no display or start-up failed");
  plat::GfxDevice* d = s.app->device;
  const double start = NowMs();
  for (auto _ : state) {
    d->Clear(0xFF000000u, 1.0f);
    d->BeginScene();
    d->EndScene();
    d->Present();
  }
  g_bareMs = (NowMs() - start) / state.iterations();
  state.counters["ms_per_frame"] = g_bareMs;
}
BENCHMARK(BM_BareClearPresent)->MinTime(1.0)->Unit(benchmark::kMillisecond);

void BM_EmptySceneFrameLoop(benchmark::State& state) {
  Shared& s = Get();
  if (!s.ok) return state.SkipWithError("no display or start-up failed");
  // The hand-driven clock only while this loop runs: the other benchmarks time with the real one.
  plat::ManualClock clock(plat::ClockMs() + 1000);
  const double start = NowMs();
  for (auto _ : state) {
    clock.Advance(17);
    s.app->RenderFrame();
  }
  const double ms = (NowMs() - start) / state.iterations();
  state.counters["ms_per_frame"] = ms;
  if (g_bareMs > 0) state.counters["ratio_to_clear_present"] = ms / g_bareMs;
}
BENCHMARK(BM_EmptySceneFrameLoop)->MinTime(1.0)->Unit(benchmark::kMillisecond);

}  // namespace
