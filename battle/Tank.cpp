/*
 * Simulates one tank, the player's or an enemy's: motion, camera, weapon, locks, ammunition and
 * damage. Commands become entries in the model's action list; Move runs them to change velocity,
 * yaw rate and camera sway, and Update applies position overrides, rebuilds the matrices and
 * advances locks, puffs and shots. Move steers by the world matrix that the last Update or Reset
 * left, so one of them has to come first. Both fire controls pass through one gate that counts
 * calls and ammunition before the launcher gets a snapshot of the tank.
 */
#include "battle/Tank.h"

#include <algorithm>

#include "battle/GatlingLauncher.h"
#include "battle/LaserLauncher.h"
#include "battle/MissileLauncher.h"
#include "engine/SoundManager.h"

namespace {

constexpr size_t kReservedPuffs = 8;
// Every action a tank can run at once (the model's own and the eight tank actions), made at
// construction and kept for reuse, so that starting and stopping them in play allocates
// nothing.
constexpr size_t kReservedActions = 10;
constexpr float kToRadian = 0.017453292f;

constexpr int Id(TankAction action) { return static_cast<int>(action); }

std::unique_ptr<CShotLauncher> MakeLauncher(WeaponKind kind) {
  switch (kind) {
    case WeaponKind::MissileCannon:
    case WeaponKind::BackpackMissileCannon:
    case WeaponKind::ComboMissileCannon: return std::make_unique<CMissileLauncher>();
    case WeaponKind::GatlingCannon: return std::make_unique<CGatlingLauncher>();
    case WeaponKind::LaserCannon: return std::make_unique<CLaserLauncher>();
    case WeaponKind::None: break;
  }
  // An unarmed tank has a null launcher, so each use of it below is guarded.
  return nullptr;
}

}  // namespace

CSoundManager* CTank::soundManager = nullptr;

int CTank::RegisterSounds(CSoundManager* manager) {
  soundManager = manager;
  if (manager) manager->Load("SE\\Explosion.wav", "爆発", 1, 0, 0, 0);
  CShotLauncher::RegisterSounds(manager);
  CExplosionEffect::SetSoundManager(manager);
  return 0;
}

int CTank::LoadLockOnResources(plat::GfxDevice*) { return CLockOn::LoadResources(); }

int CTank::ReleaseLockOnResources() { return CLockOn::ReleaseResources(); }

WeaponKind CTank::WeaponKindOf(const std::string& name) {
  if (name == "ミサイル砲") return WeaponKind::MissileCannon;
  if (name == "バックパック付きミサイル砲") return WeaponKind::BackpackMissileCannon;
  if (name == "コンボミサイル砲") return WeaponKind::ComboMissileCannon;
  if (name == "ガトリング砲") return WeaponKind::GatlingCannon;
  if (name == "レーザー砲") return WeaponKind::LaserCannon;
  // Only whole names match; any other name leaves the tank unarmed instead of failing.
  return WeaponKind::None;
}

CTank::CTank()
    : camera(std::make_unique<CCamera>()),
      lockOn(std::make_unique<CLockOn>()),
      puffs(std::make_unique<CExplosionEffect>()) {
  puffs->puffs.reserve(kReservedPuffs);
  model.actions.reserve(kReservedActions);
  model.spareActions.reserve(kReservedActions);
  while (model.spareActions.size() < kReservedActions) model.spareActions.push_back(std::make_unique<ModelAction>());
  reloadTimer.Start();
  shotTimer.Start();
}

CTank::~CTank() = default;

int CTank::InitDeviceObjects() {
  puffs->InitDeviceObjects();
  return 0;
}

int CTank::LoadParts(const std::string& modelFile) {
  model.RestoreDeviceObjects(modelFile);
  camera->InitDeviceObjects(GetMeshCache().device);
  puffs->RestoreDeviceObjects(20);
  // weaponName has to be set by now, as it picks the launcher. Loading again replaces the launcher
  // together with its shots in flight.
  launcher = MakeLauncher(WeaponKindOf(weaponName));
  if (launcher) launcher->LoadShotModel(1);
  return 0;
}

int CTank::InvalidateDeviceObjects() {
  model.InvalidateDeviceObjects();
  camera->InvalidateDeviceObjects();
  if (launcher) launcher->InvalidateShots();
  puffs->InvalidateDeviceObjects();
  return 0;
}

// Restores the model's scene and the camera; position, velocity, hp and ammunition stay as they
// are. The matrices come last because they are built from the rotation and camera values set here.
int CTank::Reset() {
  model.StartScene();
  cameraEye = {0, 2.5f, -3.0f};
  cameraLookAt = {0, 1.0f, 0};
  cameraUp = {0, 1.0f, 0};
  // The mesh is drawn turned half round inside the tank's frame.
  model.SetRotation({0, 180, 0});
  UpdateMatrices();
  return 0;
}

int CTank::UpdateMatrices() {
  world = plat::MatrixAffineTransformation(1.25f, nullptr, &orientation, &position);
  // The camera rides behind the tank: tank space, then the view from the tank-space eye.
  plat::Matrix inverse;
  plat::MatrixInverse(world, &inverse);
  // The inverse undoes the 1.25 scale too, so an eye 3 behind in tank space sits 3.75 world units
  // behind the tank.
  camera->SetViewMatrix(plat::MatrixMultiply(inverse, plat::MatrixLookAtLH(cameraEye, cameraLookAt, cameraUp)));
  const plat::Matrix modelWorld = plat::MatrixMultiply(model.rotationMatrix, world);
  model.SetWorldMatrix(&modelWorld.m[0][0]);
  return 0;
}

int CTank::Move() {
  const int result = model.UpdateFrame();
  velocity *= 0.9f;
  yawRate *= 0.9f;
  // Thinking comes before the walk, so an action it adds already runs in this tick.
  if (!HasAction(TankAction::Explode) && !HasAction(TankAction::Dead) && enemySide) Think();
  // An action may clear the list (the end of Explode); the walk stops after Explode or Dead.
  for (size_t i = 0; i < model.actions.size(); ++i) {
    ModelAction& action = *model.actions[i];
    // Copied before the call, because RunExplode may clear the list and `action` must not be read
    // after that.
    const int id = action.id;
    RunAction(action);
    if (id == Id(TankAction::Explode) || id == Id(TankAction::Dead)) break;
  }
  // The exact comparison works because RunNoTurn sets the sway to 0 when it crosses the middle.
  if (HasAction(TankAction::NoTurn) && cameraEye.x == 0) RemoveAction(TankAction::NoTurn);
  // Acceleration counts twice, once in the velocity and once here. Driving forward, velocity tends
  // to 10 x acceleration, so 0.1 gives 1 x 0.1 x 1.25 = 0.125 units a tick and 0.2 gives 0.5.
  displacement = plat::Vec3TransformNormal(velocity * acceleration, world);
  previousPosition = position;
  position += displacement;
  orientation = plat::QuaternionMultiply(
      orientation, plat::QuaternionRotationAxis(plat::Vec3(0, 1, 0), turnStep * yawRate));
  return result;
}

void CTank::RunAction(ModelAction& action) {
  switch (static_cast<TankAction>(action.id)) {
    case TankAction::TurnLeft: RunTurnLeft(); break;
    case TankAction::TurnRight: RunTurnRight(); break;
    case TankAction::NoTurn: RunNoTurn(); break;
    case TankAction::Forward: velocity.z += acceleration; break;
    case TankAction::Backward: velocity.z -= acceleration; break;
    case TankAction::Explode: RunExplode(action); break;
    case TankAction::Fall: RunFall(action); break;
    // Does nothing itself, but while it is in the list the tank neither thinks nor runs later
    // actions.
    case TankAction::Dead: break;
  }
}

// Turning sways the camera sideways by 0.04 a step, up to 0.16.
void CTank::RunTurnLeft() {
  yawRate -= acceleration;
  if (cameraEye.x <= 0.12f) {
    // Eye and look-at point shift together, so the view slides sideways without turning.
    cameraEye.x += 0.04f;
    cameraLookAt.x += 0.04f;
  }
}

void CTank::RunTurnRight() {
  yawRate += acceleration;
  if (cameraEye.x >= -0.12f) {
    cameraEye.x -= 0.04f;
    cameraLookAt.x -= 0.04f;
  }
}

void CTank::RunNoTurn() {
  if (cameraEye.x < 0) {
    cameraEye.x += 0.04f;
    cameraLookAt.x += 0.04f;
    if (cameraEye.x >= 0) cameraEye.x = cameraLookAt.x = 0;
  } else if (cameraEye.x > 0) {
    cameraEye.x -= 0.04f;
    cameraLookAt.x -= 0.04f;
    // From 0.03 a step would end at -0.01 and the sway would swing about the middle; stopping at 0
    // lets Move drop NoTurn.
    if (cameraEye.x <= 0) cameraEye.x = cameraLookAt.x = 0;
  }
}

void CTank::RunFall(ModelAction& action) {
  const float t = action.timer.GetTotalElapsed();
  velocity.x += 0.1f * action.vector.x;
  // The pull grows with the time since the fall began: at 0.5 s a tick takes off 0.0294, on top of
  // the drag in Move.
  velocity.y -= t * 9.8f * 0.006f;
  velocity.z += 0.1f * action.vector.z;
}

// Wait 2 s, burst and blink out, in, out, in, out, show at 250, then fade out and be Dead.
void CTank::RunExplode(ModelAction& action) {
  // The blink count and phase live in the action, so both have to be 0 when it is added. Each
  // phase resets the timer for the next wait.
  int& blinks = action.counters[2];
  int& phase = action.counters[3];
  switch (phase) {
    case 0:
      if (action.timer.GetElapsed() >= 2.0f) {
        puffs->AddAt(position);
        if (soundManager) soundManager->Play("爆発");
        model.SetAlpha(255);
        phase = 1;
        action.timer.Reset();
      }
      break;
    case 1:
      if (action.timer.GetElapsed() >= 0.2f) {
        // 255 and -256 in turn: the device clamps -256 to fully transparent.
        model.SetAlpha(~model.GetAlpha());
        // True on the sixth toggle, at least 1.2 s after the burst.
        if (blinks >= 5) {
          // From 250, steps of 10 land exactly on 0 after 25 ticks, as the test for 0 below needs;
          // 255 would pass from 5 to -5.
          model.SetAlpha(250);
          phase = 2;
        }
        ++blinks;
        action.timer.Reset();
      }
      break;
    case 2:
      if (action.timer.GetElapsed() >= 0.01f) {
        model.AddAlpha(-10);
        action.timer.Reset();
        if (model.GetAlpha() == 0) {
          model.ClearActions();  // `action` is among them: not touched again
          // Added after the clearing, so Dead is the only action left.
          AddAction(TankAction::Dead, {0, 0, 0});
        }
      }
      break;
    default: break;
  }
}

void CTank::AddAction(TankAction id, const plat::Vec3& param) {
  // A running action keeps its timer and its first param, so a caller such as CRootTracer may ask
  // for the same one every tick.
  if (HasAction(id)) return;
  ModelAction* action = model.AppendAction();
  action->id = Id(id);
  action->vector = param;
}

int CTank::Update() {
  // A 0 means no override on that axis. This comes before UpdateMatrices so that the matrices and
  // the camera follow the corrected position.
  if (positionOverride.y != 0) position.y = positionOverride.y;
  if (positionOverride.x != 0) position.x = positionOverride.x;
  if (positionOverride.z != 0) position.z = positionOverride.z;
  UpdateMatrices();
  if (isPlayer) camera->UpdateFrame();
  lockOn->UpdateLocks();
  puffs->UpdateFrame();
  if (launcher) launcher->MoveShots();
  return 0;
}

int CTank::ApplyDamage(int n) {
  if (n == -1) return 0;
  // Durability is taken off once per call, not per shot: 30 against durability 3 costs 15, and 10
  // costs the minimum of 1. Even 0 costs 1, which is why no hit is passed as -1.
  hp -= std::max(n - 5 * durability, 1);
  return 0;
}

// Damage, homing time and targets keep their defaults here; Fire sets the first two and the caller
// supplies the targets.
FireParams CTank::MakeFireParams() const {
  FireParams params;
  params.position = position;
  params.orientation = orientation;
  params.velocity = velocity;
  model.GetTranslationMatrix(&params.extraTransform);
  return params;
}

int CTank::FireHoming(FireParams params) { return Fire(params, true); }

int CTank::FireStraight(FireParams params) { return Fire(params, false); }

// The gates both fire controls share: one call counter, the rate of fire, the ammunition.
int CTank::Fire(FireParams& params, bool homingVolley) {
  if (!launcher) return 0;  // no weapon: nothing counts, nothing is spent
  const int calls = shotTimer.CountFrame();
  // The rate is measured in calls, not seconds: a rateOfFire of 10 needs a count of 3. A rate of 0
  // divides to infinity and never fires.
  if (30.0f / static_cast<float>(rateOfFire) > static_cast<float>(calls)) return 0;
  if (ammo <= 0) {
    // An empty magazine restarts the count as well, so after a reload the full wait applies again.
    shotTimer.ResetFrameCount();
    return 0;
  }
  params.damage = attack * 10;
  params.homingTime = static_cast<float>(homing) * 0.5f;
  // Three locks at 5 CP each cost 15; with 12 CP left the tank fires one straight shot and ends at
  // 0.
  const int cost = homingVolley ? cpPerLock * GetLockCount() : 0;
  // Short of CP the volley becomes one straight shot, and the CP goes all the same.
  if (!homingVolley || cp < cost) params.targets = {};
  launcher->Fire(params);
  // A volley takes one round however many targets it has.
  ammo = std::max(ammo - 1, 0);
  cp = std::max(cp - cost, 0);
  // Each fire puts off the next automatic round by the full 0.6 s.
  reloadTimer.Reset();
  shotTimer.ResetFrameCount();
  return 1;
}

int CTank::ReloadTick() {
  if (reloadTimer.GetElapsed() < 0.6f) return 0;
  // At most one round a call, however long the wait was; the result is 1 even when the ammunition
  // was already full.
  ammo = std::min(ammo + 1, maxAmmo);
  reloadTimer.Reset();
  return 1;
}

void CTank::ForgetTarget(const plat::Vec3* key) {
  if (launcher) launcher->ForgetTarget(key);
}

// The bitwise or runs both calls, so the puffs are drawn whatever the model returns.
int CTank::RenderModel() { return model.Render() | puffs->Render(); }

int CTank::RenderShots() { return launcher ? launcher->RenderShots() : 0; }

int CTank::RenderLockMarks() {
  if (!isPlayer) return 0;
  lockOn->DrawLockArea();
  lockOn->DrawLockMarks();
  return 0;
}

int CTank::RenderLockGauges() {
  if (isPlayer) lockOn->DrawLockGauges();
  return 0;
}

void CTank::SetAlpha(int a) {
  model.SetAlpha(a);
  // Set on the class, not on this tank's own lockOn.
  CLockOn::SetAreaAlpha(a);
}

void CTank::AddAlpha(int d) {
  model.AddAlpha(d);
  CLockOn::AddAreaAlpha(d);
}

void CTank::HitTestShots(const plat::Vec3* targetPos, plat::Vec3 boxMin, plat::Vec3 boxMax,
                         plat::Vec3* outPosition, int* damageSum) {
  if (launcher) launcher->HitTestBox(targetPos, boxMin, boxMax, outPosition, damageSum);
}

void CTank::CullShots(plat::Vec3 areaMin, plat::Vec3 areaMax) {
  if (launcher) launcher->CullShots(areaMin, areaMax);
}

void CTank::HitTestShotsOnMesh(const plat::Mesh* mesh) {
  if (launcher) launcher->HitTestMesh(mesh);
}

int CTank::IsInLockArea(const plat::Viewport* viewport, const plat::Matrix* projection, const plat::Matrix* view,
                        const plat::Matrix* targetWorld, const plat::Vec3* boxMin, const plat::Vec3* boxMax) const {
  return lockOn->IsInLockArea(viewport, projection, view, targetWorld, boxMin, boxMax);
}

void CTank::AddLock(const plat::Vec3* key, const plat::Viewport* viewport, const plat::Matrix* projection,
                    const plat::Matrix* view, const plat::Matrix* targetWorld, const plat::Vec3* boxMin,
                    const plat::Vec3* boxMax, const int* maxHpOfTarget, const int* hpOfTarget, int a, int b) {
  lockOn->AddLock(key, viewport, projection, view, targetWorld, boxMin, boxMax, maxHpOfTarget, hpOfTarget, a, b);
}

void CTank::RemoveLock(const plat::Vec3* key) { lockOn->RemoveLock(key); }

void CTank::SubtractCP(int v) { cp = std::max(cp - v, 0); }

void CTank::SetMobility(int m) {
  mobility = m;
  acceleration = 0.1f + 0.01f * static_cast<float>(m - 1);
}

// The limit has to be in place first, since a larger value is cut to maxAmmo.
void CTank::SetAmmo(int v) { ammo = std::min(v, maxAmmo); }

void CTank::AddAmmo(int d) { ammo = std::max(std::min(ammo + d, maxAmmo), 0); }

void CTank::SetRotationDegrees(const plat::Vec3& angle) {
  orientation = plat::QuaternionRotationYawPitchRoll(angle.y * kToRadian, angle.x * kToRadian, angle.z * kToRadian);
}

// Returns the address of a member that is refreshed here. A caller that keeps it sees new
// positions only after another call, and must drop it before the tank goes.
plat::Vec3* CTank::GetAimPoint() {
  aimPoint = position;
  aimPoint.y += 0.5f * (model.GetBoundsMax().y - model.GetBoundsMin().y);
  return &aimPoint;
}

void CTank::TurnTowards(const plat::Vec3& point) {
  // Aiming at the tank's own height keeps the turn level.
  const plat::Vec3 aim(point.x, position.y, point.z);
  plat::Quat goal = orientation;  // aiming at its own x-z point: no turn
  RotationTowards(position, aim, &goal);
  // Closes a tenth of the remaining angle a call: 90 degrees become 81, then 72.9.
  orientation = plat::QuaternionSlerp(orientation, goal, 0.1f);
}

void CTank::FireAtLocks() {
  // Without this return Fire would count the call and, having no targets, shoot straight ahead.
  if (GetLockCount() == 0) return;
  FireParams params = MakeFireParams();
  params.targets = GetLockTargets();
  FireHoming(params);
}
