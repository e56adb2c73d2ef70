// The battle's step machine: the intro fade, the opening story, the fade-in, the fight, and
// after a clear its fade, the ending story and the fade-out, or after a time-up or the loss
// of the player's tank the slide-in picture and the fade-out; then the scene change.
//
// One update runs the coins, then the step of the first dispatch (intro, stories, fade-in,
// fight), then that of the second (everything after the fight), so the fight's way out runs
// in the update that decides it.
#include <algorithm>

#include "app/GameApp.h"
#include "battle/BarGauge.h"
#include "battle/BattleObjects.h"
#include "battle/MoneyItems.h"
#include "battle/Tank.h"
#include "engine/Input.h"
#include "engine/Model.h"
#include "engine/NumberDisplay.h"
#include "engine/SkyBoard.h"
#include "engine/SoundManager.h"
#include "engine/TexturedObject.h"
#include "script/MsgBox.h"

namespace {

constexpr int kIntroAlpha = 125;   // the intro and the clear fade stop half way
constexpr int kVolumeStep = 50;
constexpr int kClearVolume = -3000;
constexpr int kDefeatVolume = -2000;
constexpr float kClockSeconds = 1.0f;
constexpr float kTimeUpStart[3] = {800, 250, 1};
constexpr float kTimeUpTarget[3] = {50, 250, 1};
constexpr float kTimeUpFactor = 0.1f;

// Stage contact: a floor within this distance is stood on, a farther one is fallen to.
constexpr float kFloorReach = 0.5f;
constexpr float kCeilingReach = 0.5f;
constexpr float kWallReach = 0.7f;
// The wall rays start half the tank's height up, or this high for a tank of 1.0 or less.
constexpr float kLowTankRaise = 0.5f;

const char kNoStory[] = "Stage\\Nothing";

void Drive(CTank& tank, bool on, TankAction action) {
  if (on) tank.AddAction(action, {0, 0, 0});
  else tank.RemoveAction(action);
}

// Tank a's lock on tank b: taken while b stands in a's lock area, dropped once it leaves.
void KeepLock(CTank& a, CTank& b, const plat::Viewport* viewport) {
  if (a.IsInLockArea(viewport, a.GetProjectionMatrix(), a.GetViewMatrix(), b.model.GetWorldMatrixPtr(),
                     b.model.GetBoundsMinPtr(), b.model.GetBoundsMaxPtr()))
    a.AddLock(b.GetAimPoint(), viewport, a.GetProjectionMatrix(), a.GetViewMatrix(), b.model.GetWorldMatrixPtr(),
              b.model.GetBoundsMinPtr(), b.model.GetBoundsMaxPtr(), b.GetMaxHPPtr(), b.GetHPPtr(), 0, 1);
  else
    a.RemoveLock(b.GetAimPoint());
}

}  // namespace

int CGameApp::BattleUpdateFrame() {
  if (!battle) {  // the set-up failed: back to the town map
    ChangeScene(SceneId::TownMap);
    return 0;
  }
  battle->moneyItems->UpdateCoins();
  CTank* player = BattlePlayerTank();

  switch (sceneStep) {
    case BattleStep::Intro: {
      BattleKeepPlayerCurrent(player);
      if (player) {
        battle->hpDisplay->SetValue(player->GetHP());
        battle->ammoDisplay->SetValue(player->GetAmmo());
      }
      numberDisplay->SetValue(GetMoney());
      battle->timeDisplay->SetValue(timeLeft);
      int live = 0;
      CountLiveEnemies(live);
      battle->enemyCountDisplay->SetValue(live);
      if (BattleFade(kIntroAlpha, kFadeUp, kFadeStep) != 0) break;
      if (StepVolumeFade(0, kFadeUp, kVolumeStep) != 0) break;
      BattleStartStory(stageInfo.openingStory, BattleStep::OpeningStory, BattleStep::FadeIn);
      break;
    }
    case BattleStep::OpeningStory:
      BattleStory(BattleStep::FadeIn, openingStorySeen);
      break;
    case BattleStep::FadeIn:
      BattleKeepPlayerCurrent(player);
      if (BattleFade(255, kFadeUp, kFadeStep) == 0) sceneStep = BattleStep::Fighting;
      break;
    case BattleStep::Fighting:
      BattleFight(player);
      break;
    default:
      break;
  }

  // The fight may have removed the player's tank (a clear goes on without it).
  player = BattlePlayerTank();
  switch (sceneStep) {
    case BattleStep::ClearFade:
      BattleKeepPlayerCurrent(player);
      numberDisplay->SetValue(GetMoney());
      if (BattleFade(kIntroAlpha, kFadeDown, kFadeStep) == 0) sceneStep = BattleStep::EndingStoryStart;
      break;
    case BattleStep::EndingStoryStart:
      BattleStartStory(stageInfo.endingStory, BattleStep::EndingStory, BattleStep::ClearFadeOut);
      break;
    case BattleStep::EndingStory:
      BattleStory(BattleStep::ClearFadeOut, stageClearedBefore);
      break;
    case BattleStep::ClearFadeOut:
      if (BattleFade(0, kFadeDown, kFadeStep) == 0 && StepVolumeFade(kClearVolume, kFadeDown, kVolumeStep) == 0)
        sceneStep = BattleStep::Cleared;
      break;
    case BattleStep::Cleared:
      BattleWriteClear();
      return 0;
    case BattleStep::Defeated:
      AddMoney(-battleMoney);
      ChangeScene(SceneId::TownMap);
      return 0;
    case BattleStep::TimeUp:
      overlayQuad->SetAlpha(255);
      if (SlideOverlay(kTimeUpStart, kTimeUpTarget, kTimeUpFactor) == 0) sceneStep = BattleStep::DefeatFadeOut;
      break;
    case BattleStep::DefeatFadeOut:
      if (BattleFade(0, kFadeDown, kFadeStep) == 0 && StepVolumeFade(kDefeatVolume, kFadeDown, kVolumeStep) == 0)
        sceneStep = BattleStep::Defeated;
      break;
    default:
      break;
  }
  return 0;
}

// The player's tank runs its actions with no collision, and the sky follows its camera.
void CGameApp::BattleKeepPlayerCurrent(CTank* player) {
  if (!player) return;
  player->Move();
  player->SetPositionOverride(0, 0, 0);
  player->Update();
  BattleSkyFollows(*player);
}

// A story the stage names starts in the message box ("Stage\Nothing": none, the step after it).
void CGameApp::BattleStartStory(const std::string& story, int storyStep, int nextStep) {
  if (story == kNoStory) {
    sceneStep = nextStep;
    return;
  }
  if (g_msgBox) g_msgBox->StartScriptFile(story);
  sceneStep = storyStep;
}

// A story in the message box: decide, held or not, advances it once per gate; a story seen
// before steps on even while its page is still being typed.
void CGameApp::BattleStory(int next, int seen) {
  if (!g_msgBox) return;
  g_msgBox->UpdateFrame();
  CTimer& gate = sceneTimers[SceneTimer::BattleStoryGate];
  if (actionState[ActionIndex::Decide] == 0 || gate.GetElapsed() < kKeyGateSeconds) return;
  const int result = seen ? g_msgBox->StepScript() : g_msgBox->Advance();
  if (result < 0) sceneStep = next;
  gate.Reset();
}

// The fight, step by step; each part runs on every tank in list order.
void CGameApp::BattleFight(CTank* player) {
  if (!player) {
    sceneStep = BattleStep::DefeatFadeOut;
    return;
  }
  if (timeLeft <= 0) {
    sceneStep = BattleStep::TimeUp;
    return;
  }
  BattleReadControls(*player);
  battle->stageModel->UpdateFrame();
  BattleShowValues(*player);
  BattleMoveTanks(*player);
  BattlePickUpCoins(*player);
  BattlePairLoop();
  BattleSkyFollows(*player);
  BattleRunClock();
  // Before this update's removals: the last enemy counts from the next update on.
  if (BattleCleared()) sceneStep = BattleStep::ClearFade;
  BattleDamageAndRemovals();
}

// Every drive action runs while its key is held; the entries stay set.
void CGameApp::BattleReadControls(CTank& player) {
  const bool left = actionState[ActionIndex::TurnLeft] != 0;
  const bool right = actionState[ActionIndex::TurnRight] != 0;
  Drive(player, left, TankAction::TurnLeft);
  Drive(player, right, TankAction::TurnRight);
  Drive(player, !left && !right, TankAction::NoTurn);
  Drive(player, actionState[ActionIndex::Forward] != 0, TankAction::Forward);
  Drive(player, actionState[ActionIndex::Back] != 0, TankAction::Backward);
  // The tank's own shot interval paces a held fire key.
  if (actionState[ActionIndex::Homing]) {
    FireParams params = player.MakeFireParams();
    params.targets = player.GetLockTargets();
    player.FireHoming(params);
  }
  if (actionState[ActionIndex::Decide]) player.FireStraight(player.MakeFireParams());
  if (actionState[ActionIndex::KeyConfig]) {
    actionState[ActionIndex::KeyConfig] = 0;
    if (input) input->ConfigureDevices();
  }
}

// HP before this update's damage, ammunition after its shots and before its reload.
void CGameApp::BattleShowValues(CTank& player) {
  battle->hpDisplay->SetValue(player.GetHP());
  battle->cpGauge->SetValues(player.GetMaxCP(), player.GetCP());
  battle->ammoDisplay->SetValue(player.GetAmmo());
  numberDisplay->SetValue(GetMoney());
}

// Every tank moves with a fresh frame; the enemies aim at where the player's tank (the first)
// has just moved to.
void CGameApp::BattleMoveTanks(CTank& player) {
  battle->tankFrames.clear();
  for (auto& tank : battle->tanks) {
    battle->tankFrames.push_back(BattleTankFrame{});
    const plat::Vec3 at = player.GetPosition();
    tank->SetTargetPosition(at.x, at.y, at.z);
    tank->Move();
  }
}

// The coins the player's tank touches; the money they add counts as this battle's.
void CGameApp::BattlePickUpCoins(CTank& player) {
  int picked = 0;
  if (!battle->moneyItems->PickUpMoney(player.model.GetWorldBoundsMin(), player.model.GetWorldBoundsMax(), &picked))
    return;
  if (soundManager) soundManager->Play("お金ゲット");
  const int before = GetMoney();
  AddMoney(picked);  // refused whole past the limit, the coins gone all the same
  battleMoney += GetMoney() - before;
}

// Shots against the stage and the other side, tanks pushing each other out, locks between
// the player and the enemies, the stage's floors and walls and its bounds. The boxes stand
// where the last update put them; the overrides apply in the damage loop.
void CGameApp::BattlePairLoop() {
  const plat::Mesh* mesh = battle->stageModel->GetMesh();
  const plat::Vec3 areaMin = battle->stageModel->GetWorldBoundsMin(), areaMax = battle->stageModel->GetWorldBoundsMax();
  const plat::Viewport* viewport = GetViewport();
  for (size_t i = 0; i < battle->tanks.size(); ++i) {
    CTank& a = *battle->tanks[i];
    BattleTankFrame& frame = battle->tankFrames[i];
    a.HitTestShotsOnMesh(mesh);
    a.CullShots(areaMin, areaMax);
    for (size_t j = 0; j < battle->tanks.size(); ++j) {
      CTank& b = *battle->tanks[j];
      if (a.IsEnemySide() != b.IsEnemySide())
        b.HitTestShots(a.GetPositionPtr(), a.model.GetWorldBoundsMin(), a.model.GetWorldBoundsMax(),
                       &frame.positionOverride, &frame.damageSum);
      if (j == i) continue;
      a.model.PushOutOfBox(b.model.GetWorldBoundsMin(), b.model.GetWorldBoundsMax(), &battle->tankFrames[j].positionOverride);
      if (a.IsPlayer() != b.IsPlayer()) KeepLock(a, b, viewport);
    }
    BattleStageContact(a, &frame.positionOverride);
    battle->stageModel->ClampInsideBounds(a.model.GetWorldBoundsMin(), a.model.GetWorldBoundsMax(), &frame.positionOverride);
  }
}

// The sky follows the player's tank camera.
void CGameApp::BattleSkyFollows(CTank& player) {
  plat::Matrix view;
  player.CopyViewMatrix(&view);
  battle->skyBoard->UpdateFrame(view);
}

// The clock runs while an enemy lives; the live enemies and the seconds left are shown.
void CGameApp::BattleRunClock() {
  int live = 0;
  CountLiveEnemies(live);
  battle->enemyCountDisplay->SetValue(live);
  CTimer& clock = sceneTimers[SceneTimer::BattleClock];
  if (live > 0 && clock.GetElapsed() >= kClockSeconds) {
    timeLeft = std::max(timeLeft - 1, 0);
    clock.Reset();
  }
  battle->timeDisplay->SetValue(timeLeft);
}

// Only the player's tank is left and no coin is on the field.
bool CGameApp::BattleCleared() const {
  return battle->tanks.size() == 1 && battle->moneyItems->GetCoinCount() == 0 && battle->tanks.front()->IsPlayer();
}

// Every tank takes its frame's override and damage and runs its update and reload; a tank out
// of HP starts to explode, and one whose explosion has ended goes.
void CGameApp::BattleDamageAndRemovals() {
  for (size_t i = 0; i < battle->tanks.size();) {
    CTank& tank = *battle->tanks[i];
    const BattleTankFrame& frame = battle->tankFrames[i];
    tank.SetPositionOverride(frame.positionOverride.x, frame.positionOverride.y, frame.positionOverride.z);
    tank.ApplyDamage(frame.damageSum);
    tank.Update();
    tank.ReloadTick();
    if (tank.GetHP() <= 0 && !tank.HasAction(TankAction::Explode) && !tank.HasAction(TankAction::Dead)) {
      tank.model.ClearActions();
      tank.AddAction(TankAction::Explode, {0, 0, 0});
    }
    if (tank.HasAction(TankAction::Dead)) {
      BattleRemoveTank(i);
      continue;
    }
    ++i;
  }
}

// A dead tank goes: an enemy drops its money as coins; no lock and no homing shot refers to
// it any more; it is deleted with its frame data.
void CGameApp::BattleRemoveTank(size_t index) {
  CTank& tank = *battle->tanks[index];
  if (!tank.IsPlayer() && tank.GetMoney() > 0) {
    battle->moneyItems->SpawnMoney(tank.GetPosition(), tank.GetMoney());
    if (soundManager) soundManager->Play("お金出現");
  }
  const plat::Vec3* key = tank.GetAimPoint();
  for (auto& other : battle->tanks) {
    other->RemoveLock(key);
    other->ForgetTarget(key);
  }
  tank.InvalidateDeviceObjects();
  battle->tanks.erase(battle->tanks.begin() + static_cast<std::ptrdiff_t>(index));
  battle->tankFrames.erase(battle->tankFrames.begin() + static_cast<std::ptrdiff_t>(index));
}

// The clear goes into the live game (the place's reached stage, the places it opens), then
// the scene changes to the save menu, the ending, or this stage again.
void CGameApp::BattleWriteClear() {
  // A place with no progress entry gets no write: the stage reader does not count it either.
  const auto progress = liveRecord.stageProgress.find(stageInfo.category);
  if (progress != liveRecord.stageProgress.end())
    progress->second.reachedStage =
        std::max(progress->second.reachedStage, static_cast<uint32_t>(stageInfo.number + 1));
  for (const std::string& place : stageInfo.addPlaces)
    liveRecord.stageProgress.try_emplace(place, StageProgress{1, 1, 0});
  int next = SceneId::Battle;  // any other word plays the stage again
  if (stageInfo.nextCycle == "Nothing") next = SceneId::SaveMenu;
  else if (stageInfo.nextCycle == "エンディング") next = SceneId::Ending;
  ChangeScene(next);
}

void CGameApp::BattleStageContact(CTank& tank, plat::Vec3* positionOverride) {
  const plat::Mesh* mesh = battle->stageModel ? battle->stageModel->GetMesh() : nullptr;
  if (!mesh) return;
  // Rays against the stage mesh as it is loaded, from the position before this update's move.
  const plat::Vec3 low = tank.GetPreviousPosition();
  const plat::Vec3 boxMin = tank.model.GetBoundsMin(), boxMax = tank.model.GetBoundsMax();
  plat::Vec3 raised = low;
  raised.y += boxMax.y > 1.0f ? (boxMax.y - boxMin.y) * 0.5f : kLowTankRaise;

  plat::MeshHit hit;
  if (mesh->IntersectNearest(low, {0, -1, 0}, &hit)) {
    if (hit.distance > kFloorReach) {
      tank.AddAction(TankAction::Fall, tank.GetVelocity());
    } else {
      positionOverride->y = low.y - hit.distance;
      tank.RemoveAction(TankAction::Fall);
    }
  }
  // A step within reach overhead lifts the tank onto it; the face the origin lies on is no
  // ceiling.
  if (mesh->Intersect(low, {0, 1, 0}, &battle->contactHits)) {
    const auto above = std::find_if(battle->contactHits.begin(), battle->contactHits.end(),
                                    [](const plat::MeshHit& h) { return h.distance > 0; });
    if (above != battle->contactHits.end() && above->distance < kCeilingReach) positionOverride->y = low.y + above->distance;
  }
  // A wall nearer than the reach throws the tank back from where it was, away from the wall.
  struct WallRay {
    plat::Vec3 direction;
    float plat::Vec3::*axis;
  };
  static const WallRay kWalls[] = {
      {{1, 0, 0}, &plat::Vec3::x}, {{-1, 0, 0}, &plat::Vec3::x}, {{0, 0, 1}, &plat::Vec3::z}, {{0, 0, -1}, &plat::Vec3::z}};
  for (const WallRay& wall : kWalls) {
    if (!mesh->IntersectNearest(raised, wall.direction, &hit, kWallReach) || hit.distance >= kWallReach) continue;
    const float away = wall.direction.*wall.axis;  // +1 or -1 along the ray's axis
    positionOverride->*wall.axis = raised.*wall.axis - away * hit.distance;
  }
}
