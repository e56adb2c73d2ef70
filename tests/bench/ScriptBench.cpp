// Script costs: the step routine over a long script (words per second), and the message box's
// update and drawing with a full page of Japanese text against a bare clear and present.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchCaches.h"
#include "app/GameApp.h"
#include "data/DataFile.h"
#include "data/LineCipher.h"
#include "engine/SoundManager.h"
#include "engine/TextureCache.h"
#include "platform/GfxDevice.h"
#include "platform/Window.h"
#include "script/MsgBox.h"

namespace {

// Two measurements use the message box: stepping a script without any graphics device, and
// updating and rendering a page inside whole frames. Both give the box its data file, sound and
// action-state array, lay it out, then start a word list. The frame benchmarks share the window
// and device that Device makes on first use, and skip themselves when it returns null. The bare
// frame makes the same clear, scene and present calls without the box, so the difference in time
// is the box's share.
void GameLayout(CMsgBox& box) { LayOutMsgBox(box); }

// A script of 10,000 words: variables, images, speakers and pages, as a story has them.
std::vector<std::string> LongScript() {
  const std::vector<std::string> block = {
      "string", "$名", "=", "レイ", "$名", "=", "ミナ", "BG", "背景・町", "Left", "レイ・普",
      ".", "レイ・普：", "今日からこのチームの隊長だ。町の補給路はオレたちが守る！", ".",
      "ナレーション：", "ここはトブリナクスシティ。荒野に囲まれた、戦車乗りたちの町。", "Clear", "All"};
  // The block has 19 words: 526 whole copies give 9,994, and six "." words fill the rest, so no
  // copy is cut off in the middle.
  std::vector<std::string> words;
  while (words.size() + block.size() <= 10000) words.insert(words.end(), block.begin(), block.end());
  while (words.size() < 10000) words.push_back(".");
  return words;
}

void BM_StepRoutine(benchmark::State& state) {
  CDataFile dataFile(1);
  CSoundManager sound;
  int actionState[255] = {};
  CMsgBox box;
  box.Create(&dataFile, nullptr, actionState, &sound, "ＭＳ Ｐゴシック", 12, 1);
  GameLayout(box);
  box.RegisterTextureAlias("レイ・普", "Nothing");
  box.RegisterTextureAlias("背景・町", "Nothing");
  const std::vector<std::string> script = LongScript();
  int64_t words = 0;
  for (auto _ : state) {
    box.StartScriptWords(script, 1);
    // A negative result ends the run; the next iteration starts the same words again.
    while (box.StepScript() >= 0) {
    }
    // Counts the script's words, not the calls to StepScript, so the rate does not depend on how
    // many words one step takes.
    words += static_cast<int64_t>(script.size());
  }
  state.SetItemsProcessed(words);
  state.counters["words/s"] = benchmark::Counter(static_cast<double>(words), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StepRoutine)->Unit(benchmark::kMillisecond);

plat::GfxDevice* Device() {
  // Statics are destroyed in reverse order: declared first, the window outlives the device created
  // on it.
  static std::unique_ptr<plat::Window> window;
  static std::unique_ptr<plat::GfxDevice> device;
  static bool tried = false;
  if (!tried) {
    // Set before the attempt, so a failure is remembered and later calls return null without
    // trying again.
    tried = true;
    if (plat::DisplayAvailable()) {
      std::string error;
      window = plat::Window::Create("bench", 800, 600, true, &error);
      if (window) device = plat::GfxDevice::Create(*window, &error);
    }
  }
  return device.get();
}

void BM_BareFrame(benchmark::State& state) {
  plat::GfxDevice* device = Device();
  if (!device) {
    state.SkipWithError("no display");
    return;
  }
  for (auto _ : state) {
    device->Clear(0xFF000000u, 1.0f);
    device->BeginScene();
    device->EndScene();
    device->Present();
  }
}
BENCHMARK(BM_BareFrame);

// A full page (three lines of 56 bytes) typed out, the box updated and drawn every frame.
void BM_MsgBoxFullPageFrame(benchmark::State& state) {
  plat::GfxDevice* device = Device();
  if (!device) {
    state.SkipWithError("no display");
    return;
  }
  CLineCipher::SetTrace(false);
  CachesAside caches(device, std::string(TP_BINARY_DIR) + "/GameData/Texture/");
  CDataFile dataFile(1);
  CSoundManager sound;
  int actionState[255] = {};
  {
    CMsgBox box;
    box.Create(&dataFile, nullptr, actionState, &sound, "ＭＳ Ｐゴシック", 12, 1);
    box.InitDeviceObjects(device);
    GameLayout(box);
    box.RegisterTextureAlias("レイ・普", "Chara\\Rei.tga");
    box.StartScriptWords({"レイ・普：",
                          "今日からこのチームの隊長だ。町の補給路はオレたちが守る！まずはガレージで装備を"
                          "確かめて。ガルム砂漠に敵の斥候が出てるわ。よし、行こう。",
                          "."},
                         1);
    // Run ahead of the timed loop, so that the loop measures a standing page and not its typing.
    for (int i = 0; i < 400; ++i) box.UpdateFrame();
    for (auto _ : state) {
      box.UpdateFrame();
      device->Clear(0xFF000000u, 1.0f);
      device->BeginScene();
      box.Render();
      device->EndScene();
      device->Present();
    }
    box.DeleteDeviceObjects();
  }
}
BENCHMARK(BM_MsgBoxFullPageFrame);

}  // namespace
