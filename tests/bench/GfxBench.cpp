// Frame cost of the 2-D path: a bare clear + present on a device of its own, and 200 screen
// quads per frame (each rewriting the shared quad buffer and drawing it, as the game's images
// do) against bare frames in the same loop (BenchTiming.h).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "app/D3D8Application.h"
#include "platform/Clock.h"
#include "platform/GfxDevice.h"
#include "platform/Window.h"

namespace {

// Members are destroyed in reverse order, so the texture and both buffers go before the device
// that made them, and the device before its window. Keep new device resources below `device`.
struct Gfx {
  std::unique_ptr<plat::Window> window;
  std::unique_ptr<plat::GfxDevice> device;
  std::unique_ptr<plat::VertexBuffer> quad;
  std::unique_ptr<plat::IndexBuffer> indices;
  std::unique_ptr<plat::Texture> texture;
  std::string error;
};

// Built on the first call and kept for the whole run, so both benchmarks draw on the same device.
// A failed step returns early with `device` null and the reason in `error`; callers test `device`
// before drawing.
Gfx& Shared() {
  static Gfx g = [] {
    Gfx s;
    if (!plat::DisplayAvailable()) {
      s.error = "no display";
      return s;
    }
    s.window = plat::Window::Create("bench", 800, 600, true, &s.error);
    if (!s.window) return s;
    s.device = plat::GfxDevice::Create(*s.window, &s.error);
    if (!s.device) return s;
    plat::GfxDevice& d = *s.device;
    CD3D8Application::SetDefaultStates(d);  // as the game draws
    s.quad = d.CreateVertexBuffer(4 * sizeof(plat::VertexScreenQuad), plat::kFvfScreenQuad);
    s.indices = d.CreateIndexBuffer(6);
    // Two triangles sharing the diagonal from corner 0 to corner 2, so four vertices are enough
    // for six indices.
    const uint16_t six[6] = {0, 1, 2, 0, 2, 3};
    uint16_t* ix = s.indices->Lock();
    for (int i = 0; i < 6; ++i) ix[i] = six[i];
    s.indices->Unlock();
    s.texture = d.CreateTexture(64, 64, 0);
    std::vector<uint8_t> texels(64 * 64 * 4);
    // The cast wraps at 256, giving a varied pattern instead of a flat colour: byte 37 is 259,
    // stored as 3.
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint8_t>(i * 7);
    s.texture->Upload(0, texels.data());
    return s;
  }();
  return g;
}

void Frame(Gfx& g, int quads) {
  plat::GfxDevice& d = *g.device;
  d.Clear(0xFF000000, 1.0f);
  d.BeginScene();
  for (int i = 0; i < quads; ++i) {
    // The remainders keep each 60-pixel quad inside the 800 x 600 window: x is at most 739 and y
    // at most 539. Quad 20 has x = 740 % 740 = 0 and y = 1060 % 540 = 520.
    const float x = static_cast<float>((i * 37) % 740), y = static_cast<float>((i * 53) % 540);
    auto* v = static_cast<plat::VertexScreenQuad*>(g.quad->Lock());
    const uint32_t c = 0xC0FFFFFF;
    v[0] = {x, y, 0.5f, 1, c, 0, 0};
    v[1] = {x + 60, y, 0.5f, 1, c, 1, 0};
    v[2] = {x + 60, y + 60, 0.5f, 1, c, 1, 1};
    v[3] = {x, y + 60, 0.5f, 1, c, 0, 1};
    g.quad->Unlock();
    // States are set and put back inside the loop, so each quad issues the full run of calls;
    // moving them out would measure a cheaper path.
    d.SetRenderState(plat::RenderState::ZEnable, 0);
    d.SetStageState(0, plat::StageState::MinFilter, plat::kFilterLinear);
    d.SetStageState(0, plat::StageState::MagFilter, plat::kFilterLinear);
    d.SetVertexFormat(plat::kFvfScreenQuad);
    d.SetTexture(0, g.texture.get());
    d.SetStreamSource(g.quad.get(), sizeof(plat::VertexScreenQuad));
    d.SetIndices(g.indices.get(), 0);
    d.DrawIndexedPrimitive(0, 4, 0, 2);
    d.SetTexture(0, nullptr);
    d.SetRenderState(plat::RenderState::ZEnable, 1);
    d.SetStageState(0, plat::StageState::MinFilter, plat::kFilterPoint);
    d.SetStageState(0, plat::StageState::MagFilter, plat::kFilterPoint);
  }
  d.EndScene();
  d.Present();
}

void BM_ClearPresent(benchmark::State& state) {
  Gfx& g = Shared();
  if (!g.device) {
    state.SkipWithError(g.error.c_str());
    return;
  }
  const uint64_t start = plat::ClockMs();
  for (auto _ : state) Frame(g, 0);
  // Mean over the whole loop, presents included: 1000 ms for 500 iterations gives 2.
  state.counters["ms_per_frame"] = static_cast<double>(plat::ClockMs() - start) / state.iterations();
}
BENCHMARK(BM_ClearPresent)->MinTime(1.0)->Unit(benchmark::kMillisecond);

void BM_Quads200(benchmark::State& state) {
  Gfx& g = Shared();
  if (!g.device) {
    state.SkipWithError(g.error.c_str());
    return;
  }
  TimeAgainstBare(state, *g.device, [&] { Frame(g, 200); });
}
BENCHMARK(BM_Quads200)->MinTime(1.0)->Unit(benchmark::kMillisecond);

}  // namespace
