// Text costs: laying out a typewriter text that grows every update, and text objects drawn
// through the graphics device against a bare frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/TextFont.h"
#include "platform/Font.h"
#include "platform/GfxDevice.h"
#include "platform/Window.h"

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

// One hidden window and device for the drawing benchmarks; null without a display.
plat::GfxDevice* Device() {
  static std::unique_ptr<plat::Window> window;
  static std::unique_ptr<plat::GfxDevice> device;
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (plat::DisplayAvailable()) {
      std::string error;
      window = plat::Window::Create("bench", 800, 600, true, &error);
      if (window) device = plat::GfxDevice::Create(*window, &error);
    }
  }
  return device.get();
}

void Frame(plat::GfxDevice* device, const std::vector<std::unique_ptr<CTextFont>>* texts) {
  device->Clear(0xFF000000u, 1.0f);
  device->BeginScene();
  if (texts)
    for (const auto& t : *texts) t->Draw(nullptr);
  device->EndScene();
  device->Present();
}

void BM_FrameBare(benchmark::State& state) {
  plat::GfxDevice* device = Device();
  if (!device) {
    state.SkipWithError("no display");
    return;
  }
  for (auto _ : state) Frame(device, nullptr);
}
BENCHMARK(BM_FrameBare)->Unit(benchmark::kMicrosecond);

// 50 text objects a frame, as a busy scene has them: menu rows, labels, and a message box
// whose typewriter text grows by one character every frame.
void BM_FrameFiftyTexts(benchmark::State& state) {
  plat::GfxDevice* device = Device();
  if (!device) {
    state.SkipWithError("no display");
    return;
  }
  std::vector<std::unique_ptr<CTextFont>> texts;
  for (int i = 0; i < 50; ++i) {
    auto t = std::make_unique<CTextFont>(i % 2 ? "ＭＳ ゴシック" : "ＭＳ Ｐゴシック", 14 + i % 3, 1);
    t->OneTimeInit();
    if (t->InitDeviceObjects(device) != 0) {
      state.SkipWithError("no font");
      return;
    }
    t->SetText("メニュー項目 " + std::to_string(i) + "：ガレージ");
    t->SetPosition(static_cast<float>(20 + (i % 5) * 150), static_cast<float>(20 + (i / 5) * 40));
    t->SetColor(255, 255, 255, 200);
    texts.push_back(std::move(t));
  }
  const std::string page = kPage;
  size_t n = 0;
  for (auto _ : state) {
    n = n + 2 > page.size() ? 2 : n + 2;
    texts[0]->SetText(page.substr(0, n));
    Frame(device, &texts);
  }
  for (auto& t : texts) t->InvalidateDeviceObjects();
}
BENCHMARK(BM_FrameFiftyTexts)->Unit(benchmark::kMicrosecond);

}  // namespace
