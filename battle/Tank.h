// One tank of a battle, the player's or an enemy's: its model, chase camera, lock list,
// explosion puffs and weapon; its motion (driven by numbered actions that the controls or a
// behaviour start and stop), its stats from the unit and its parts, and the money it carries.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "battle/LockOn.h"
#include "battle/ShotLauncher.h"
#include "engine/Camera.h"
#include "engine/ExplosionEffect.h"
#include "engine/Model.h"
#include "engine/Timer.h"
#include "platform/GfxDevice.h"
#include "platform/Math.h"
#include "platform/XMesh.h"

class CSoundManager;

// Ids of the tank's model actions.
enum class TankAction : int {
  TurnLeft = 200,
  TurnRight = 201,
  NoTurn = 202,
  Forward = 203,
  Backward = 204,
  Explode = 206,
  Dead = 207,  // no step: the battle removes the tank
  Fall = 208,
};

// The weapons by part name; None for a name that is no weapon (no launcher then).
enum class WeaponKind { None, MissileCannon, BackpackMissileCannon, ComboMissileCannon, GatlingCannon, LaserCannon };

class CTank {
 public:
  // Keeps the sound manager for the explosion sound and registers the tank and shot sounds.
  static int RegisterSounds(CSoundManager* soundManager);
  // The shared lock-on images (the device is not needed).
  static int LoadLockOnResources(plat::GfxDevice* device);
  static int ReleaseLockOnResources();
  static WeaponKind WeaponKindOf(const std::string& weaponName);

  CTank();
  virtual ~CTank();
  CTank(const CTank&) = delete;
  CTank& operator=(const CTank&) = delete;

  // The behaviour step, run by Move for live enemy tanks; a plain tank does nothing.
  virtual void Think() {}
  // Places the camera and the model's half turn inside the tank, then the matrices.
  virtual int Reset();

  int InitDeviceObjects();
  // The model's mesh, the camera's device, the puffs, and the launcher named by the weapon.
  int LoadParts(const std::string& modelFile);
  int InvalidateDeviceObjects();

  int UpdateMatrices();
  // Damping, the behaviour, the actions, then the move and the turn.
  int Move();
  // Appends the action unless one with its id runs already.
  void AddAction(TankAction id, const plat::Vec3& param);
  void RemoveAction(TankAction id) { model.RemoveAction(static_cast<int>(id)); }
  int HasAction(TankAction id) const { return model.HasAction(static_cast<int>(id)); }
  // The position override, the matrices, the player's camera, the locks, puffs and shots.
  int Update();
  // n: the damage gathered in this update, -1 for none.
  int ApplyDamage(int n);
  // 1 when a volley was fired at the locked targets (or one straight shot), else 0.
  int FireHoming(FireParams params);
  int FireStraight(FireParams params);
  // One ammunition back 0.6 s after the last shot or reload step; 1 then.
  int ReloadTick();
  // Position, orientation, velocity and the model's translation matrix; no targets.
  FireParams MakeFireParams() const;
  // The tank's shots homing on the key fly on straight; called before that target goes.
  void ForgetTarget(const plat::Vec3* key);

  int RenderModel();
  int RenderShots();
  int RenderLockMarks();
  int RenderLockGauges();
  void SetAlpha(int a);
  void AddAlpha(int d);

  void HitTestShots(const plat::Vec3* targetPos, plat::Vec3 boxMin, plat::Vec3 boxMax, plat::Vec3* outPosition,
                    int* damageSum);
  void CullShots(plat::Vec3 areaMin, plat::Vec3 areaMax);
  void HitTestShotsOnMesh(const plat::Mesh* mesh);
  int IsInLockArea(const plat::Viewport* viewport, const plat::Matrix* projection, const plat::Matrix* view,
                   const plat::Matrix* world, const plat::Vec3* boxMin, const plat::Vec3* boxMax) const;
  void AddLock(const plat::Vec3* key, const plat::Viewport* viewport, const plat::Matrix* projection,
               const plat::Matrix* view, const plat::Matrix* world, const plat::Vec3* boxMin,
               const plat::Vec3* boxMax, const int* maxHpOfTarget, const int* hpOfTarget, int a, int b);
  void RemoveLock(const plat::Vec3* key);
  const std::vector<const plat::Vec3*>& GetLockTargets() const { return lockOn->GetLockTargets(); }
  int GetLockCount() const { return lockOn->GetLockCount(); }

  void SetPosition(float x, float y, float z) { position = {x, y, z}; }
  plat::Vec3 GetPosition() const { return position; }
  plat::Vec3* GetPositionPtr() { return &position; }
  plat::Vec3 GetPreviousPosition() const { return previousPosition; }
  plat::Vec3 GetVelocity() const { return velocity; }
  plat::Quat GetOrientation() const { return orientation; }
  const plat::Matrix* GetViewMatrix() const { return camera->GetViewMatrix(); }
  void CopyViewMatrix(plat::Matrix* out) const { camera->CopyViewMatrix(out); }
  const plat::Matrix* GetProjectionMatrix() const { return camera->GetProjectionMatrix(); }
  void SetPositionOverride(float x, float y, float z) { positionOverride = {x, y, z}; }
  void SetTargetPosition(float x, float y, float z) { targetPosition = {x, y, z}; }
  void SetHP(int v) { hp = v; }
  int GetHP() const { return hp; }
  int* GetHPPtr() { return &hp; }
  void SetMaxHP(int v) { maxHp = hp = v; }
  int* GetMaxHPPtr() { return &maxHp; }
  void SubtractHP(int v) { hp -= v; }
  void SetCP(int v) { cp = v; }
  int GetCP() const { return cp; }
  void SetMaxCP(int v) { maxCp = v; }
  int GetMaxCP() const { return maxCp; }
  void SubtractCP(int v);
  void SetCPPerLock(int v) { cpPerLock = v; }
  int GetCPPerLock() const { return cpPerLock; }
  void SetAttack(int v) { attack = v; }
  int GetAttack() const { return attack; }
  void SetDurability(int v) { durability = v; }
  int GetDurability() const { return durability; }
  void SetRateOfFire(int v) { rateOfFire = v; }
  int GetRateOfFire() const { return rateOfFire; }
  void SetHoming(int v) { homing = v; }
  int GetHoming() const { return homing; }
  // Also the acceleration: 0.1 at mobility 1, 0.01 more per point.
  void SetMobility(int m);
  void SetMaxAmmo(int v) { maxAmmo = v; }
  void SetAmmo(int v);
  int GetAmmo() const { return ammo; }
  void AddAmmo(int d);
  void SetMoney(int v) { money = v; }
  int GetMoney() const { return money; }
  void SetEnemySide() { enemySide = 1; }
  int IsEnemySide() const { return enemySide; }
  void SetPlayer(int v) { isPlayer = v; }
  int IsPlayer() const { return isPlayer; }
  void SetWeaponName(std::string name) { weaponName = std::move(name); }
  std::string GetWeaponName() const { return weaponName; }
  void SetRoute(const std::vector<plat::Vec3>& points) { route = points; }
  // Yaw y, pitch x, roll z in degrees.
  void SetRotationDegrees(const plat::Vec3& angle);
  // The position raised by half the model's height; the address is the tank's lock key.
  plat::Vec3* GetAimPoint();

  CModel model;
  std::unique_ptr<CCamera> camera;
  std::unique_ptr<CLockOn> lockOn;
  std::unique_ptr<CExplosionEffect> puffs;
  std::unique_ptr<CShotLauncher> launcher;  // null for a weapon name that is no weapon
  plat::Vec3 position;
  plat::Vec3 previousPosition;
  plat::Vec3 aimPoint;
  plat::Vec3 velocity;  // local, z forward
  plat::Vec3 displacement;
  float yawRate = 0;
  float acceleration = 0.135f;
  float turnStep = 0.04f;
  plat::Quat orientation;
  float sightRange = 10.0f;
  plat::Matrix world;
  plat::Vec3 cameraEye, cameraLookAt, cameraUp;  // in tank space
  plat::Vec3 positionOverride;                  // a component of 0: no change
  int enemySide = 0;
  plat::Vec3 targetPosition;
  int isPlayer = 0;
  CTimer aiTimers[10];
  int moveStep = 0, fireStep = 0;
  int hp = 100, maxHp = 0;
  int cp = 10, maxCp = 10;
  int cpPerLock = 2;
  int attack = 0, durability = 0, mobility = 0, rateOfFire = 0, homing = 0;
  int ammo = 0, maxAmmo = 0;
  CTimer reloadTimer;
  CTimer shotTimer;  // its frame counter counts fire attempts since the last shot
  std::string weaponName;
  int money = 0;
  std::vector<plat::Vec3> route;
  size_t routeCursor = 0;  // the route point being driven to

 protected:
  // Turns a tenth of the way towards the point, on the level.
  void TurnTowards(const plat::Vec3& point);
  // A homing volley at the locked targets when there are any.
  void FireAtLocks();

 private:
  static CSoundManager* soundManager;
  int Fire(FireParams& params, bool homingVolley);
  void RunAction(ModelAction& action);
  void RunTurnLeft();
  void RunTurnRight();
  void RunNoTurn();
  void RunFall(ModelAction& action);
  void RunExplode(ModelAction& action);
};
