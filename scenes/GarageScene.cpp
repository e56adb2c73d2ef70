// The garage: the allied tanks, three main buttons and a narration page with the sortie
// pilot's face. "装備変更" picks a tank, a part kind and one of the owned parts of that kind,
// which is equipped (a free part) or exchanged with the pilot who has it; "出撃者変更" picks
// the pilot of the next battle; "外に出る" fades out to the town map. Every change is made in
// the live record, which only the save menu writes.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/KeyGatePass.h"
#include "app/SceneFade.h"
#include "data/StageFile.h"
#include "engine/Camera.h"
#include "engine/MidiPlayer.h"
#include "engine/Model.h"
#include "engine/TexturedObject.h"
#include "platform/Encoding.h"
#include "platform/Math.h"
#include "platform/Result.h"
#include "scenes/GarageObjects.h"
#include "scenes/PartBench.h"
#include "script/MsgBox.h"

namespace {

// The pause with a change's message before the next choice.
constexpr float kChangeMessageSeconds = 2.0f;
// Stars of a part value: none below 1, and a corrupt master cannot make a page of thousands.
constexpr int kMostStars = 99;

const char kNarrator[] = "ナレーション：";
const char kEndOfPage[] = ".";
// Doubles as the owner word of a part that no pilot has on: a part is free while its owner equals
// this word, and PartLabel shows it for an empty slot.
const char kNobody[] = "Nothing";
const char kKindPromptScript[] = "Garage\\DonoPartswoChange1.Dat";

std::string FaceAlias(const std::string& pilot) { return pilot + "・普"; }

// A part as the pages name it: its name and level, or "Nothing" for a missing part.
std::string PartLabel(const PartRecord* part) {
  return part ? part->name + " " + std::to_string(part->level) : std::string(kNobody);
}

// The part kind a kind button's caption names; false for any other caption.
bool KindOfCaption(const std::string& caption, PartKind* kind) {
  // The captions of the right-hand buttons must equal these kind words exactly, or a decide on
  // them does nothing. On false, *kind stays unwritten, so callers test the result before they use
  // it.
  for (PartKind k : {PartKind::Weapon, PartKind::Body, PartKind::Caterpillar})
    if (caption == PartKindWord(k)) {
      *kind = k;
      return true;
    }
  return false;
}

// "label" + one star per point + a line feed.
void AppendStarLine(std::string& text, const char* label, int value) {
  text += label;
  // A value of -3 gives no star, 5 gives five and 250 stops at 99.
  const int stars = std::clamp(value, 0, kMostStars);
  for (int i = 0; i < stars; ++i) text += "☆";
  text += "\n";
}

// The values are those of the part's present level, so raising the level can change the stars. A
// kind word that matches none of the three gives an empty text, and the page then shows just the
// level and the owner.
std::string StarLines(const PartRecord& part) {
  std::string text;
  if (part.kind == PartKindWord(PartKind::Weapon)) {
    AppendStarLine(text, "攻撃力：", PartLevelValue(part, &PartRecord::attack));
    AppendStarLine(text, "連射性：", PartLevelValue(part, &PartRecord::rateOfFire));
    AppendStarLine(text, "ホーミング性：", PartLevelValue(part, &PartRecord::homing));
  } else if (part.kind == PartKindWord(PartKind::Body)) {
    AppendStarLine(text, "耐久値：", PartLevelValue(part, &PartRecord::durability));
  } else if (part.kind == PartKindWord(PartKind::Caterpillar)) {
    AppendStarLine(text, "機動力：", PartLevelValue(part, &PartRecord::mobility));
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

}  // namespace

// ---- Hooks -----------------------------------------------------------------------------------

int CGameApp::GarageInitDeviceObjects() {
  // The bench is made before the garage objects and dropped after them, so a non-null garage
  // implies a bench. Drawing and invalidation rely on this: they test garage alone and then use
  // both.
  partBench = std::make_unique<PartBench>(device);
  garage = std::make_unique<GarageObjects>();
  return 0;
}

int CGameApp::GarageRestoreDeviceObjects() {
  // Parts raised in the customize shop show in their tanks from here on.
  ResolvePartCombinations(liveRecord.unitsByPilot);
  partBench->buttonSprite->LoadTexture("Nothing");
  garage->tankModel->RestoreDeviceObjects("Nothing");
  partBench->partModel->RestoreDeviceObjects("Nothing");
  return 0;
}

int CGameApp::GarageStartScene() {
  // The eye stands 5 units in front of the origin on the negative z axis with +y up, so in this
  // left-handed view a model at the origin has a view depth of 5.
  partBench->sceneCamera->SetViewMatrix(plat::MatrixLookAtLH(plat::Vec3(0, 0, -5), plat::Vec3(0, 0, 0), plat::Vec3(0, 1, 0)));
  AddGarageButtons(partBench->leftButtons, partBench->rightButtons);
  BuildTankViews(garage->tankViews, liveRecord.unitsById, *garage->tankModel);
  UnitPtr firstUnit;
  // The map is ordered by pilot name, so the fallback is the first pilot by name whose entry holds
  // a unit.
  for (const auto& [pilot, unit] : liveRecord.unitsByPilot)
    if (unit && !firstUnit) firstUnit = unit;
  if (!firstUnit) {
    // Nothing to show or change; leaving still works.
    plat::PrintCp932(stderr, "garage: the live record has no allied unit\n");
    // The selection is dropped along with the entries it could point to. GarageShowMainPage then
    // finds no selection and leaves the pilot's name empty.
    garage->sortieView.clear();
    garage->shownSortieView.reset();
  } else {
    // A negative result means that no unit carries the flag. From here on liveRecord.sortieUnit
    // has to agree with the flag, because the view below is built from that pointer.
    if (SelectSortieUnit() < 0) {
      // Saves keep one flagged unit; a record without any goes out with the first pilot.
      firstUnit->sortieFlag = 1;
      liveRecord.sortieUnit = firstUnit;
      plat::PrintCp932(stderr, "garage: no allied unit had the sortie flag; " + firstUnit->pilotName + " goes out\n");
    }
    BuildSortieView(garage->sortieView, garage->shownSortieView, liveRecord.sortieUnit.get(), *garage->tankModel);
  }
  partBench->buttonSprite->Place(0, 0, 1.0f, 0, 0, 0, 255, 0);
  garage->tankModel->StartScene();
  partBench->partModel->StartScene();
  // GarageFade measures the progress of the whole scene by the tank model's alpha alone, so
  // whatever fades with it has to start from the same 0.
  partBench->buttonSprite->SetAlpha(0);
  garage->tankModel->SetAlpha(0);
  partBench->partModel->SetAlpha(0);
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

// Runs one step of a fade, and callers repeat it each frame until it returns 0. The tank model's
// alpha stands for all the objects, which therefore have to be moved together; an object whose
// alpha is changed elsewhere would no longer match the value measured here.
int CGameApp::GarageFade(int target, FadeDirection direction, int step) {
  return StepFade(sceneTimers[SceneTimer::Fade], garage->tankModel->GetAlpha(), target, direction, step,
                  [&](const FadeMove& move) {
                    partBench->ForEachDrawable([&](auto& object) { move(&object); });
                    garage->ForEachDrawable([&](auto& object) { move(&object); });
                    move(g_msgBox);
                    move(mouseCursor);
                  });
}

// Runs in three stages: the main steps, the two changes, then the way out. Because sceneStep is
// read afresh at each stage, a decide on a main button takes effect within the same update. For
// example, "装備変更" sets EquipTankPage in the first switch, and GarageUpdateEquipChange then shows
// the page and moves on to EquipChooseTank, whose keys are first read in the next update.
int CGameApp::GarageUpdateFrame() {
  partBench->sceneCamera->UpdateFrame();
  if (g_msgBox) g_msgBox->UpdateFrame();
  if (mouseCursor) mouseCursor->Animate();

  switch (sceneStep) {
    // Also the way back from both changes: a cancel or a finished sortie change returns here
    // rather than to MainButtons, so that MainPage writes the narration again.
    case GarageStep::FadeIn:
      if (GarageFade(255, kFadeUp, kFadeStep) == 0) sceneStep = GarageStep::MainPage;
      break;

    case GarageStep::MainPage:
      GarageShowMainPage();
      // The cursor returns to the first main button each time the main page is shown, whatever was
      // chosen before.
      SelectFirst(partBench->leftButtons, partBench->selectedLeftButton);
      sceneStep = GarageStep::MainButtons;
      break;

    case GarageStep::MainButtons: {
      if (mouseCursor) PlaceCursorOnButton(*mouseCursor, partBench->leftButtons, partBench->selectedLeftButton);
      CKeyGatePass keys(sceneTimers[SceneTimer::KeyGate], actionState);
      // The cursor has already been placed, so it follows the selection even in frames in which
      // the gate lets no key through.
      if (!keys.IsOpen()) break;
      const bool up = keys.Take(ActionIndex::Forward), down = keys.Take(ActionIndex::Back);
      const bool decide = keys.Take(ActionIndex::Decide);
      if (up) SelectPrevious(partBench->leftButtons, partBench->selectedLeftButton);
      if (down) SelectNext(partBench->leftButtons, partBench->selectedLeftButton);
      // The moves have been made by now, so a pass with both a move and a decide acts on the newly
      // selected button.
      if (decide) {
        // Without an allied unit there is nothing to change; leaving still works.
        const bool haveTanks = !garage->tankViews.empty();
        if (const ButtonRecord* button = Selected(partBench->leftButtons, partBench->selectedLeftButton)) {
          if (button->caption == "装備変更" && haveTanks) sceneStep = GarageStep::EquipTankPage;
          else if (button->caption == "出撃者変更" && haveTanks) sceneStep = GarageStep::SortieQuestion;
          else if (button->caption == "外に出る") sceneStep = GarageStep::FadeOut;
        }
      }
      // A pass that ends with decide leaves the gate as it is.
      if (!decide) keys.Close();
      break;
    }

    default:
      break;
  }

  GarageUpdateEquipChange();
  GarageUpdateSortieChange();

  // A separate switch after the changes, so that a FadeOut set by the main buttons starts fading
  // in this same update. Leave, set inside this switch, waits for the next one.
  switch (sceneStep) {
    case GarageStep::FadeOut:
      if (GarageFade(0, kFadeDown, kFadeStep) == 0) sceneStep = GarageStep::Leave;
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

// The main steps draw here and the two changes in their own functions, each of which draws nothing
// outside its own steps. The message box and the cursor come last in every step, after the tanks
// and buttons.
int CGameApp::GarageRenderScene() {
  switch (sceneStep) {
    case GarageStep::FadeIn:
    case GarageStep::MainPage:
    case GarageStep::MainButtons:
    case GarageStep::FadeOut:
    case GarageStep::Leave:
      // Only the scene's own objects need the garage; the message box and the cursor below are
      // drawn without it.
      if (!garage) break;
      DrawButtons(*partBench->buttonSprite, partBench->leftButtons);
      DrawTankView(*garage->tankModel, garage->sortieView, garage->shownSortieView);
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
  if (!garage) return 0;
  partBench->sceneCamera->InvalidateDeviceObjects();
  // A generic lambda, because the drawables passed to it are of different classes.
  const auto invalidate = [](auto& object) { object.InvalidateDeviceObjects(); };
  partBench->ForEachDrawable(invalidate);
  garage->ForEachDrawable(invalidate);
  return 0;
}

int CGameApp::GarageDeleteDeviceObjects() {
  garage.reset();
  partBench.reset();
  return 0;
}

// ---- Pages -----------------------------------------------------------------------------------

void CGameApp::GarageShowMainPage() {
  // Reads the pilot from the sortie view and not from the flags, so the view has to be rebuilt
  // before this page is shown after a change.
  const ViewEntry* shown = Selected(garage->sortieView, garage->shownSortieView);
  const std::string pilot = shown && shown->Unit() ? shown->Unit()->pilotName : std::string();
  ShowNarration("何をしますか？\n\n現在の出撃者は、" + pilot + "です。");
  ShowFace(pilot);
}

// Writes the page for the tank now selected, and so has to be called again after each move.
// Without a selection the page on show stays as it is; an empty slot is listed as "Nothing".
void CGameApp::GarageShowTankEquipment() {
  const ViewEntry* view = Selected(garage->tankViews, garage->selectedTankView);
  const UnitRecord* unit = view ? view->Unit() : nullptr;
  if (!unit) return;
  ShowNarration("誰のタンクの装備を変更しますか？\n\n武器　　　：" + PartLabel(unit->weapon.get()) +
                "\nボディ　　：" + PartLabel(unit->body.get()) + "\nキャタピラ：" + PartLabel(unit->caterpillar.get()));
  ShowFace(unit->pilotName);
}

void CGameApp::GarageAskSortie() {
  const ViewEntry* view = Selected(garage->tankViews, garage->selectedTankView);
  const UnitRecord* unit = view ? view->Unit() : nullptr;
  if (!unit) return;
  ShowNarration(unit->pilotName + "を、出撃させますか？");
  ShowFace(unit->pilotName);
}

void CGameApp::GarageShowPartStats() {
  const ViewEntry* partView = Selected(partBench->partViews, partBench->selectedPartView);
  if (const PartRecord* part = partView ? partView->Part() : nullptr) {
    std::string text = "現在のカスタマイズポイント： " + std::to_string(part->level) + "\n" + StarLines(*part);
    // The owner is named in the text because the face below is that of the pilot whose tank is
    // being changed, who need not be the one who has this part on.
    if (part->owner != kNobody) text += part->owner + "が装備中\n";
    ShowNarration(text);
  }
  const ViewEntry* tankView = Selected(garage->tankViews, garage->selectedTankView);
  if (const UnitRecord* unit = tankView ? tankView->Unit() : nullptr) ShowFace(unit->pilotName);
}

// ---- The equipment change --------------------------------------------------------------------

void CGameApp::GarageUpdateEquipChange() {
  CTimer& gate = sceneTimers[SceneTimer::KeyGate];
  const plat::Viewport& view = *GetViewport();
  switch (sceneStep) {
    case GarageStep::EquipTankPage:
      // A tank chosen earlier stays selected when the player comes back from the part kinds by
      // cancel. The selection is shared with the sortie change, so it can also be the tank last
      // asked about there.
      if (!HasSelection(garage->tankViews, garage->selectedTankView)) SelectFirst(garage->tankViews, garage->selectedTankView);
      GarageShowTankEquipment();
      sceneStep = GarageStep::EquipChooseTank;
      break;

    case GarageStep::EquipChooseTank: {
      if (mouseCursor) PlaceCursorOnView(*mouseCursor, garage->tankViews, garage->selectedTankView, view, *partBench->sceneCamera);
      CKeyGatePass keys(gate, actionState);
      if (!keys.IsOpen()) break;
      const bool up = keys.Take(ActionIndex::Forward), down = keys.Take(ActionIndex::Back);
      const bool cancel = keys.Take(ActionIndex::Cancel), decide = keys.Take(ActionIndex::Decide);
      if (up) {
        SelectPrevious(garage->tankViews, garage->selectedTankView);
        GarageShowTankEquipment();
      }
      if (down) {
        SelectNext(garage->tankViews, garage->selectedTankView);
        GarageShowTankEquipment();
      }
      if (cancel) {
        GarageShowMainPage();
        sceneStep = GarageStep::FadeIn;
      }
      // Tested after cancel, so if both keys come in one pass the decide has the last word on the
      // step.
      if (decide) sceneStep = GarageStep::EquipKindPrompt;
      // A pass that ends with cancel or decide leaves the gate as it is.
      if (!cancel && !decide) keys.Close();
      break;
    }

    case GarageStep::EquipKindPrompt:
      // The kind chosen before stays selected, so after a change or a cancel in the part grid the
      // player is back on the same kind button.
      if (!HasSelection(partBench->rightButtons, partBench->selectedRightButton)) SelectFirst(partBench->rightButtons, partBench->selectedRightButton);
      if (mouseCursor) PlaceCursorOnButton(*mouseCursor, partBench->rightButtons, partBench->selectedRightButton);
      if (g_msgBox) g_msgBox->StartScriptFile(kKindPromptScript);
      sceneStep = GarageStep::EquipChooseKind;
      break;

    case GarageStep::EquipChooseKind: {
      if (mouseCursor) PlaceCursorOnButton(*mouseCursor, partBench->rightButtons, partBench->selectedRightButton);
      CKeyGatePass keys(gate, actionState);
      if (!keys.IsOpen()) break;
      const bool up = keys.Take(ActionIndex::Forward), down = keys.Take(ActionIndex::Back);
      const bool cancel = keys.Take(ActionIndex::Cancel), decide = keys.Take(ActionIndex::Decide);
      if (up) SelectPrevious(partBench->rightButtons, partBench->selectedRightButton);
      if (down) SelectNext(partBench->rightButtons, partBench->selectedRightButton);
      if (cancel) sceneStep = GarageStep::EquipTankPage;
      // Has no value until KindOfCaption succeeds, so it is read only inside the block that this
      // call guards.
      PartKind kind;
      const ButtonRecord* button = Selected(partBench->rightButtons, partBench->selectedRightButton);
      if (decide && button && KindOfCaption(button->caption, &kind)) {
        // CopyPartEntries only adds, so the views of the kind shown before must go first. The old
        // part selection pointed into them and must not be used until SelectFirst has set it again
        // below.
        partBench->partViews.clear();
        // The 1 takes in the equipped parts too; without them no part could be exchanged with
        // another pilot.
        CopyPartEntries(liveRecord.partsByPrice[KindIndex(kind)], 1);
        LayOutPartGrid(partBench->partViews, kThreeColumnGrid, *partBench->partModel);
        SelectFirst(partBench->partViews, partBench->selectedPartView);
        sceneStep = GarageStep::EquipPartPage;
      }
      if (!cancel && !decide) keys.Close();
      break;
    }

    case GarageStep::EquipPartPage:
      if (!HasSelection(partBench->partViews, partBench->selectedPartView)) SelectFirst(partBench->partViews, partBench->selectedPartView);
      GarageShowPartStats();
      sceneStep = GarageStep::EquipChoosePart;
      break;

    case GarageStep::EquipChoosePart: {
      if (mouseCursor) PlaceCursorOnView(*mouseCursor, partBench->partViews, partBench->selectedPartView, view, *partBench->sceneCamera);
      // ← and → move in the grid.
      CKeyGatePass keys(gate, actionState);
      if (!keys.IsOpen()) break;
      const bool left = keys.Take(ActionIndex::TurnLeft), right = keys.Take(ActionIndex::TurnRight);
      const bool cancel = keys.Take(ActionIndex::Cancel), decide = keys.Take(ActionIndex::Decide);
      if (left) {
        SelectPrevious(partBench->partViews, partBench->selectedPartView);
        GarageShowPartStats();
      }
      if (right) {
        SelectNext(partBench->partViews, partBench->selectedPartView);
        GarageShowPartStats();
      }
      if (cancel) sceneStep = GarageStep::EquipKindPrompt;
      // May set EquipWait, and the test below tells by that step whether a change was made. If the
      // tank's own part is chosen, the step stays EquipChoosePart and the player can go on
      // choosing.
      if (decide) GarageDecideEquipment();
      // A change ends the pass; a part that stays where it is lets the gate start again.
      if (!cancel && sceneStep != GarageStep::EquipWait) keys.Close();
      break;
    }

    case GarageStep::EquipWait:
      // No keys are read while the message stands, so one decide cannot set off a second change.
      // Afterwards the player is asked for a kind again with the same tank still selected.
      if (sceneTimers[SceneTimer::Wait].WaitSeconds(kChangeMessageSeconds) == 0) sceneStep = GarageStep::EquipKindPrompt;
      break;

    default:
      break;
  }
}

// Puts the selected part into the selected tank. There are two ways: an exchange when another
// pilot has the part on, or a plain change when it is free. In both, the slot pointers and the
// owner words must change together, since the owner word decides which way the next choice goes.
// An early return leaves the record and the step untouched, so the checks come before the first
// assignment on each way.
void CGameApp::GarageDecideEquipment() {
  ViewEntry* tankView = Selected(garage->tankViews, garage->selectedTankView);
  ViewEntry* partView = Selected(partBench->partViews, partBench->selectedPartView);
  const ButtonRecord* kindButton = Selected(partBench->rightButtons, partBench->selectedRightButton);
  UnitRecord* tank = tankView ? tankView->Unit() : nullptr;
  PartRecord* chosen = partView ? partView->Part() : nullptr;
  PartKind kind;
  if (!tank || !chosen || !kindButton || !KindOfCaption(kindButton->caption, &kind)) return;
  // A reference into the unit itself: assigning to slot changes the live record at once.
  PartPtr& slot = tank->Equipped(kind);
  // Compares the records and not their names, so a second part of the same name and level still
  // counts as a change.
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
  // A copy, taken before slot is overwritten; a reference would afterwards name the new part.
  const PartPtr old = slot;
  std::string message;
  if (other) {
    // The other pilot must get a part back: without one to give, nothing changes.
    if (!old) return;
    PartPtr& otherSlot = other->Equipped(kind);
    // Say A has X on, B has Y, and A chooses Y. A's slot takes Y and Y's owner becomes A; then B's
    // slot takes X from old and X's owner becomes B. A's slot must be filled first, while B's
    // still holds Y.
    slot = otherSlot;
    chosen->owner = tank->pilotName;
    otherSlot = old;
    old->owner = other->pilotName;
    message = tank->pilotName + "の" + PartLabel(old.get()) + "を、" + other->pilotName + "の" + PartLabel(chosen) +
              "と、交換しました。";
  } else {
    // The slot shares the record that the live record's by-price map holds.
    PartPtr held;
    // The view gives only a plain pointer, so the shared one is looked up in the map from which
    // the part views were filled. If it is not there, nothing has been changed yet.
    for (const auto& [price, part] : liveRecord.partsByPrice[KindIndex(kind)])
      if (part.get() == chosen) held = part;
    if (!held) return;
    // Say A has X on and chooses the free Z: X's owner becomes "Nothing", which makes it free for
    // others, and Z's becomes A. With an empty slot there is nothing to release, and the message
    // gives "Nothing" as the old part.
    if (old) old->owner = kNobody;
    slot = held;
    chosen->owner = tank->pilotName;
    message = tank->pilotName + "の" + PartKindWord(kind) + "を" + PartLabel(old.get()) + "から、" + PartLabel(chosen) +
              "に変更しました。";
  }
  if (g_msgBox) g_msgBox->StartScriptWords({message, kEndOfPage}, 1);
  // An exchange alters two tanks, so the units are all resolved again and not just the selected
  // one.
  ResolvePartCombinations(liveRecord.unitsByPilot);
  sceneStep = GarageStep::EquipWait;
}

// Adds to the bench's part views without clearing them; the caller does that. With all at 0, parts
// that have an owner are left out; with any other value they are included. Empty entries are
// skipped either way.
void CGameApp::CopyPartEntries(const PartsByPrice& source, int all) {
  PartViewMap& destination = partBench->partViews;
  for (const auto& [price, part] : source) {
    if (!part) continue;
    if (all == 0 && part->owner != kNobody) continue;
    AddPartView(destination, *part);
  }
}

// Sets each unit's model file from the names and levels of its three parts. The table must have
// that very combination: if a weapon goes from level 2 to 3 and no entry has level 3 with the same
// body and caterpillar, the tank keeps the model file it had. A failure is logged and does not
// stop the other units.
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
  switch (sceneStep) {
    case GarageStep::SortieQuestion:
      // Starts from the first tank each time, unlike the equipment change, and replaces the
      // selection that change may have left.
      SelectFirst(garage->tankViews, garage->selectedTankView);
      GarageAskSortie();
      sceneStep = GarageStep::SortieChooseTank;
      break;

    case GarageStep::SortieChooseTank: {
      if (mouseCursor) PlaceCursorOnView(*mouseCursor, garage->tankViews, garage->selectedTankView, *GetViewport(), *partBench->sceneCamera);
      CKeyGatePass keys(sceneTimers[SceneTimer::KeyGate], actionState);
      if (!keys.IsOpen()) break;
      const bool up = keys.Take(ActionIndex::Forward), down = keys.Take(ActionIndex::Back);
      const bool cancel = keys.Take(ActionIndex::Cancel), decide = keys.Take(ActionIndex::Decide);
      if (up) {
        SelectPrevious(garage->tankViews, garage->selectedTankView);
        // The question names the pilot, so it has to be asked anew after each move.
        GarageAskSortie();
      }
      if (down) {
        SelectNext(garage->tankViews, garage->selectedTankView);
        GarageAskSortie();
      }
      if (cancel) {
        GarageShowMainPage();
        sceneStep = GarageStep::FadeIn;
      }
      if (decide) GarageDecideSortie();
      if (!cancel && !decide) keys.Close();
      break;
    }

    case GarageStep::SortieWait:
      // Returns by way of the main page, which then names the new pilot because GarageDecideSortie
      // has rebuilt the sortie view.
      if (sceneTimers[SceneTimer::Wait].WaitSeconds(kChangeMessageSeconds) == 0) sceneStep = GarageStep::FadeIn;
      break;

    default:
      break;
  }
}

// Makes the selected pilot the only flagged one and brings the three places that say so into line:
// the flag, liveRecord.sortieUnit and the sortie view.
void CGameApp::GarageDecideSortie() {
  const ViewEntry* view = Selected(garage->tankViews, garage->selectedTankView);
  UnitRecord* chosen = view ? view->Unit() : nullptr;
  if (!chosen) return;
  // Every other flag goes, so that the next battle takes this pilot even from data that
  // had two flagged.
  UnitPtr held;
  for (const auto& [id, unit] : liveRecord.unitsById) {
    if (!unit) continue;
    unit->sortieFlag = 0;
    // The view gives only a plain pointer; this finds the shared one that sortieUnit has to hold.
    // The tank views were built from this same map.
    if (unit.get() == chosen) held = unit;
  }
  // The second map is gone through as well, in case it holds a unit that the first does not.
  for (const auto& [pilot, unit] : liveRecord.unitsByPilot)
    if (unit) unit->sortieFlag = 0;
  // Must follow both loops, which clear the chosen unit's flag along with the others.
  chosen->sortieFlag = 1;
  liveRecord.sortieUnit = held;
  BuildSortieView(garage->sortieView, garage->shownSortieView, chosen, *garage->tankModel);
  ShowNarration("出撃者を、" + chosen->pilotName + "に決定しました。");
  ShowFace(chosen->pilotName);
  sceneStep = GarageStep::SortieWait;
}

// ---- Drawing of the two changes --------------------------------------------------------------

void CGameApp::GarageRenderEquipChange() {
  if (!garage) return;
  switch (sceneStep) {
    case GarageStep::EquipTankPage:
    case GarageStep::EquipChooseTank:
      DrawTankViews(*garage->tankModel, garage->tankViews);
      break;
    case GarageStep::EquipKindPrompt:
    case GarageStep::EquipChooseKind:
      // Once a tank is chosen only that one is drawn, next to the kind buttons; from the part page
      // on, only the chosen kind's button stays, beside the grid of parts.
      DrawTankView(*garage->tankModel, garage->tankViews, garage->selectedTankView);
      DrawButtons(*partBench->buttonSprite, partBench->rightButtons);
      break;
    case GarageStep::EquipPartPage:
    case GarageStep::EquipChoosePart:
    // The grid stays on show during the wait; its views are not replaced until the next decide on
    // a kind.
    case GarageStep::EquipWait:
      DrawTankView(*garage->tankModel, garage->tankViews, garage->selectedTankView);
      DrawButton(*partBench->buttonSprite, partBench->rightButtons, partBench->selectedRightButton);
      DrawPartViews(*partBench->partModel, partBench->partViews);
      break;
    default:
      break;
  }
}

void CGameApp::GarageRenderSortieChange() {
  if (!garage) return;
  // Relies on the order of the enumerators: the sortie steps must stay together between
  // SortieQuestion and SortieWait, and a step of another kind put among them would draw the tanks
  // too.
  if (sceneStep >= GarageStep::SortieQuestion && sceneStep <= GarageStep::SortieWait)
    DrawTankViews(*garage->tankModel, garage->tankViews);
}
