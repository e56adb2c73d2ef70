#include "app/GameApp.h"

#include <cstring>

#include "app/Result.h"
#include "engine/TextFont.h"

namespace {

using SceneHook = int (CGameApp::*)();

// The scene's method of each of the seven hooks, by scene id.
struct SceneHooks {
  SceneHook init, restore, start, update, render, invalidate, destroy;
};

#define TP_SCENE_ROW(Scene)                                                              \
  SceneHooks {                                                                           \
    &CGameApp::Scene##InitDeviceObjects, &CGameApp::Scene##RestoreDeviceObjects,         \
        &CGameApp::Scene##StartScene, &CGameApp::Scene##UpdateFrame,                     \
        &CGameApp::Scene##RenderScene, &CGameApp::Scene##InvalidateDeviceObjects,        \
        &CGameApp::Scene##DeleteDeviceObjects                                            \
  }
const SceneHooks kScenes[] = {
    TP_SCENE_ROW(Title),  TP_SCENE_ROW(TownMap),       TP_SCENE_ROW(Battle),
    TP_SCENE_ROW(SaveMenu), TP_SCENE_ROW(Garage),      TP_SCENE_ROW(CustomizeShop),
    TP_SCENE_ROW(PartsShop), TP_SCENE_ROW(Prologue),   TP_SCENE_ROW(Ending),
};
#undef TP_SCENE_ROW

int CallScene(CGameApp* app, SceneHook SceneHooks::*slot) {
  if (app->sceneId < 0 || app->sceneId >= static_cast<int>(std::size(kScenes))) return E_FAIL;
  return (app->*(kScenes[app->sceneId].*slot))();
}

}  // namespace

CGameApp::CGameApp() {
  actionMapGuid = "{F0C7FF13-B817-4EF3-A5F7-F2023D5B2FE2}";
  title = "Tobrinax Pelk Ver0.80";
  windowed = 1;
  width = 800;
  height = 600;
  sceneId = SceneId::Title;
  SetMoney(0);
}

CGameApp::~CGameApp() = default;

int CGameApp::OneTimeInit() {
  return 0;
}

int CGameApp::InitDeviceObjects() {
  sceneStep = 0;
  std::memset(sceneScratch, 0, sizeof sceneScratch);
  std::memset(actionState, 0, sizeof actionState);
  for (int i = 0; i < kSceneTimerCount; ++i) {
    sceneTimers[i].Start();
    sceneFonts.push_back(new CTextFont("ＭＳ ゴシック", 16, TextStyle::Bold));
    sceneFonts.back()->OneTimeInit();
  }
  return CallScene(this, &SceneHooks::init);
}

int CGameApp::RestoreDeviceObjects() {
  for (CTextFont* font : sceneFonts) font->InitDeviceObjects(device);
  device->SetLight(0, light);
  device->EnableLight(0, true);
  return CallScene(this, &SceneHooks::restore);
}

int CGameApp::StartScene() {
  ApplyDefaultStateBlock();
  return CallScene(this, &SceneHooks::start);
}

int CGameApp::UpdateFrame() {
  return CallScene(this, &SceneHooks::update);
}

int CGameApp::RenderScene() { return CallScene(this, &SceneHooks::render); }

int CGameApp::InvalidateDeviceObjects() {
  for (CTextFont* font : sceneFonts) {
    if (font) font->InvalidateDeviceObjects();
  }
  return CallScene(this, &SceneHooks::invalidate);
}

int CGameApp::DeleteDeviceObjects() {
  for (CTextFont* font : sceneFonts) delete font;
  sceneFonts.clear();
  int hr = CallScene(this, &SceneHooks::destroy);
  return hr;
}

int CGameApp::OneTimeCleanup() {
  CD3D8Application::OneTimeCleanup();
  return 0;
}

int64_t CGameApp::HandleMessage(const plat::WindowEvent& event) {
  return CD3D8Application::HandleMessage(event);
}

void CGameApp::ChangeScene(int next, bool stopMusic) {
  (void)stopMusic;
  InvalidateDeviceObjects();
  DeleteDeviceObjects();
  sceneId = next;
  InitDeviceObjects();
  RestoreDeviceObjects();
  StartScene();
}
