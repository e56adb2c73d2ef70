// The one file that knows every scene: the scene table, the game object's making and its
// destruction (which frees every scene's objects), and the battle-wide resources. Everything
// else in app/ knows the scenes only by their hooks and their object sets declared forward.
#include "app/SceneTable.h"

#include <cstddef>
#include <iterator>

#include "app/GameApp.h"
#include "battle/BattleObjects.h"
#include "battle/Tank.h"
#include "engine/ExplosionEffect.h"
#include "engine/KeyConfigDrawer.h"
#include "engine/MidiPlayer.h"
#include "engine/Model.h"
#include "engine/NumberDisplay.h"
#include "engine/SoundManager.h"
#include "engine/TextFont.h"
#include "engine/TextureCache.h"
#include "engine/TexturedObject.h"
#include "platform/Result.h"
#include "scenes/GarageObjects.h"
#include "scenes/PartBench.h"
#include "scenes/SaveMenuObjects.h"
#include "scenes/StoryObjects.h"
#include "scenes/TitleObjects.h"
#include "scenes/TownMapObjects.h"
#include "script/MsgBox.h"

namespace {

using SceneMethod = int (CGameApp::*)();

// The scene's method of each of the seven hooks, in SceneHook order, by scene id.
struct SceneRow {
  int id;
  SceneMethod hooks[7];
};

#define TP_SCENE_ROW(Scene)                                                                         \
  SceneRow {                                                                                        \
    SceneId::Scene, {                                                                               \
      &CGameApp::Scene##InitDeviceObjects, &CGameApp::Scene##RestoreDeviceObjects,                  \
          &CGameApp::Scene##StartScene, &CGameApp::Scene##UpdateFrame, &CGameApp::Scene##RenderScene, \
          &CGameApp::Scene##InvalidateDeviceObjects, &CGameApp::Scene##DeleteDeviceObjects          \
    }                                                                                               \
  }
constexpr SceneRow kScenes[] = {
    TP_SCENE_ROW(Title),     TP_SCENE_ROW(TownMap),  TP_SCENE_ROW(Battle),
    TP_SCENE_ROW(SaveMenu),  TP_SCENE_ROW(Garage),   TP_SCENE_ROW(CustomizeShop),
    TP_SCENE_ROW(PartsShop), TP_SCENE_ROW(Prologue), TP_SCENE_ROW(Ending),
};
#undef TP_SCENE_ROW

constexpr bool OneRowPerScene() {
  if (std::size(kScenes) != static_cast<size_t>(kSceneCount)) return false;
  for (size_t i = 0; i < std::size(kScenes); ++i)
    if (kScenes[i].id != static_cast<int>(i)) return false;
  return true;
}
static_assert(OneRowPerScene(), "the scene table holds one row per SceneId, in id order");

}  // namespace

int CallScene(CGameApp& app, SceneHook hook) {
  if (app.sceneId < 0 || app.sceneId >= kSceneCount) return E_FAIL;
  return (app.*(kScenes[app.sceneId].hooks[static_cast<int>(hook)]))();
}

void RegisterBattleSounds(CSoundManager* sounds) { CTank::RegisterSounds(sounds); }
void LoadBattleResources(plat::GfxDevice* device) { CTank::LoadLockOnResources(device); }
void ReleaseBattleResources() { CTank::ReleaseLockOnResources(); }

CGameApp::CGameApp() {
  actionMapGuid = "{F0C7FF13-B817-4EF3-A5F7-F2023D5B2FE2}";
  title = "Tobrinax Pelk Ver0.80";
  windowed = 1;
  width = 800;
  height = 600;
  sceneId = SceneId::Title;
  SetMoney(0);
}

CGameApp::~CGameApp() {
  // After a start-up that failed part-way the shut-down chain never ran: the scene's objects
  // go with their fields; the caches and the services are let go of here, while the device
  // is still there.
  if (dataFile) {
    if (keyConfigDrawer) keyConfigDrawer->ReleaseFonts();
    if (g_msgBox) g_msgBox->DeleteDeviceObjects();
    ReleaseBattleResources();
    ReleaseExplosionMeshes();
    ReleaseMeshCache();
    ReleaseTextureCache();
    CGameApp::OneTimeCleanup();
  }
}
