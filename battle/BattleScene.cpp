// The battle: built from the stage file and the live game's sortie unit, drawn per step and
// taken down again. The step machine is battle/BattleUpdate.cpp.
//
// A set-up that fails (no sortie unit, a stage file that cannot be read) builds nothing: the
// other hooks touch only what exists, and the first update goes back to the town map.
#include <cstdio>
#include <memory>
#include <string>

#include "app/GameApp.h"
#include "app/SceneFade.h"
#include "battle/BarGauge.h"
#include "battle/MoneyItems.h"
#include "battle/RootTracer.h"
#include "battle/Tank.h"
#include "battle/Zako.h"
#include "engine/MidiPlayer.h"
#include "engine/Model.h"
#include "engine/NumberDisplay.h"
#include "engine/SkyBoard.h"
#include "engine/SoundManager.h"
#include "engine/TextFont.h"
#include "engine/TexturedObject.h"
#include "platform/Encoding.h"
#include "platform/Result.h"
#include "script/MsgBox.h"

namespace {

// BattleFight takes one off per second while an enemy lives; at 0 it moves on to the time-up step.
constexpr int kBattleSeconds = 60;
const char kStageFolder[] = "GameData\\Stage\\";
const char kDigits[] = "Number1.tga";
const char kTimeUpPicture[] = "Msg\\Time Up!!.dds";
// The most faces one contact ray is expected to cross (a ray up through a stack of floors).
constexpr size_t kContactHitsReserved = 32;

// A part's value at its level: 0 for a missing part or a level its table has no entry for.
int LevelValue(const PartPtr& part, const std::vector<int> PartRecord::*table) {
  if (!part) return 0;
  const std::vector<int>& values = (*part).*table;
  // Levels index from 0: in a table of three entries, level 2 gives the last one and level 3 gives
  // 0.
  return part->level >= 0 && static_cast<size_t>(part->level) < values.size() ? values[part->level] : 0;
}

// The values every tank takes from its unit and the unit's three parts (the weapon's attack,
// rate of fire, homing and ammunition, the body's durability, the caterpillar's mobility).
void SetUnitValues(CTank& tank, const UnitRecord& unit) {
  tank.SetMaxHP(unit.maxHp);
  tank.SetHP(unit.hp);
  tank.SetMaxCP(unit.maxCp);
  tank.SetCP(unit.cp);
  tank.SetAttack(LevelValue(unit.weapon, &PartRecord::attack));
  tank.SetDurability(LevelValue(unit.body, &PartRecord::durability));
  tank.SetMobility(LevelValue(unit.caterpillar, &PartRecord::mobility));
  tank.SetRateOfFire(LevelValue(unit.weapon, &PartRecord::rateOfFire));
  tank.SetHoming(LevelValue(unit.weapon, &PartRecord::homing));
  // Ammunition starts full, from the weapon's table, while HP and CP above carry over the unit's
  // current values.
  const int maxAmmo = LevelValue(unit.weapon, &PartRecord::maxAmmo);
  tank.SetMaxAmmo(maxAmmo);
  tank.SetAmmo(maxAmmo);
  tank.SetWeaponName(unit.weapon ? unit.weapon->name : std::string());
}

// The enemy's class by its tank type: a route tracer, a grunt, or a plain tank that never acts.
std::unique_ptr<CTank> MakeEnemyTank(const std::string& tankType) {
  // The whole word must match: "Zako2" or an empty type gets the plain tank.
  if (tankType == "RootTracer1") return std::make_unique<CRootTracer>();
  if (tankType == "Zako1") return std::make_unique<CZako>();
  return std::make_unique<CTank>();
}

void ReportFailedSetUp(const std::string& reason, const std::string& path) {
  plat::PrintCp932(stderr, "battle not started: " + reason + ": " + path + "\n");
}

}  // namespace

int CGameApp::BattleInitDeviceObjects() {
  // Reset before the first possible return, so that even a failed set-up keeps nothing of the last
  // battle. battleMoney matters most: the Defeated step takes that sum off the player's money.
  timeLeft = kBattleSeconds;
  stageClearedBefore = openingStorySeen = battleMoney = 0;
  stageInfo.Reset();
  const std::string path = kStageFolder + stageFileName;
  // Must come before LoadStageFile, which passes liveRecord.sortieUnit on to the model assignment;
  // the code below also dereferences it.
  if (SelectSortieUnit() < 0) {
    ReportFailedSetUp("no unit of the game is flagged for the sortie", path);
    return E_FAIL;
  }
  // A missing part combination is no failure: the units keep the models they had.
  if (LoadStageFile(path) == 0) {
    ReportFailedSetUp("the stage file cannot be read", path);
    return E_FAIL;
  }

  // The player's tank takes index 0 and the enemies follow in the order of stageInfo.enemies, so
  // three enemies make four tanks. The loops that fill in values and load parts pair tanks with
  // units by this order alone.
  tanks.reserve(stageInfo.enemies.size() + 1);
  tanks.push_back(std::make_unique<CTank>());
  for (const auto& [pilot, unit] : stageInfo.enemies) tanks.push_back(MakeEnemyTank(unit->tankType));
  // BattleFight refills tankFrames on every update with one entry per tank. The tank list only
  // shrinks during the fight, so this capacity is enough for the whole battle.
  tankFrames.reserve(tanks.size());
  contactHits.reserve(kContactHitsReserved);

  CTank& player = *tanks.front();
  const UnitRecord& sortie = *liveRecord.sortieUnit;
  player.SetPosition(stageInfo.playerPosition.x, stageInfo.playerPosition.y, stageInfo.playerPosition.z);
  player.SetRotationDegrees(stageInfo.playerAngle);
  // BattlePlayerTank finds the player by this flag, not by index.
  player.SetPlayer(1);
  SetUnitValues(player, sortie);

  size_t index = 1;
  for (const auto& [pilot, unit] : stageInfo.enemies) {
    CTank& enemy = *tanks[index++];
    enemy.SetPosition(unit->position.x, unit->position.y, unit->position.z);
    enemy.SetRotationDegrees(unit->angle);
    SetUnitValues(enemy, *unit);
    enemy.SetMoney(unit->money);
    if (!unit->route.empty()) enemy.SetRoute(unit->route);
    // CountLiveEnemies counts only tanks on this side, and BattleFight tests shots only between
    // opposite sides. Without this call the enemy would neither keep the clock running nor
    // exchange hits with the player.
    enemy.SetEnemySide();
  }
  for (auto& tank : tanks) tank->InitDeviceObjects();

  stageModel = std::make_unique<CModel>();
  skyBoard = std::make_unique<CSkyBoard>();
  hpDisplay = std::make_unique<CNumberDisplay>();
  enemyCountDisplay = std::make_unique<CNumberDisplay>();
  timeDisplay = std::make_unique<CNumberDisplay>();
  cpGauge = std::make_unique<CBarGauge>();
  bulletIcon = std::make_unique<CScreenQuad>();
  ammoDisplay = std::make_unique<CNumberDisplay>();
  moneyItems = std::make_unique<CMoneyItems>();
  moneyItems->Init();

  stageModel->InitDeviceObjects();
  skyBoard->Init();
  hpDisplay->Init();
  enemyCountDisplay->Init();
  timeDisplay->Init();
  cpGauge->Init();
  bulletIcon->Init();
  ammoDisplay->Init();

  if (soundManager) {
    // BattleRemoveTank and BattleFight play these two sounds by the names given here, so a name
    // must change in both places.
    soundManager->Load("SE\\AppearMoney.wav", "お金出現", 1, 0, 0, 0);
    soundManager->Load("SE\\GetMoney.wav", "お金ゲット", 1, 0, 0, 0);
  }
  return 0;
}

int CGameApp::BattleRestoreDeviceObjects() {
  if (!BattleBuilt()) return 0;
  CTank::LoadLockOnResources(device);
  tanks.front()->LoadParts(liveRecord.sortieUnit ? liveRecord.sortieUnit->modelFile : "Nothing");
  // Pairs tanks with units by position again, so it needs the list as BattleInitDeviceObjects
  // built it.
  size_t index = 1;
  for (const auto& [pilot, unit] : stageInfo.enemies) tanks[index++]->LoadParts(unit->modelFile);
  stageModel->RestoreDeviceObjects(stageInfo.modelFile);
  skyBoard->LoadTexture("Skyboard1.bmp");
  hpDisplay->LoadTexture(kDigits);
  enemyCountDisplay->LoadTexture(kDigits);
  timeDisplay->LoadTexture(kDigits);
  bulletIcon->LoadTexture("Icon\\Bullet.dds");
  ammoDisplay->LoadTexture(kDigits);
  cpGauge->LoadTexture();
  overlayQuad->SetTexture(kTimeUpPicture);
  moneyItems->LoadModels();
  return 0;
}

int CGameApp::BattleStartScene() {
  if (!BattleBuilt()) return 0;
  for (auto& tank : tanks) tank->Reset();
  // Tanks and stage start invisible, and the intro fade raises them. From 0 to 125 in steps of 5
  // takes 25 ticks, at least 0.75 seconds. Whatever alpha the display objects start with, the end
  // of that fade sets them to 125 too.
  for (auto& tank : tanks) tank->SetAlpha(0);

  stageModel->SetPosition(stageInfo.position);
  stageModel->SetRotation(stageInfo.angle);
  stageModel->StartScene();
  stageModel->SetAlpha(0);

  skyBoard->Place(-50, 50, 50, 100, 100, 0, 0, 0);

  // The head-up display; the number displays take their digit cell's position and size.
  hpDisplay->Place(10, 20, 0.9f, 40, 50, 0, 255, 0);
  hpDisplay->SetColor(255, 255, 255, 255);
  enemyCountDisplay->Place(600, 20, 0.9f, 30, 40, 0, 255, 0);
  enemyCountDisplay->SetColor(255, 0, 255, 0);
  timeDisplay->Place(330, 20, 0.9f, 25, 35, 0, 255, 0);
  timeDisplay->SetColor(0, 255, 255, 0);
  bulletIcon->Place(590, 514, 0.9f, 25, 60, 0, 255, 0);
  bulletIcon->SetColor(255, 255, 255, 255);
  ammoDisplay->Place(615, 516, 1.0f, 25, 35, 0, 255, 0);
  ammoDisplay->SetColor(0, 0, 255, 0);
  const CTank& player = *tanks.front();
  // These two calls only store, so they come before Place, which sizes the bar: a CP of 40 gives
  // 80 pixels, and the width of 0 passed there has no effect.
  cpGauge->SetMax(player.GetMaxCP());
  cpGauge->SetValue(player.GetCP());
  cpGauge->Place(20, 500, 0.9f, 0, 30, 0, 255, 0);
  cpGauge->SetColor(255, 255, 255, 255);
  moneyItems->StartScene();
  // Shows the money. This display is neither made nor released by the battle's hooks, so the
  // battle only places it anew.
  numberDisplay->Place(10, 300, 1.0f, 20, 15, 0, 255, 0);

  if (midiPlayer) midiPlayer->Play(stageInfo.bgmFile);
  return 0;
}

int CGameApp::BattleRenderScene() {
  if (!BattleBuilt()) return 0;
  // The range covers steps 0 to 7; the two defeat steps lie outside it and are named one by one.
  // Cleared and Defeated draw nothing, as their update changes the scene. A new step that shows
  // the world must fall in the range or be added here.
  const bool world = (sceneStep >= BattleStep::Intro && sceneStep <= BattleStep::ClearFadeOut) ||
                     sceneStep == BattleStep::TimeUp || sceneStep == BattleStep::DefeatFadeOut;
  if (world) {
    skyBoard->Render();
    stageModel->Render();
    // Each pass goes over the whole list, so all lock marks and gauges are drawn before the first
    // tank model, and all shots after the last one.
    for (auto& tank : tanks) tank->RenderLockMarks();
    for (auto& tank : tanks) tank->RenderLockGauges();
    for (auto& tank : tanks) tank->RenderModel();
    for (auto& tank : tanks) tank->RenderShots();
    moneyItems->RenderCoins();
    hpDisplay->Render();
    enemyCountDisplay->Render();
    timeDisplay->Render();
    numberDisplay->Render();
    if (!sceneFonts.empty() && sceneFonts[0]) {
      CTextFont& caption = *sceneFonts[0];
      caption.SetText("敵残数");
      // SetColor takes an alpha as well; passing the current one back keeps what BattleFade has
      // set, where a constant would undo the fade on every frame.
      caption.SetColor(0, 255, 0, caption.GetAlpha());
      caption.SetPosition(550, 20);
      caption.Draw(nullptr);
    }
    bulletIcon->Render();
    ammoDisplay->Render();
    cpGauge->Render();
  }
  // Drawn after the world so that the picture lies on top. It disappears once the step moves on to
  // DefeatFadeOut.
  if (sceneStep == BattleStep::TimeUp) {
    static const std::string timeUp = kTimeUpPicture;
    overlayQuad->SetTexture(timeUp);
    overlayQuad->SetSize(700, 150, 0);
    overlayQuad->Render();
  }
  if ((sceneStep == BattleStep::OpeningStory || sceneStep == BattleStep::EndingStory) && g_msgBox) g_msgBox->Render();
  return 0;
}

// Can run with nothing built, hence the null checks; the tank loop then has nothing to visit.
int CGameApp::BattleInvalidateDeviceObjects() {
  for (auto& tank : tanks) tank->InvalidateDeviceObjects();
  if (stageModel) stageModel->InvalidateDeviceObjects();
  const auto invalidate = [](const auto& object) {
    if (object) object->InvalidateDeviceObjects();
  };
  invalidate(skyBoard);
  invalidate(hpDisplay);
  invalidate(enemyCountDisplay);
  invalidate(timeDisplay);
  invalidate(bulletIcon);
  invalidate(ammoDisplay);
  if (cpGauge) cpGauge->Invalidate();
  if (moneyItems) moneyItems->InvalidateDeviceObjects();
  return 0;
}

int CGameApp::BattleDeleteDeviceObjects() {
  tanks.clear();
  // Entry i belongs to tank i, so the two lists are emptied together.
  tankFrames.clear();
  stageInfo.ReleaseEnemies();
  stageModel.reset();
  skyBoard.reset();
  hpDisplay.reset();
  enemyCountDisplay.reset();
  timeDisplay.reset();
  bulletIcon.reset();
  ammoDisplay.reset();
  cpGauge.reset();
  moneyItems.reset();
  return 0;
}

int CGameApp::BattleFade(int target, int up, int step) {
  // The stage model's alpha is the reference, so the model must stay among the driven objects: if
  // it did not move, the fade would never reach its target. The model must exist here, which
  // BattleUpdateFrame ensures by leaving early when the battle is not built.
  return StepFade(sceneTimers[SceneTimer::Fade], stageModel->GetAlpha(), target, up, step, [&](const FadeMove& move) {
    move(stageModel);
    move(skyBoard);
    move(hpDisplay);
    move(timeDisplay);
    move(enemyCountDisplay);
    move(cpGauge);
    move(bulletIcon);
    move(ammoDisplay);
    move(moneyItems);
    // Only the empty list needs a test; a null font is passed over by the move itself.
    if (!sceneFonts.empty()) move(sceneFonts[0]);
    move(overlayQuad);
    move(numberDisplay);
    for (auto& tank : tanks) move(tank);
  });
}

// An exploding tank no longer counts although it stays in the list until it is dead. The clock
// therefore stops when the last enemy starts to explode, while the clear waits until its tank is
// removed. The count goes out through the parameter; the return value is 1 in every case.
int CGameApp::CountLiveEnemies(int& count) {
  count = 0;
  for (const auto& tank : tanks)
    if (tank->IsEnemySide() && !tank->HasAction(TankAction::Explode) && !tank->HasAction(TankAction::Dead)) ++count;
  return 1;
}

// Gives null once the player's tank has been removed. BattleFight takes that as the defeat, and
// BattleUpdateFrame asks again after the fight because the tank may have gone in between.
CTank* CGameApp::BattlePlayerTank() const {
  for (const auto& tank : tanks)
    if (tank->IsPlayer()) return tank.get();
  return nullptr;
}
