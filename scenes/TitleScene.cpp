// The title: the picture fades in, the prompt blinks until decide, then the table menu offers
// loading a save slot, a new game (through the prologue) and the key configuration.
#include <memory>
#include <string>

#include "app/GameApp.h"
#include "app/SceneFade.h"
#include "data/SaveTime.h"
#include "engine/MidiPlayer.h"
#include "engine/TableMenu.h"
#include "engine/TextFont.h"
#include "engine/TexturedObject.h"
#include "scenes/TitleObjects.h"

namespace {
// The prompt's blink and the menu cursor's tick.
constexpr float kBlinkTickSeconds = 0.03f;
}  // namespace

// The text of save-slot row `slot` for a valid record: "DataN:" and the save time's text,
// cut after its last digit (which drops the line feed).
std::string TitleSlotRowText(int slot, const GameRecord& record) {
  std::string time = FormatSaveTime(record.saveTime);
  const size_t last = time.find_last_of("0123456789");
  time.resize(last == std::string::npos ? 0 : last + 1);
  return "Data" + std::to_string(slot) + ":" + time;
}

int CGameApp::TitleInitDeviceObjects() {
  titleScreen = std::make_unique<TitleObjects>();
  return 0;
}

int CGameApp::TitleRestoreDeviceObjects() {
  titleScreen->titlePicture->LoadTexture("Title1.tga");
  titleScreen->titlePrompt->InitDeviceObjects(device);
  CTableMenu::CreateSharedParts(device);
  titleScreen->sceneMenus[0]->CreateCursor();
  return 0;
}

int CGameApp::TitleStartScene() {
  CTableMenu* menu = titleScreen->sceneMenus[0].get();
  titleScreen->titlePicture->Place(90, 100, 0.9f, 630, 100, 0, 0, 0);
  titleScreen->titlePrompt->SetPosition(320, 480);
  titleScreen->titlePrompt->SetColor(255, 255, 255, 0);
  menu->Place(20, 440, 0.9f, 255);

  menu->AddTable("Table1", "Nothing", "Nothing", 15, 6, 175, 30);
  menu->AddRow("Table1", 1, "ロード");
  menu->AddRow("Table1", 2, "最初から始める");
  menu->AddRow("Table1", 3, "キーコンフィグ");
  menu->AddTable("Table2", "ロード", "Table1", 32, 8, 400, 29);
  int validSlots = 0;
  for (int slot = 1; slot <= 3; ++slot) {
    const GameRecord& record = slotRecords[slot];
    if (record.valid) {
      menu->AddRow("Table2", slot, TitleSlotRowText(slot, record));
      ++validSlots;
    } else {
      const std::string name = "Data" + std::to_string(slot) + ":None";
      menu->AddRow("Table2", slot, name);
      menu->DisableRow("Table2", name);
    }
  }
  if (validSlots == 0) menu->DisableRow("Table1", "ロード");

  // Open on the first table with "ロード" current, even when it is disabled.
  menu->Decide();
  menu->SetAlpha(0);
  CTableMenu::SetSharedAlpha(0);
  if (midiPlayer) midiPlayer->Play("Title.mid");
  return 0;
}

// The fade of the picture, the prompt, the menu cursor and the menus' shared frame and text,
// on the picture's alpha.
int CGameApp::TitleFade(int target, FadeDirection direction, int step) {
  return StepFade(sceneTimers[SceneTimer::Fade], titleScreen->titlePicture->GetAlpha(), target, direction, step,
                  [&](const FadeMove& move) {
                    titleScreen->ForEachDrawable([&](auto& object) { move(&object); });
                    move.Apply(CTableMenu::SetSharedAlpha, CTableMenu::AddSharedAlpha);
                  });
}

int CGameApp::TitleUpdateFrame() {
  CTableMenu* menu = titleScreen->sceneMenus[0].get();
  switch (sceneStep) {
    case TitleStep::FadeIn:
      if (TitleFade(255, kFadeUp, kFadeStep) == 0) sceneStep = TitleStep::Prompt;
      break;

    case TitleStep::Prompt:
      if (sceneTimers[SceneTimer::Tick].GetElapsed() >= kBlinkTickSeconds) {
        if (sceneScratch[SceneScratch::TitleBlinkRising] == 0) titleScreen->titlePrompt->SubAlpha(10);
        else titleScreen->titlePrompt->AddAlpha(10);
        if (titleScreen->titlePrompt->GetAlpha() == 255) sceneScratch[SceneScratch::TitleBlinkRising] = 0;
        if (titleScreen->titlePrompt->GetAlpha() == 5) sceneScratch[SceneScratch::TitleBlinkRising] = 1;
        sceneTimers[SceneTimer::Tick].Reset();
      }
      // Decide stays set: a held key goes on acting in the menu.
      if (actionState[ActionIndex::Decide]) {
        titleScreen->titlePrompt->SetAlpha(0);
        titleScreen->titlePicture->SetAlpha(255);
        menu->SetAlpha(255);
        CTableMenu::SetSharedAlpha(255);
        sceneTimers[SceneTimer::KeyGate].Reset();
        sceneStep = TitleStep::Menu;
      }
      break;

    case TitleStep::Menu:
      if (sceneTimers[SceneTimer::Tick].GetElapsed() >= kBlinkTickSeconds) {
        menu->UpdateFrame();
        sceneTimers[SceneTimer::Tick].Reset();
      }
      if (sceneTimers[SceneTimer::KeyGate].GetElapsed() < kKeyGateSeconds) break;
      if (actionState[ActionIndex::Decide]) {
        if (menu->GetSelection() == "Table1：最初から始める") {
          liveRecord = slotRecords[0];
          SetMoney(liveRecord.money);
          menu->SetAlpha(255);
          sceneStep = TitleStep::ToPrologue;
        }
        if (menu->GetSelection() == "Table1：キーコンフィグ") {
          // The one entry cleared here: the screen opens once per press.
          actionState[ActionIndex::Decide] = 0;
          if (input) input->ConfigureDevices();
        }
        if (menu->IsCurrentRowEnabled() && menu->GetMenuDepth() == 2) {
          const int slot = menu->GetRowIndex();
          if (slot >= 0 && slot < 4) {
            liveRecord = slotRecords[slot];
            SetMoney(liveRecord.money);
          }
          menu->SetAlpha(255);
          CTableMenu::SetSharedAlpha(255);
          sceneStep = TitleStep::ToTownMap;
          return 0;
        }
        menu->Decide();
      }
      if (actionState[ActionIndex::Cancel]) menu->Back();
      if (actionState[ActionIndex::Forward]) menu->CursorUp();
      if (actionState[ActionIndex::Back]) menu->CursorDown();
      sceneTimers[SceneTimer::KeyGate].Reset();
      break;

    case TitleStep::ToTownMap:
      if (TitleFade(0, kFadeDown, kFadeStep) == 0) ChangeScene(SceneId::TownMap);
      break;

    case TitleStep::ToPrologue:
      if (TitleFade(0, kFadeDown, kFadeStep) == 0) ChangeScene(SceneId::Prologue);
      break;

    default:
      break;
  }
  return 0;
}

int CGameApp::TitleRenderScene() {
  if (!titleScreen) return 0;
  titleScreen->titlePicture->Render();
  if (sceneStep == TitleStep::Prompt) {
    titleScreen->titlePrompt->SetText("Push Spase Key!!");
    titleScreen->titlePrompt->Draw(nullptr);
  }
  if (sceneStep >= TitleStep::Menu && sceneStep <= TitleStep::ToPrologue) titleScreen->sceneMenus[0]->Render();
  return 0;
}

int CGameApp::TitleInvalidateDeviceObjects() {
  if (titleScreen) titleScreen->ForEachDrawable([](auto& object) { object.InvalidateDeviceObjects(); });
  CTableMenu::ReleaseSharedParts();
  return 0;
}

int CGameApp::TitleDeleteDeviceObjects() {
  titleScreen.reset();
  return 0;
}
