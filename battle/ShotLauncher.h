// A tank's weapon: fires straight shots or one homing shot per locked target from the muzzle,
// moves them (acceleration, a homing turn, snapping onto the target), draws them with one
// shared shot model and removes them when they hit a tank's box or the stage mesh or leave
// the stage area. The subclasses differ in shot model, puff life, fire sound and hit feedback.
#pragma once
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "engine/ExplosionEffect.h"
#include "engine/Model.h"
#include "engine/Timer.h"
#include "platform/Math.h"
#include "platform/XMesh.h"

class CSoundManager;

// What a tank hands its launcher for one fire.
struct FireParams {
  plat::Vec3 position;        // the firing tank's
  plat::Quat orientation;     // the firing tank's
  plat::Vec3 velocity;        // the firing tank's local velocity (z forward); the shots start with it
  plat::Matrix extraTransform;  // the tank model's translation matrix, drawn behind each shot
  std::span<const plat::Vec3* const> targets;  // aim points of the locked targets; empty: straight
  int damage = 0;
  float homingTime = 0;       // seconds after which a homing shot stops steering
};

// One live shot.
struct ShotEntry {
  int homing = 0;  // 1: steers to target
  plat::Vec3 position;
  plat::Vec3 velocity;  // local, z forward
  plat::Matrix extraTransform;
  plat::Matrix world;         // scale 1.25, orientation, position
  plat::Matrix renderMatrix;  // world x extraTransform
  const plat::Vec3* target = nullptr;
  plat::Quat orientation;
  plat::Quat goal;
  CTimer timer;  // since firing
  int damage = 0;
  float homingTime = 0;
  float speedScale = 0.06f;
  plat::Vec3 displacement;  // world displacement of the last move
};

// A box by its two corners.
using ShotBox = std::pair<plat::Vec3, plat::Vec3>;

// The rotation that turns +z from `eye` towards `at` (the inverse of a left-handed look-at
// view with y up). False when there is no such direction: `at` is `eye` or straight above or
// below it.
bool RotationTowards(const plat::Vec3& eye, const plat::Vec3& at, plat::Quat* rotation);

class CShotLauncher {
 public:
  // Keeps the sound manager for every launcher and registers the shot sounds.
  static int RegisterSounds(CSoundManager* soundManager);

  CShotLauncher();
  virtual ~CShotLauncher();
  CShotLauncher(const CShotLauncher&) = delete;
  CShotLauncher& operator=(const CShotLauncher&) = delete;

  virtual void Fire(const FireParams& params);
  virtual int LoadShotModel(int flag);
  virtual int MoveShots();
  virtual int RenderShots();
  virtual int InvalidateShots();
  virtual void DeleteShots();
  // The shots against one tank's world box: a hit adds its damage to *damageSum (-1 counting
  // as 0) and writes *targetPosition into *outPosition.
  virtual void HitTestBox(const plat::Vec3* targetPosition, plat::Vec3 boxMin, plat::Vec3 boxMax,
                          plat::Vec3* outPosition, int* damageSum);
  // Removes the shots that come within 0.3 of the area's x-z edges.
  virtual void CullShots(plat::Vec3 areaMin, plat::Vec3 areaMax);
  virtual void HitTestBoxes(const std::vector<ShotBox>& boxes);
  // The shots against the stage mesh; nothing without a mesh.
  virtual void HitTestMesh(const plat::Mesh* mesh);

  plat::Vec3 GetShotBoundsMin() const { return shotModel.GetBoundsMin(); }
  plat::Vec3 GetShotBoundsMax() const { return shotModel.GetBoundsMax(); }
  // The shots homing on the key fly on straight, before the target goes away.
  void ForgetTarget(const plat::Vec3* key);

  CModel shotModel;
  std::vector<ShotEntry> shots;
  std::unique_ptr<CExplosionEffect> puffs;

 protected:
  enum Feedback { kPuff = 1, kSound = 2 };
  static CSoundManager* soundManager;
  static void PlaySound(const char* key);
  void AppendShots(const FireParams& params);
  void LoadModel(const char* file, int puffLifeStep);
  void HitBox(const plat::Vec3* targetPosition, const plat::Vec3& boxMin, const plat::Vec3& boxMax,
              plat::Vec3* outPosition, int* damageSum, int feedback);
  void HitBoxes(const std::vector<ShotBox>& boxes, int feedback);
  void HitMesh(const plat::Mesh* mesh, int feedback);

 private:
  void RemoveShot(size_t i, const plat::Vec3* puffAt, int feedback);
};
