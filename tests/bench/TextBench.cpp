// Text costs: laying out a typewriter text that grows every update, and text objects drawn
// through the graphics device against a bare frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/Font.h"

namespace {

const char* kPage = "トブリナクスシティへようこそ。ここでは戦車の部品を買ったり、改造したりできます。\n"
                    "ガレージで装備を整えたら、地図から出撃先を選んでください。";

// A typewriter text: one more character every update, from an empty page to the whole.
void BM_LayoutTypewriter(benchmark::State& state) {
  std::string error;
  auto font = plat::Font::Create("ＭＳ ゴシック", 21, true, false, &error);
  if (!font) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::string page = kPage;
  std::vector<plat::GlyphQuad> quads;
  size_t n = 0;
  for (auto _ : state) {
    n = n + 2 > page.size() ? 2 : n + 2;
    benchmark::DoNotOptimize(font->Layout(page.substr(0, n), plat::Rect{40, 400, 760, 580}, &quads));
  }
}
BENCHMARK(BM_LayoutTypewriter);

}  // namespace
