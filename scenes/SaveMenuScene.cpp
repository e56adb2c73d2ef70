// The save menu after a cleared stage: "セーブしない", or "セーブする" and one of the three save
// slots; then the next stage's battle, or the town map when the stage names none. A black
// screen with one table menu; no music plays and none is stopped.
#include <cstdio>
#include <memory>
#include <string>

#include "app/GameApp.h"
#include "app/SceneFade.h"
#include "data/SaveTime.h"
#include "engine/TableMenu.h"
#include "engine/TextFont.h"
#include "platform/Encoding.h"
#include "scenes/SaveMenuObjects.h"

namespace {

const std::string kRootTable = "Table1";
const std::string kSlotTable = "Table2";
const std::string kNoSaveChoice = kRootTable + "：" + "セーブしない";
const char kSaveFailedText[] = "セーブできませんでした。";

}  // namespace

std::string CGameApp::SaveMenuSlotRow(int slot, const GameRecord& record) {
  return "Data" + std::to_string(slot) + ":" + (record.valid ? FormatSaveTime(record.saveTime) : "None");
}

int CGameApp::SaveMenuInitDeviceObjects() {
  saveMenu = std::make_unique<SaveMenuObjects>();
  return 0;
}

int CGameApp::SaveMenuRestoreDeviceObjects() {
  CTableMenu::CreateSharedParts(device);
  saveMenu->sceneMenus[0]->CreateCursor();
  return 0;
}

int CGameApp::SaveMenuStartScene() {
  CTableMenu* menu = saveMenu->sceneMenus[0].get();
  menu->Place(100, 50, 0.9f, 255);
  menu->AddTable(kRootTable, "Nothing", "Nothing", 10, 10, 140, 33);
  menu->AddRow(kRootTable, 1, "セーブしない");
  menu->AddRow(kRootTable, 2, "セーブする");
  menu->AddTable(kSlotTable, "セーブする", kRootTable, 32, 8, 400, 29);
  // The rows show the slots as they are at this visit.
  for (int slot = 1; slot <= 3; ++slot) menu->AddRow(kSlotTable, slot, SaveMenuSlotRow(slot, slotRecords[slot]));
  menu->Decide();  // open on "セーブしない"
  menu->SetAlpha(0);
  CTableMenu::SetSharedAlpha(0);

  // The line that tells of a failed save, drawn only after one.
  CTextFont& message = *sceneFonts[0];
  message.SetPosition(100, 200);
  message.SetColor(255, 255, 255, 255);
  message.SetText(kSaveFailedText);
  return 0;
}

int CGameApp::SaveMenuFade(int target, FadeDirection direction, int step) {
  return StepFade(sceneTimers[SceneTimer::SaveMenuPace], saveMenu->sceneMenus[0]->GetAlpha(), target, direction, step,
                  [&](const FadeMove& move) {
                    move(saveMenu->sceneMenus[0]);
                    move.Apply(CTableMenu::SetSharedAlpha, CTableMenu::AddSharedAlpha);
                  });
}

int CGameApp::SaveMenuUpdateFrame() {
  CTableMenu* menu = saveMenu->sceneMenus[0].get();
  CTimer& gate = sceneTimers[SceneTimer::KeyGate];
  switch (sceneStep) {
    case SaveMenuStep::FadeIn:
      if (SaveMenuFade(255, kFadeUp, kFadeStep) == 0) {
        sceneStep = SaveMenuStep::Choice;
        gate.Start();
      }
      break;

    case SaveMenuStep::Choice: {
      CTimer& pace = sceneTimers[SceneTimer::SaveMenuPace];
      if (pace.GetElapsed() >= kSaveMenuBlinkSeconds) {
        menu->UpdateFrame();
        pace.Reset();
      }
      if (gate.GetElapsed() < kSaveMenuGateSeconds) break;
      // No entry is cleared: a held key acts again at every pass. A slot row alone waits for
      // decide to have been up since its table opened, so the press that opens the table
      // does not save as well.
      const bool decide = actionState[ActionIndex::Decide] != 0;
      int& released = sceneScratch[SaveMenuScratch::DecideReleased];
      if (!decide) released = 1;
      if (decide) {
        const bool freshPress = released != 0;
        if (freshPress) sceneScratch[SaveMenuScratch::SaveFailed] = 0;
        const std::string selection = menu->GetSelection();
        if (selection == kNoSaveChoice) {
          sceneScratch[SaveMenuScratch::SaveFailed] = 0;
          menu->SetAlpha(255);
          CTableMenu::SetSharedAlpha(255);
          sceneStep = SaveMenuStep::FadeOut;
        }
        for (int slot = 1; slot <= 3 && freshPress; ++slot) {
          if (selection != kSlotTable + "：" + SaveMenuSlotRow(slot, slotRecords[slot])) continue;
          if (!WriteSaveFile(savePaths[slot])) {
            // The slot's file and record stay as they were; the player may choose again.
            const std::string file = plat::GamePathToFs(dataFile->StoredName(savePaths[slot]));
            std::fprintf(stderr, "Save menu: could not save the game into %s\n", file.c_str());
            sceneScratch[SaveMenuScratch::SaveFailed] = 1;
            released = 0;
            gate.Reset();
            return 0;
          }
          slotRecords[slot] = liveRecord;
          menu->SetAlpha(255);
          CTableMenu::SetSharedAlpha(255);
          sceneStep = SaveMenuStep::FadeOut;
          break;
        }
        if (menu->Decide() != 0) released = 0;  // the slot table opened
      }
      if (actionState[ActionIndex::Cancel]) menu->Back();
      if (actionState[ActionIndex::Forward]) menu->CursorUp();
      if (actionState[ActionIndex::Back]) menu->CursorDown();
      gate.Reset();
      break;
    }

    case SaveMenuStep::FadeOut:
      if (SaveMenuFade(0, kFadeDown, kFadeStep) != 0) break;
      if (stageInfo.nextStageFile != "Nothing") {
        stageFileName = stageInfo.nextStageFile;
        ChangeScene(SceneId::Battle, false);
      } else {
        ChangeScene(SceneId::TownMap, false);
      }
      break;

    default:
      break;
  }
  return 0;
}

int CGameApp::SaveMenuRenderScene() {
  if (!saveMenu) return 0;
  saveMenu->sceneMenus[0]->Render();
  if (sceneScratch[SaveMenuScratch::SaveFailed] && !sceneFonts.empty()) sceneFonts[0]->Draw(nullptr);
  return 0;
}

int CGameApp::SaveMenuInvalidateDeviceObjects() {
  if (saveMenu) saveMenu->sceneMenus[0]->InvalidateDeviceObjects();
  CTableMenu::ReleaseSharedParts();
  return 0;
}

int CGameApp::SaveMenuDeleteDeviceObjects() {
  saveMenu.reset();
  return 0;
}
