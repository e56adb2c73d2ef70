// The garage: the allied tanks, three main buttons and a narration page with the sortie
// pilot's face. "装備変更" picks a tank, a part kind and one of the owned parts of that kind,
// which is equipped (a free part) or exchanged with the pilot who has it; "出撃者変更" picks
// the pilot of the next battle; "外に出る" fades out to the town map. Every change is made in
// the live record, which only the save menu writes.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/SceneFade.h"
#include "data/StageFile.h"
#include "engine/Camera.h"
#include "engine/MidiPlayer.h"
#include "engine/Model.h"
#include "engine/TexturedObject.h"
#include "platform/Encoding.h"
#include "platform/Math.h"
#include "platform/Result.h"
#include "script/MsgBox.h"

namespace {

// The pause with a change's message before the next choice.
constexpr float kChangeMessageSeconds = 2.0f;
// Stars of a part value: none below 1, and a corrupt master cannot make a page of thousands.
constexpr int kMostStars = 99;

const char kNarrator[] = "ナレーション：";
const char kEndOfPage[] = ".";
const char kNobody[] = "Nothing";
const char kKindPromptScript[] = "Garage\\DonoPartswoChange1.Dat";

std::string FaceAlias(const std::string& pilot) { return pilot + "・普"; }

// A part as the pages name it: its name and level, or "Nothing" for a missing part.
std::string PartLabel(const PartRecord* part) {
  return part ? part->name + " " + std::to_string(part->level) : std::string(kNobody);
}

// The part kind a kind button's caption names; false for any other caption.
bool KindOfCaption(const std::string& caption, PartKind* kind) {
  for (PartKind k : {PartKind::Weapon, PartKind::Body, PartKind::Caterpillar})
    if (caption == PartKindWord(k)) {
      *kind = k;
      return true;
    }
  return false;
}

// The value of a per-level table at the part's level (0 outside the table).
int LevelValue(const std::vector<int>& table, int level) {
  return level >= 0 && static_cast<size_t>(level) < table.size() ? table[static_cast<size_t>(level)] : 0;
}

// "label" + one star per point + a line feed.
void AppendStarLine(std::string& text, const char* label, int value) {
  text += label;
  const int stars = std::clamp(value, 0, kMostStars);
  for (int i = 0; i < stars; ++i) text += "☆";
  text += "\n";
}

std::string StarLines(const PartRecord& part) {
  std::string text;
  if (part.kind == PartKindWord(PartKind::Weapon)) {
    AppendStarLine(text, "攻撃力：", LevelValue(part.attack, part.level));
    AppendStarLine(text, "連射性：", LevelValue(part.rateOfFire, part.level));
    AppendStarLine(text, "ホーミング性：", LevelValue(part.homing, part.level));
  } else if (part.kind == PartKindWord(PartKind::Body)) {
    AppendStarLine(text, "耐久値：", LevelValue(part.durability, part.level));
  } else if (part.kind == PartKindWord(PartKind::Caterpillar)) {
    AppendStarLine(text, "機動力：", LevelValue(part.mobility, part.level));
  }
  return text;
}

// A narration page: the narrator, one text, the end of the page.
void ShowNarration(const std::string& text) {
  if (g_msgBox) g_msgBox->StartScriptWords({kNarrator, text, kEndOfPage}, 0);
}

void ShowFace(const std::string& pilot) {
  if (g_msgBox) g_msgBox->SetCharaPicture(FaceAlias(pilot));
}

// What one pass of a choice step's key gate takes: each flag the step reads is cleared when
// set, so a held key acts once. Nothing while the gate is closed.
struct KeyPass {
  bool previous = false, next = false, cancel = false, decide = false;
  // A pass that ends with cancel or decide leaves the gate as it is; any other restarts it.
  bool Ends() const { return cancel || decide; }
};

bool TakeKey(int* actionState, int key) {
  if (!actionState[key]) return false;
  actionState[key] = 0;
  return true;
}

std::optional<KeyPass> OpenKeyPass(CTimer& gate, int* actionState, int previousKey, int nextKey, bool readsCancel) {
  if (gate.GetElapsed() < kKeyGateSeconds) return std::nullopt;
  KeyPass keys;
  keys.previous = TakeKey(actionState, previousKey);
  keys.next = TakeKey(actionState, nextKey);
  keys.cancel = readsCancel && TakeKey(actionState, ActionIndex::Cancel);
  keys.decide = TakeKey(actionState, ActionIndex::Decide);
  return keys;
}

}  // namespace

// ---- Hooks -----------------------------------------------------------------------------------

int CGameApp::GarageInitDeviceObjects() {
  selectedTankView.reset();
  shownSortieView.reset();
  selectedLeftButton.reset();
  selectedRightButton.reset();
  selectedPartView.reset();
  sceneCamera = std::make_unique<CCamera>();
  sceneCamera->InitDeviceObjects(device);
  buttonSprite = std::make_unique<CScreenQuad>();
  buttonSprite->Init();
  tankModel = std::make_unique<CModel>();
  tankModel->InitDeviceObjects();
  partModel = std::make_unique<CModel>();
  partModel->InitDeviceObjects();
  return 0;
}

int CGameApp::GarageRestoreDeviceObjects() {
  // Parts raised in the customize shop show in their tanks from here on.
  ResolvePartCombinations(liveRecord.unitsByPilot);
  buttonSprite->LoadTexture("Nothing");
  tankModel->RestoreDeviceObjects("Nothing");
  partModel->RestoreDeviceObjects("Nothing");
  return 0;
}

int CGameApp::GarageStartScene() {
  sceneCamera->SetViewMatrix(plat::MatrixLookAtLH(plat::Vec3(0, 0, -5), plat::Vec3(0, 0, 0), plat::Vec3(0, 1, 0)));
  AddGarageButtons(leftButtons, rightButtons);
  BuildTankViews(tankViews, liveRecord.unitsById, *tankModel);
  UnitPtr firstUnit;
  for (const auto& [pilot, unit] : liveRecord.unitsByPilot)
    if (unit && !firstUnit) firstUnit = unit;
  if (!firstUnit) {
    // Nothing to show or change; leaving still works.
    plat::PrintCp932(stderr, "garage: the live record has no allied unit\n");
    sortieView.clear();
    shownSortieView.reset();
  } else {
    if (SelectSortieUnit() < 0) {
      // Saves keep one flagged unit; a record without any goes out with the first pilot.
      firstUnit->sortieFlag = 1;
      liveRecord.sortieUnit = firstUnit;
      plat::PrintCp932(stderr, "garage: no allied unit had the sortie flag; " + firstUnit->pilotName + " goes out\n");
    }
    BuildSortieView(sortieView, shownSortieView, liveRecord.sortieUnit.get(), *tankModel);
  }
  buttonSprite->Place(0, 0, 1.0f, 0, 0, 0, 255, 0);
  tankModel->StartScene();
  partModel->StartScene();
  buttonSprite->SetAlpha(0);
  tankModel->SetAlpha(0);
  partModel->SetAlpha(0);
  // The cursor and the box fade in with the rest, the box empty until the main page: not
  // the last scene's page.
  if (mouseCursor) mouseCursor->SetAlpha(0);
  if (g_msgBox) {
    g_msgBox->SetAlphaAll(0);
    g_msgBox->ClearPage();
  }
  if (midiPlayer) midiPlayer->Play("Garage.mid");
  return 0;
}

int CGameApp::GarageFade(int target, int up, int step) {
  return StepFade(sceneTimers[SceneTimer::Fade], tankModel->GetAlpha(), target, up, step,
                  [&](const FadeMove& move) {
                    move(buttonSprite);
                    move(tankModel);
                    move(partModel);
                    move(g_msgBox);
                    move(mouseCursor);
                  });
}

int CGameApp::GarageUpdateFrame() {
  sceneCamera->UpdateFrame();
  if (g_msgBox) g_msgBox->UpdateFrame();
  if (mouseCursor) mouseCursor->Animate();

  switch (sceneStep) {
    case GarageStep::FadeIn:
      if (GarageFade(255, 1, 5) == 0) sceneStep = GarageStep::MainPage;
      break;

    case GarageStep::MainPage:
      GarageShowMainPage();
      SelectFirst(leftButtons, selectedLeftButton);
      sceneStep = GarageStep::MainButtons;
      break;

    case GarageStep::MainButtons: {
      if (mouseCursor) PlaceCursorOnButton(*mouseCursor, leftButtons, selectedLeftButton);
      CTimer& gate = sceneTimers[SceneTimer::KeyGate];
      const auto keys = OpenKeyPass(gate, actionState, ActionIndex::Forward, ActionIndex::Back, false);
      if (!keys) break;
      if (keys->previous) SelectPrevious(leftButtons, selectedLeftButton);
      if (keys->next) SelectNext(leftButtons, selectedLeftButton);
      if (keys->decide) {
        // Without an allied unit there is nothing to change; leaving still works.
        const bool haveTanks = !tankViews.empty();
        if (const ButtonRecord* button = Selected(leftButtons, selectedLeftButton)) {
          if (button->caption == "装備変更" && haveTanks) sceneStep = GarageStep::EquipTankPage;
          else if (button->caption == "出撃者変更" && haveTanks) sceneStep = GarageStep::SortieQuestion;
          else if (button->caption == "外に出る") sceneStep = GarageStep::FadeOut;
        }
      }
      if (!keys->Ends()) gate.Reset();
      break;
    }

    default:
      break;
  }

  GarageUpdateEquipChange();
  GarageUpdateSortieChange();

  switch (sceneStep) {
    case GarageStep::FadeOut:
      if (GarageFade(0, 0, 5) == 0) sceneStep = GarageStep::Leave;
      break;
    case GarageStep::Leave:
      if (midiPlayer) midiPlayer->Stop();
      ChangeScene(SceneId::TownMap);
      break;
    default:
      break;
  }
  return 0;
}

int CGameApp::GarageRenderScene() {
  switch (sceneStep) {
    case GarageStep::FadeIn:
    case GarageStep::MainPage:
    case GarageStep::MainButtons:
    case GarageStep::FadeOut:
    case GarageStep::Leave:
      if (buttonSprite) DrawButtons(*buttonSprite, leftButtons);
      if (tankModel) DrawTankView(*tankModel, sortieView, shownSortieView);
      break;
    default:
      break;
  }
  GarageRenderEquipChange();
  GarageRenderSortieChange();
  if (g_msgBox) g_msgBox->Render();
  if (mouseCursor) mouseCursor->Render();
  return 0;
}

int CGameApp::GarageInvalidateDeviceObjects() {
  if (sceneCamera) sceneCamera->InvalidateDeviceObjects();
  if (buttonSprite) buttonSprite->InvalidateDeviceObjects();
  if (tankModel) tankModel->InvalidateDeviceObjects();
  if (partModel) partModel->InvalidateDeviceObjects();
  return 0;
}

int CGameApp::GarageDeleteDeviceObjects() {
  // The selections point into the maps: they go first.
  selectedTankView.reset();
  shownSortieView.reset();
  selectedLeftButton.reset();
  selectedRightButton.reset();
  selectedPartView.reset();
  tankViews.clear();
  leftButtons.clear();
  rightButtons.clear();
  partViews.clear();
  sortieView.clear();
  sceneCamera.reset();
  buttonSprite.reset();
  tankModel.reset();
  partModel.reset();
  return 0;
}

// ---- Pages -----------------------------------------------------------------------------------

void CGameApp::GarageShowMainPage() {
  const ViewEntry* shown = Selected(sortieView, shownSortieView);
  const std::string pilot = shown && shown->Unit() ? shown->Unit()->pilotName : std::string();
  ShowNarration("何をしますか？\n\n現在の出撃者は、" + pilot + "です。");
  ShowFace(pilot);
}

void CGameApp::GarageShowTankEquipment() {
  const ViewEntry* view = Selected(tankViews, selectedTankView);
  const UnitRecord* unit = view ? view->Unit() : nullptr;
  if (!unit) return;
  ShowNarration("誰のタンクの装備を変更しますか？\n\n武器　　　：" + PartLabel(unit->weapon.get()) +
                "\nボディ　　：" + PartLabel(unit->body.get()) + "\nキャタピラ：" + PartLabel(unit->caterpillar.get()));
  ShowFace(unit->pilotName);
}

void CGameApp::GarageAskSortie() {
  const ViewEntry* view = Selected(tankViews, selectedTankView);
  const UnitRecord* unit = view ? view->Unit() : nullptr;
  if (!unit) return;
  ShowNarration(unit->pilotName + "を、出撃させますか？");
  ShowFace(unit->pilotName);
}

void CGameApp::GarageShowPartStats() {
  const ViewEntry* partView = Selected(partViews, selectedPartView);
  if (const PartRecord* part = partView ? partView->Part() : nullptr) {
    std::string text = "現在のカスタマイズポイント： " + std::to_string(part->level) + "\n" + StarLines(*part);
    if (part->owner != kNobody) text += part->owner + "が装備中\n";
    ShowNarration(text);
  }
  const ViewEntry* tankView = Selected(tankViews, selectedTankView);
  if (const UnitRecord* unit = tankView ? tankView->Unit() : nullptr) ShowFace(unit->pilotName);
}

// ---- The equipment change --------------------------------------------------------------------

void CGameApp::GarageUpdateEquipChange() {
  CTimer& gate = sceneTimers[SceneTimer::KeyGate];
  const plat::Viewport& view = *GetViewport();
  switch (sceneStep) {
    case GarageStep::EquipTankPage:
      if (!HasSelection(tankViews, selectedTankView)) SelectFirst(tankViews, selectedTankView);
      GarageShowTankEquipment();
      sceneStep = GarageStep::EquipChooseTank;
      break;

    case GarageStep::EquipChooseTank: {
      if (mouseCursor) PlaceCursorOnView(*mouseCursor, tankViews, selectedTankView, view, *sceneCamera);
      const auto keys = OpenKeyPass(gate, actionState, ActionIndex::Forward, ActionIndex::Back, true);
      if (!keys) break;
      if (keys->previous) {
        SelectPrevious(tankViews, selectedTankView);
        GarageShowTankEquipment();
      }
      if (keys->next) {
        SelectNext(tankViews, selectedTankView);
        GarageShowTankEquipment();
      }
      if (keys->cancel) {
        GarageShowMainPage();
        sceneStep = GarageStep::FadeIn;
      }
      if (keys->decide) sceneStep = GarageStep::EquipKindPrompt;
      if (!keys->Ends()) gate.Reset();
      break;
    }

    case GarageStep::EquipKindPrompt:
      if (!HasSelection(rightButtons, selectedRightButton)) SelectFirst(rightButtons, selectedRightButton);
      if (mouseCursor) PlaceCursorOnButton(*mouseCursor, rightButtons, selectedRightButton);
      if (g_msgBox) g_msgBox->StartScriptFile(kKindPromptScript);
      sceneStep = GarageStep::EquipChooseKind;
      break;

    case GarageStep::EquipChooseKind: {
      if (mouseCursor) PlaceCursorOnButton(*mouseCursor, rightButtons, selectedRightButton);
      const auto keys = OpenKeyPass(gate, actionState, ActionIndex::Forward, ActionIndex::Back, true);
      if (!keys) break;
      if (keys->previous) SelectPrevious(rightButtons, selectedRightButton);
      if (keys->next) SelectNext(rightButtons, selectedRightButton);
      if (keys->cancel) sceneStep = GarageStep::EquipTankPage;
      PartKind kind;
      const ButtonRecord* button = Selected(rightButtons, selectedRightButton);
      if (keys->decide && button && KindOfCaption(button->caption, &kind)) {
        partViews.clear();
        CopyPartEntries(partViews, liveRecord.partsByPrice[KindIndex(kind)], 1);
        LayOutPartGrid(partViews, kThreeColumnGrid, *partModel);
        SelectFirst(partViews, selectedPartView);
        sceneStep = GarageStep::EquipPartPage;
      }
      if (!keys->Ends()) gate.Reset();
      break;
    }

    case GarageStep::EquipPartPage:
      if (!HasSelection(partViews, selectedPartView)) SelectFirst(partViews, selectedPartView);
      GarageShowPartStats();
      sceneStep = GarageStep::EquipChoosePart;
      break;

    case GarageStep::EquipChoosePart: {
      if (mouseCursor) PlaceCursorOnView(*mouseCursor, partViews, selectedPartView, view, *sceneCamera);
      // ← and → move in the grid.
      const auto keys = OpenKeyPass(gate, actionState, ActionIndex::TurnLeft, ActionIndex::TurnRight, true);
      if (!keys) break;
      if (keys->previous) {
        SelectPrevious(partViews, selectedPartView);
        GarageShowPartStats();
      }
      if (keys->next) {
        SelectNext(partViews, selectedPartView);
        GarageShowPartStats();
      }
      if (keys->cancel) sceneStep = GarageStep::EquipKindPrompt;
      if (keys->decide) GarageDecideEquipment();
      // A change ends the pass; a part that stays where it is lets the gate start again.
      if (!keys->cancel && sceneStep != GarageStep::EquipWait) gate.Reset();
      break;
    }

    case GarageStep::EquipWait:
      if (sceneTimers[SceneTimer::Wait].WaitSeconds(kChangeMessageSeconds) == 0) sceneStep = GarageStep::EquipKindPrompt;
      break;

    default:
      break;
  }
}

void CGameApp::GarageDecideEquipment() {
  ViewEntry* tankView = Selected(tankViews, selectedTankView);
  ViewEntry* partView = Selected(partViews, selectedPartView);
  const ButtonRecord* kindButton = Selected(rightButtons, selectedRightButton);
  UnitRecord* tank = tankView ? tankView->Unit() : nullptr;
  PartRecord* chosen = partView ? partView->Part() : nullptr;
  PartKind kind;
  if (!tank || !chosen || !kindButton || !KindOfCaption(kindButton->caption, &kind)) return;
  PartPtr& slot = tank->Equipped(kind);
  if (slot.get() == chosen) return;  // the tank's own part: nothing changes

  // The chosen part is another pilot's only when that pilot is there and has it on; an owner
  // word naming nobody in the record, or a unit that has some other part, leaves it free.
  UnitRecord* other = nullptr;
  if (chosen->owner != kNobody) {
    const auto found = liveRecord.unitsByPilot.find(chosen->owner);
    if (found != liveRecord.unitsByPilot.end() && found->second && found->second.get() != tank &&
        found->second->Equipped(kind).get() == chosen)
      other = found->second.get();
  }
  const PartPtr old = slot;
  std::string message;
  if (other) {
    // The other pilot must get a part back: without one to give, nothing changes.
    if (!old) return;
    PartPtr& otherSlot = other->Equipped(kind);
    slot = otherSlot;
    chosen->owner = tank->pilotName;
    otherSlot = old;
    old->owner = other->pilotName;
    message = tank->pilotName + "の" + PartLabel(old.get()) + "を、" + other->pilotName + "の" + PartLabel(chosen) +
              "と、交換しました。";
  } else {
    // The slot shares the record that the live record's by-price map holds.
    PartPtr held;
    for (const auto& [price, part] : liveRecord.partsByPrice[KindIndex(kind)])
      if (part.get() == chosen) held = part;
    if (!held) return;
    if (old) old->owner = kNobody;
    slot = held;
    chosen->owner = tank->pilotName;
    message = tank->pilotName + "の" + PartKindWord(kind) + "を" + PartLabel(old.get()) + "から、" + PartLabel(chosen) +
              "に変更しました。";
  }
  if (g_msgBox) g_msgBox->StartScriptWords({message, kEndOfPage}, 1);
  ResolvePartCombinations(liveRecord.unitsByPilot);
  sceneStep = GarageStep::EquipWait;
}

void CGameApp::CopyPartEntries(PartViewMap& destination, const PartsByPrice& source, int all) {
  for (const auto& [price, part] : source) {
    if (!part) continue;
    if (all == 0 && part->owner != kNobody) continue;
    AddPartView(destination, *part);
  }
}

void CGameApp::ResolvePartCombinations(const std::map<std::string, UnitPtr>& units) {
  for (const auto& [pilot, unit] : units) {
    if (!unit) continue;
    const std::string kept = unit->modelFile.empty() ? std::string("none") : unit->modelFile;
    ComboKey key;
    if (!MakeComboKey(*unit, key)) {
      plat::PrintCp932(stderr, "garage: " + pilot + " lacks a weapon, body or caterpillar; the tank keeps " + kept + "\n");
      continue;
    }
    const auto found = comboTable.find(key);
    if (found == comboTable.end()) {
      plat::PrintCp932(stderr, "garage: no tank model for " + key.weaponName + " " + std::to_string(key.weaponLevel) +
                                   " / " + key.bodyName + " " + std::to_string(key.bodyLevel) + " / " +
                                   key.caterpillarName + " " + std::to_string(key.caterpillarLevel) + " (" + pilot +
                                   "); the tank keeps " + kept + "\n");
      continue;
    }
    unit->modelFile = found->second;
  }
}

// ---- The sortie change -----------------------------------------------------------------------

void CGameApp::GarageUpdateSortieChange() {
  CTimer& gate = sceneTimers[SceneTimer::KeyGate];
  switch (sceneStep) {
    case GarageStep::SortieQuestion:
      SelectFirst(tankViews, selectedTankView);
      GarageAskSortie();
      sceneStep = GarageStep::SortieChooseTank;
      break;

    case GarageStep::SortieChooseTank: {
      if (mouseCursor) PlaceCursorOnView(*mouseCursor, tankViews, selectedTankView, *GetViewport(), *sceneCamera);
      const auto keys = OpenKeyPass(gate, actionState, ActionIndex::Forward, ActionIndex::Back, true);
      if (!keys) break;
      if (keys->previous) {
        SelectPrevious(tankViews, selectedTankView);
        GarageAskSortie();
      }
      if (keys->next) {
        SelectNext(tankViews, selectedTankView);
        GarageAskSortie();
      }
      if (keys->cancel) {
        GarageShowMainPage();
        sceneStep = GarageStep::FadeIn;
      }
      if (keys->decide) GarageDecideSortie();
      if (!keys->Ends()) gate.Reset();
      break;
    }

    case GarageStep::SortieWait:
      if (sceneTimers[SceneTimer::Wait].WaitSeconds(kChangeMessageSeconds) == 0) sceneStep = GarageStep::FadeIn;
      break;

    default:
      break;
  }
}

void CGameApp::GarageDecideSortie() {
  const ViewEntry* view = Selected(tankViews, selectedTankView);
  UnitRecord* chosen = view ? view->Unit() : nullptr;
  if (!chosen) return;
  // Every other flag goes, so that the next battle takes this pilot even from data that
  // had two flagged.
  UnitPtr held;
  for (const auto& [id, unit] : liveRecord.unitsById) {
    if (!unit) continue;
    unit->sortieFlag = 0;
    if (unit.get() == chosen) held = unit;
  }
  for (const auto& [pilot, unit] : liveRecord.unitsByPilot)
    if (unit) unit->sortieFlag = 0;
  chosen->sortieFlag = 1;
  liveRecord.sortieUnit = held;
  BuildSortieView(sortieView, shownSortieView, chosen, *tankModel);
  ShowNarration("出撃者を、" + chosen->pilotName + "に決定しました。");
  ShowFace(chosen->pilotName);
  sceneStep = GarageStep::SortieWait;
}

// ---- Drawing of the two changes --------------------------------------------------------------

void CGameApp::GarageRenderEquipChange() {
  if (!tankModel || !buttonSprite || !partModel) return;
  switch (sceneStep) {
    case GarageStep::EquipTankPage:
    case GarageStep::EquipChooseTank:
      DrawTankViews(*tankModel, tankViews);
      break;
    case GarageStep::EquipKindPrompt:
    case GarageStep::EquipChooseKind:
      DrawTankView(*tankModel, tankViews, selectedTankView);
      DrawButtons(*buttonSprite, rightButtons);
      break;
    case GarageStep::EquipPartPage:
    case GarageStep::EquipChoosePart:
    case GarageStep::EquipWait:
      DrawTankView(*tankModel, tankViews, selectedTankView);
      DrawButton(*buttonSprite, rightButtons, selectedRightButton);
      DrawPartViews(*partModel, partViews);
      break;
    default:
      break;
  }
}

void CGameApp::GarageRenderSortieChange() {
  if (!tankModel) return;
  if (sceneStep >= GarageStep::SortieQuestion && sceneStep <= GarageStep::SortieWait)
    DrawTankViews(*tankModel, tankViews);
}
