// The game's own frame loop over an empty scene, frames driven by a hand-advanced clock so
// every frame runs one update, against a bare clear + present on the same device.
#include <benchmark/benchmark.h>

#include "BenchApp.h"
#include "platform/Clock.h"

namespace {

using Shared = BenchShared;
Shared& Get() { return GetBenchApp(); }
double NowMs() { return BenchNowMs(); }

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
  // The town map has no content of its own yet: the frame is the game's shared work alone.
  const int previous = s.app->sceneId;
  s.app->ChangeScene(SceneId::TownMap);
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
  s.app->ChangeScene(previous);
}
BENCHMARK(BM_EmptySceneFrameLoop)->MinTime(1.0)->Unit(benchmark::kMillisecond);

}  // namespace
