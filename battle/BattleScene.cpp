// The battle: built from the stage file and the live game's sortie unit, drawn per step and
// taken down again. The step machine is battle/BattleUpdate.cpp.
//
// A set-up that fails (no sortie unit, a stage file that cannot be read) builds nothing: the
// other hooks touch only what exists, and the first update goes back to the town map.
#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>

#include "app/GameApp.h"
#include "app/SceneFade.h"
#include "battle/BarGauge.h"
#include "battle/BattleObjects.h"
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

constexpr int kBattleSeconds = 60;
const char kStageFolder[] = "GameData\\Stage\\";
const char kTimeUpPicture[] = "Msg\\Time Up!!.dds";
// The most faces one contact ray is expected to cross (a ray up through a stack of floors).
constexpr size_t kContactHitsReserved = 32;

// A part's value at its level: 0 for a missing part or a level its table has no entry for.
int LevelValue(const PartPtr& part, const std::vector<int> PartRecord::*table) {
  return part ? PartLevelValue(*part, table) : 0;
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
  timeLeft = kBattleSeconds;
  stageClearedBefore = openingStorySeen = battleMoney = 0;
  stageInfo.Reset();
  const std::string path = kStageFolder + stageFileName;
  if (SelectSortieUnit() < 0) {
    ReportFailedSetUp("no unit of the game is flagged for the sortie", path);
    return E_FAIL;
  }
  // A missing part combination is no failure: the units keep the models they had.
  if (LoadStageFile(path) == 0) {
    ReportFailedSetUp("the stage file cannot be read", path);
    return E_FAIL;
  }

  battle = std::make_unique<BattleObjects>();
  std::vector<std::unique_ptr<CTank>>& tanks = battle->tanks;
  tanks.reserve(stageInfo.enemies.size() + 1);
  tanks.push_back(std::make_unique<CTank>());
  for (const auto& [pilot, unit] : stageInfo.enemies) tanks.push_back(MakeEnemyTank(unit->tankType));
  battle->tankFrames.reserve(tanks.size());
  battle->contactHits.reserve(kContactHitsReserved);

  CTank& player = *tanks.front();
  const UnitRecord& sortie = *liveRecord.sortieUnit;
  player.SetPosition(stageInfo.playerPosition.x, stageInfo.playerPosition.y, stageInfo.playerPosition.z);
  player.SetRotationDegrees(stageInfo.playerAngle);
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
    enemy.SetEnemySide();
  }
  for (auto& tank : tanks) tank->InitDeviceObjects();

  if (soundManager) {
    soundManager->Load("SE\\AppearMoney.wav", "お金出現", 1, 0, 0, 0);
    soundManager->Load("SE\\GetMoney.wav", "お金ゲット", 1, 0, 0, 0);
  }
  return 0;
}

int CGameApp::BattleRestoreDeviceObjects() {
  if (!battle) return 0;
  CTank::LoadLockOnResources(device);
  // The player's tank wears the sortie unit's model, each enemy its unit's, in tank order.
  auto enemy = stageInfo.enemies.begin();
  bool player = true;
  battle->ForEachDrawable([&](auto& object, const char* file) {
    using T = std::remove_cvref_t<decltype(object)>;
    if constexpr (std::is_base_of_v<CTank, T>) {
      if (player) object.LoadParts(liveRecord.sortieUnit ? liveRecord.sortieUnit->modelFile : "Nothing");
      else if (enemy != stageInfo.enemies.end()) object.LoadParts((enemy++)->second->modelFile);
      player = false;
    } else if constexpr (std::is_same_v<T, CModel>) {
      object.RestoreDeviceObjects(stageInfo.modelFile);
    } else if constexpr (std::is_same_v<T, CBarGauge>) {
      object.LoadTexture();
    } else if constexpr (std::is_same_v<T, CMoneyItems>) {
      object.LoadModels();
    } else {
      object.LoadTexture(file);
    }
  });
  overlayQuad->SetTexture(kTimeUpPicture);
  return 0;
}

int CGameApp::BattleStartScene() {
  if (!battle) return 0;
  for (auto& tank : battle->tanks) tank->Reset();
  for (auto& tank : battle->tanks) tank->SetAlpha(0);

  battle->stageModel->SetPosition(stageInfo.position);
  battle->stageModel->SetRotation(stageInfo.angle);
  battle->stageModel->StartScene();
  battle->stageModel->SetAlpha(0);

  battle->skyBoard->Place(-50, 50, 50, 100, 100, 0, 0, 0);

  // The head-up display; the number displays take their digit cell's position and size.
  battle->hpDisplay->Place(10, 20, 0.9f, 40, 50, 0, 255, 0);
  battle->hpDisplay->SetColor(255, 255, 255, 255);
  battle->enemyCountDisplay->Place(600, 20, 0.9f, 30, 40, 0, 255, 0);
  battle->enemyCountDisplay->SetColor(255, 0, 255, 0);
  battle->timeDisplay->Place(330, 20, 0.9f, 25, 35, 0, 255, 0);
  battle->timeDisplay->SetColor(0, 255, 255, 0);
  battle->bulletIcon->Place(590, 514, 0.9f, 25, 60, 0, 255, 0);
  battle->bulletIcon->SetColor(255, 255, 255, 255);
  battle->ammoDisplay->Place(615, 516, 1.0f, 25, 35, 0, 255, 0);
  battle->ammoDisplay->SetColor(0, 0, 255, 0);
  const CTank& player = *battle->tanks.front();
  battle->cpGauge->SetMax(player.GetMaxCP());
  battle->cpGauge->SetValue(player.GetCP());
  battle->cpGauge->Place(20, 500, 0.9f, 0, 30, 0, 255, 0);
  battle->cpGauge->SetColor(255, 255, 255, 255);
  battle->moneyItems->StartScene();
  numberDisplay->Place(10, 300, 1.0f, 20, 15, 0, 255, 0);

  if (midiPlayer) midiPlayer->Play(stageInfo.bgmFile);
  return 0;
}

int CGameApp::BattleRenderScene() {
  if (!battle) return 0;
  const bool world = (sceneStep >= BattleStep::Intro && sceneStep <= BattleStep::ClearFadeOut) ||
                     sceneStep == BattleStep::TimeUp || sceneStep == BattleStep::DefeatFadeOut;
  if (world) {
    battle->skyBoard->Render();
    battle->stageModel->Render();
    for (auto& tank : battle->tanks) tank->RenderLockMarks();
    for (auto& tank : battle->tanks) tank->RenderLockGauges();
    for (auto& tank : battle->tanks) tank->RenderModel();
    for (auto& tank : battle->tanks) tank->RenderShots();
    battle->moneyItems->RenderCoins();
    battle->hpDisplay->Render();
    battle->enemyCountDisplay->Render();
    battle->timeDisplay->Render();
    numberDisplay->Render();
    if (!sceneFonts.empty() && sceneFonts[0]) {
      CTextFont& caption = *sceneFonts[0];
      caption.SetText("敵残数");
      caption.SetColor(0, 255, 0, caption.GetAlpha());
      caption.SetPosition(550, 20);
      caption.Draw(nullptr);
    }
    battle->bulletIcon->Render();
    battle->ammoDisplay->Render();
    battle->cpGauge->Render();
  }
  if (sceneStep == BattleStep::TimeUp) {
    static const std::string timeUp = kTimeUpPicture;
    overlayQuad->SetTexture(timeUp);
    overlayQuad->SetSize(700, 150, 0);
    overlayQuad->Render();
  }
  if ((sceneStep == BattleStep::OpeningStory || sceneStep == BattleStep::EndingStory) && g_msgBox) g_msgBox->Render();
  return 0;
}

int CGameApp::BattleInvalidateDeviceObjects() {
  if (!battle) return 0;
  battle->ForEachDrawable([](auto& object, const char*) {
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(object)>, CBarGauge>) object.Invalidate();
    else object.InvalidateDeviceObjects();
  });
  return 0;
}

int CGameApp::BattleDeleteDeviceObjects() {
  battle.reset();
  stageInfo.ReleaseEnemies();
  return 0;
}

int CGameApp::BattleFade(int target, FadeDirection direction, int step) {
  return StepFade(sceneTimers[SceneTimer::Fade], battle->stageModel->GetAlpha(), target, direction, step,
                  [&](const FadeMove& move) {
                    battle->ForEachDrawable([&](auto& object, const char*) { move(&object); });
                    if (!sceneFonts.empty()) move(sceneFonts[0]);
                    move(overlayQuad);
                    move(numberDisplay);
                  });
}

int CGameApp::CountLiveEnemies(int& count) {
  count = 0;
  for (const auto& tank : battle->tanks)
    if (tank->IsEnemySide() && !tank->HasAction(TankAction::Explode) && !tank->HasAction(TankAction::Dead)) ++count;
  return 1;
}

CTank* CGameApp::BattlePlayerTank() const {
  for (const auto& tank : battle->tanks)
    if (tank->IsPlayer()) return tank.get();
  return nullptr;
}
