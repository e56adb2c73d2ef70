// The town map, the hub between battles: the map model behind the window menu of the city and
// the opened places. The city window leads to the garage and the two shops, a place's window
// to its stages; a choice fades the map out and changes the scene.
#include "scenes/TownMapScene.h"

#include <cstdio>
#include <memory>
#include <string>

#include "app/GameApp.h"
#include "app/KeyGatePass.h"
#include "app/SceneFade.h"
#include "engine/Camera.h"
#include "engine/MidiPlayer.h"
#include "engine/Model.h"
#include "engine/WindowMenu.h"
#include "platform/Encoding.h"
#include "platform/Math.h"
#include "platform/Result.h"
#include "scenes/TownMapObjects.h"

namespace {

// Where the windows stand in depth, and their table layouts.
constexpr float kWindowDepth = 0.9f;
constexpr float kCityX = 370, kCityY = 400;
struct TableLayout {
  float marginX, marginY, width, rowPitch;
};
constexpr TableLayout kCityTable{13, 10, 150, 30};
constexpr TableLayout kPlaceTable{13, 8, 110, 33};

// The city window's rows, and the scene each leads to.
struct CityRow {
  int index;
  const char* name;
  int step;
};
constexpr CityRow kCityRows[] = {
    {1, "ガレージ", TownMapStep::ToGarage},
    {2, "daz", TownMapStep::ToCustomizeShop},
    {3, "ruzoza", TownMapStep::ToPartsShop},
};

// The model's and the window cursor's tick.
constexpr float kTickSeconds = 0.03f;

void AddRootTable(CWindowMenu& windows, const std::string& label, const TableLayout& layout) {
  windows.AddTable(label, kTownTable, "Nothing", "Nothing", layout.marginX, layout.marginY, layout.width,
                   layout.rowPitch);
}

// The scene each fade-out leads to.
int NextScene(int step) {
  switch (step) {
    case TownMapStep::ToBattle: return SceneId::Battle;
    case TownMapStep::ToGarage: return SceneId::Garage;
    case TownMapStep::ToCustomizeShop: return SceneId::CustomizeShop;
    default: return SceneId::PartsShop;
  }
}

}  // namespace

int64_t StageRowCount(const MapItemRecord& item, const StageProgress& progress) {
  const int64_t maxStages = item.maxStages;
  const int64_t reached = progress.reachedStage;
  if (maxStages < 1) return 0;
  return reached >= 1 && reached <= maxStages ? reached : maxStages;
}

std::string StageRowName(int64_t stage) { return "Stage" + std::to_string(stage); }

void BuildTownWindows(CWindowMenu& windows, const std::map<int, MapItemRecord>& items,
                      const std::map<std::string, StageProgress>& progress) {
  windows.AddWindow(kCityLabel, kCityX, kCityY, kWindowDepth, kCityWindowKey);
  AddRootTable(windows, kCityLabel, kCityTable);
  for (const CityRow& row : kCityRows) windows.AddRow(kCityLabel, kTownTable, row.index, row.name);

  for (const auto& [tabStop, item] : items) {
    const auto entry = progress.find(item.name);
    if (entry == progress.end() || entry->second.opened == 0) continue;
    windows.AddWindow(item.name, item.position.x, item.position.y, kWindowDepth, item.tabStop);
    AddRootTable(windows, item.name, kPlaceTable);
    const int64_t rows = StageRowCount(item, entry->second);
    for (int64_t i = 1; i <= rows; ++i)
      windows.AddRow(item.name, kTownTable, static_cast<int>(i), StageRowName(i));
  }
}

int CGameApp::TownMapInitDeviceObjects() {
  townMap = std::make_unique<TownMapObjects>(device);
  // Without the master the map still comes up, with the city window alone: the garage and
  // the shops stay reachable.
  if (LoadMapItemMaster(townMap->mapItems) == 0) {
    std::fprintf(stderr, "town map: cannot read %s; only the city window is shown\n",
                 plat::Cp932ToUtf8(mapItemMasterPath).c_str());
    return E_FAIL;
  }
  return 0;
}

int CGameApp::TownMapRestoreDeviceObjects() {
  townMap->stageModel->RestoreDeviceObjects("MenuMap1.x");
  townMap->townWindows->RestoreDeviceObjects(device);
  return 0;
}

int CGameApp::TownMapStartScene() {
  // The stored eye is replaced by the view the map is drawn with.
  townMap->sceneCamera->SetEye(0, 3, -10);
  townMap->sceneCamera->SetLookAt(0, 0, 0);
  townMap->sceneCamera->SetViewMatrix(plat::MatrixLookAtLH(plat::Vec3(0, 2, -5), plat::Vec3(0, 0, 0), plat::Vec3(0, 1, 0)));

  townMap->stageModel->SetPositionXYZ(0, 0, 0);
  townMap->stageModel->SetRotationXYZ(0, 0, 0);
  townMap->stageModel->StartScene();
  townMap->stageModel->SetAlpha(0);

  BuildTownWindows(*townMap->townWindows, townMap->mapItems, liveRecord.stageProgress);
  townMap->townWindows->SelectWindow(kCityWindowKey);
  townMap->townWindows->StartScene();

  if (midiPlayer) midiPlayer->Play("StageSelect.mid");
  return 0;
}

// The fade of the map model and the window menu, on the window cursor's alpha.
int CGameApp::TownMapFade(int target, FadeDirection direction, int step) {
  return StepFade(sceneTimers[SceneTimer::Fade], townMap->townWindows->GetAlpha(), target, direction, step,
                  [&](const FadeMove& move) {
                    townMap->ForEachDrawable([&](auto& object) { move(&object); });
                  });
}

int CGameApp::TownMapUpdateFrame() {
  switch (sceneStep) {
    case TownMapStep::FadeIn:
      if (TownMapFade(255, kFadeUp, kFadeStep) == 0) sceneStep = TownMapStep::Choice;
      break;

    case TownMapStep::Choice: {
      if (sceneTimers[SceneTimer::Tick].GetElapsed() >= kTickSeconds) {
        townMap->stageModel->UpdateFrame();
        townMap->townWindows->UpdateFrame();
        sceneTimers[SceneTimer::Tick].Reset();
      }
      CKeyGatePass keys(sceneTimers[SceneTimer::KeyGate], actionState);
      if (!keys.IsOpen()) break;

      if (keys.Take(ActionIndex::Decide)) {
        const std::string selection = townMap->townWindows->GetSelection();
        for (const auto& [tabStop, item] : townMap->mapItems) {
          for (int i = 1; i <= item.maxStages; ++i) {
            if (selection == item.name + "：" + StageRowName(i)) {
              stageFileName = item.name + std::to_string(i) + ".stg";
              townMap->townWindows->SetAlpha(255);
              sceneStep = TownMapStep::ToBattle;
            }
          }
        }
        bool cityRow = false;
        for (const CityRow& row : kCityRows) {
          if (selection == std::string(kCityLabel) + "：" + row.name) {
            townMap->townWindows->SetAlpha(255);
            sceneStep = row.step;
            cityRow = true;
          }
        }
        if (cityRow) return 0;
        townMap->townWindows->Decide();
      }
      // Cancel stays set: a held key goes back again at every pass.
      if (keys.Held(ActionIndex::Cancel)) townMap->townWindows->Cancel();
      if (keys.Take(ActionIndex::Forward)) townMap->townWindows->CursorUp();
      if (keys.Take(ActionIndex::Back)) townMap->townWindows->CursorDown();
      if (keys.Take(ActionIndex::KeyConfig) && input) input->ConfigureDevices();
      keys.Close();
      break;
    }

    case TownMapStep::ToBattle:
    case TownMapStep::ToGarage:
    case TownMapStep::ToCustomizeShop:
    case TownMapStep::ToPartsShop:
      // The scene change stops the music.
      if (TownMapFade(0, kFadeDown, kFadeStep) == 0) ChangeScene(NextScene(sceneStep));
      break;

    default:
      break;
  }
  return 0;
}

int CGameApp::TownMapRenderScene() {
  if (!townMap) return 0;
  townMap->sceneCamera->UpdateFrame();
  townMap->stageModel->Render();
  townMap->townWindows->Render();
  return 0;
}

int CGameApp::TownMapInvalidateDeviceObjects() {
  if (!townMap) return 0;
  townMap->sceneCamera->InvalidateDeviceObjects();
  townMap->ForEachDrawable([](auto& object) { object.InvalidateDeviceObjects(); });
  return 0;
}

int CGameApp::TownMapDeleteDeviceObjects() {
  townMap.reset();
  return 0;
}
