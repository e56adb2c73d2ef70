/*
 * Keeps a tank's live shots in one vector from the muzzle to their removal. Firing appends them
 * with a copy of the tank's pose, velocity and damage; each move advances them by a fixed step and
 * stores the matrix and displacement that the next move, the drawing and the hit tests use. The
 * tests add the shared model's bounds to a shot's position, so the model has to be loaded first.
 * Homing shots keep a pointer to their target, which must stay valid until ForgetTarget clears it.
 */
#include "battle/ShotLauncher.h"

#include <cmath>

#include "engine/SoundManager.h"

namespace {

constexpr size_t kReservedShots = 128;
constexpr size_t kReservedPuffs = 32;

// One edge of the shot has crossed one x or z face of the box by less than 0.5.
bool CrossesFace(const plat::Vec3& smin, const plat::Vec3& smax, const plat::Vec3& boxMin,
                 const plat::Vec3& boxMax) {
  const bool zOverlap = smin.z < boxMax.z && smax.z > boxMin.z;
  const bool xOverlap = smin.x < boxMax.x && smax.x > boxMin.x;
  // Height plays no part. For a box from x 0 to 4 that overlaps in z, a shot whose low edge is at
  // 3.7 hits; at 3.4 it is too deep to count for that face.
  return (zOverlap && ((boxMax.x - 0.5f < smin.x && smin.x < boxMax.x) ||
                       (boxMin.x < smax.x && smax.x < boxMin.x + 0.5f))) ||
         (xOverlap && ((boxMin.z < smax.z && smax.z < boxMin.z + 0.5f) ||
                       (boxMax.z - 0.5f < smin.z && smin.z < boxMax.z)));
}

bool IsFinite(const plat::Quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

}  // namespace

bool RotationTowards(const plat::Vec3& eye, const plat::Vec3& at, plat::Quat* rotation) {
  const plat::Matrix view = plat::MatrixLookAtLH(eye, at, plat::Vec3(0, 1, 0));
  plat::Matrix inverse;
  if (!plat::MatrixInverse(view, &inverse)) return false;
  const plat::Quat q = plat::QuaternionRotationMatrix(inverse);
  // On failure *rotation stays untouched, so a caller can preset its fallback, as TurnTowards
  // does.
  if (!IsFinite(q)) return false;
  *rotation = q;
  return true;
}

CSoundManager* CShotLauncher::soundManager = nullptr;

int CShotLauncher::RegisterSounds(CSoundManager* manager) {
  // Stored before the null check, so registering null silences every launcher.
  soundManager = manager;
  if (!manager) return 0;
  manager->Load("SE\\Hit1.wav", "ヒット", 1, 0, 0, 0);
  manager->Load("SE\\Laser1.wav", "レーザー", 1, 0, 0, 0);
  manager->Load("SE\\MissileEx.wav", "ミサイル", 1, 0, 0, 0);
  // Refused: the file is registered under "ミサイル" already. No launcher plays this key.
  manager->Load("SE\\MissileEx.wav", "ガトリング", 1, 0, 0, 0);
  return 0;
}

void CShotLauncher::PlaySound(const char* key) {
  if (soundManager) soundManager->Play(key);
}

CShotLauncher::CShotLauncher() : puffs(std::make_unique<CExplosionEffect>()) {
  shots.reserve(kReservedShots);
  puffs->puffs.reserve(kReservedPuffs);
}

CShotLauncher::~CShotLauncher() { shotModel.DeleteActions(); }

void CShotLauncher::Fire(const FireParams& params) {
  AppendShots(params);
  PlaySound("ミサイル");
}

// Builds one shot as a pattern and pushes a copy for each target. The shots of a volley share the
// muzzle and each carries the full damage.
void CShotLauncher::AppendShots(const FireParams& params) {
  ShotEntry shot;
  shot.position = params.position;
  shot.orientation = params.orientation;
  shot.velocity = params.velocity;
  shot.extraTransform = params.extraTransform;
  shot.damage = params.damage;
  shot.homingTime = params.homingTime;
  shot.speedScale = 0.06f;
  shot.world = plat::MatrixMultiply(
      plat::MatrixAffineTransformation(1.25f, nullptr, &shot.orientation, &shot.position), shot.extraTransform);
  // The muzzle: half a unit up and half a unit beyond the shot's own length, in shot space.
  const float length = shotModel.GetBoundsMax().z - shotModel.GetBoundsMin().z;
  const plat::Vec3 muzzle(0, 0.5f, length + 0.5f);
  // A normal transform ignores translation but keeps the 1.25 scale: for a shot 2 long the offset
  // of 2.5 becomes 3.125 ahead of the tank.
  shot.position += plat::Vec3TransformNormal(muzzle, shot.world);
  // Holds until the first MoveShots, which rebuilds world from position and puts the extra
  // transform into renderMatrix only.
  shot.world = plat::MatrixMultiply(plat::MatrixTranslation(muzzle.x, muzzle.y, muzzle.z), shot.world);
  shot.renderMatrix = shot.world;
  if (params.targets.empty()) {
    shot.homing = 0;
    shot.target = nullptr;
    shot.timer.Start();
    shots.push_back(shot);
    return;
  }
  for (const plat::Vec3* target : params.targets) {
    shot.homing = 1;
    shot.target = target;
    shot.timer.Start();
    shots.push_back(shot);
  }
}

int CShotLauncher::LoadShotModel(int) {
  LoadModel("Missile1.x", 30);
  return 0;
}

void CShotLauncher::LoadModel(const char* file, int puffLifeStep) {
  shotModel.RestoreDeviceObjects(file);
  puffs->InitDeviceObjects();
  puffs->RestoreDeviceObjects(puffLifeStep);
}

int CShotLauncher::MoveShots() {
  puffs->UpdateFrame();
  for (ShotEntry& shot : shots) {
    // Drag and push settle at a steady speed: v = 0.9v + 1 tends to 10, or to 5 while steering.
    // With speedScale 0.06 and the matrix's 1.25 scale that is 0.75 or 0.375 units a step.
    shot.velocity *= 0.9f;
    bool steering = false;
    plat::Vec3 toTarget;
    if (!shot.homing) {
      shot.velocity.z += 1.0f;
    } else {
      // Taken before the move, since the snap below needs the side on which the target lay.
      toTarget = *shot.target - shot.position;
      const float t = shot.timer.GetTotalElapsed();
      // The first 0.4 s are flown straight, so a homingTime of 0.4 or less never steers.
      steering = t >= 0.4f && t < shot.homingTime;
      shot.velocity.z += steering ? 0.5f : 1.0f;
    }
    // Uses the matrix of the previous step; a turn made below shows in the next move.
    shot.displacement = plat::Vec3TransformNormal(shot.velocity * shot.speedScale, shot.world);
    shot.position += shot.displacement;
    if (steering) {
      const plat::Vec3& target = *shot.target;
      // With no direction to the target the shot keeps its heading.
      if (!RotationTowards(shot.position, target, &shot.goal)) shot.goal = shot.orientation;
      shot.orientation = plat::QuaternionSlerp(shot.orientation, shot.goal, 0.2f);
      // An axis on which the shot has reached or passed the target holds it there.
      float* p[3] = {&shot.position.x, &shot.position.y, &shot.position.z};
      // With the target at x 5, a shot going from 4.8 to 5.1 has d 0.2 and is put back to 5.
      const float d[3] = {toTarget.x, toTarget.y, toTarget.z};
      const float goal[3] = {target.x, target.y, target.z};
      for (int k = 0; k < 3; ++k)
        if ((d[k] >= 0 && *p[k] >= goal[k]) || (d[k] < 0 && *p[k] < goal[k])) *p[k] = goal[k];
    }
    shot.world = plat::MatrixAffineTransformation(1.25f, nullptr, &shot.orientation, &shot.position);
    shot.renderMatrix = plat::MatrixMultiply(shot.world, shot.extraTransform);
  }
  return 0;
}

int CShotLauncher::RenderShots() {
  for (const ShotEntry& shot : shots) {
    shotModel.SetWorldMatrix(&shot.renderMatrix.m[0][0]);
    shotModel.Render();
  }
  puffs->Render();
  return 0;
}

int CShotLauncher::InvalidateShots() {
  shotModel.InvalidateDeviceObjects();
  puffs->InvalidateDeviceObjects();
  return 0;
}

// Live shots stay in the vector; only the shared model's actions go.
void CShotLauncher::DeleteShots() { shotModel.DeleteActions(); }

// Erasing moves the next shot into slot i and invalidates references from there on, so the loops
// that call this do not advance i and read the shot beforehand.
void CShotLauncher::RemoveShot(size_t i, const plat::Vec3* puffAt, int feedback) {
  if ((feedback & kPuff) && puffAt) puffs->AddAt(*puffAt);
  if (feedback & kSound) PlaySound("ヒット");
  shots.erase(shots.begin() + static_cast<std::ptrdiff_t>(i));
}

void CShotLauncher::HitTestBox(const plat::Vec3* targetPosition, plat::Vec3 boxMin, plat::Vec3 boxMax,
                               plat::Vec3* outPosition, int* damageSum) {
  HitBox(targetPosition, boxMin, boxMax, outPosition, damageSum, kPuff | kSound);
}

void CShotLauncher::HitBox(const plat::Vec3* targetPosition, const plat::Vec3& boxMin, const plat::Vec3& boxMax,
                           plat::Vec3* outPosition, int* damageSum, int feedback) {
  const plat::Vec3 lo = shotModel.GetBoundsMin(), hi = shotModel.GetBoundsMax();
  for (size_t i = 0; i < shots.size();) {
    const ShotEntry& shot = shots[i];
    if (!CrossesFace(shot.position + lo, shot.position + hi, boxMin, boxMax)) {
      ++i;
      continue;
    }
    // -1 means no hit yet, which ApplyDamage ignores: hits of 30 and 20 take it to 30, then 50.
    if (damageSum) *damageSum = (*damageSum == -1 ? 0 : *damageSum) + shot.damage;
    if (outPosition && targetPosition) *outPosition = *targetPosition;
    RemoveShot(i, targetPosition, feedback);
  }
}

void CShotLauncher::HitTestBoxes(const std::vector<ShotBox>& boxes) { HitBoxes(boxes, kPuff | kSound); }

void CShotLauncher::HitBoxes(const std::vector<ShotBox>& boxes, int feedback) {
  const plat::Vec3 lo = shotModel.GetBoundsMin(), hi = shotModel.GetBoundsMax();
  for (const ShotBox& box : boxes) {
    for (size_t i = 0; i < shots.size();) {
      const ShotEntry& shot = shots[i];
      if (!CrossesFace(shot.position + lo, shot.position + hi, box.first, box.second)) {
        ++i;
        continue;
      }
      // One and a half moves back along the path, so the puff appears before the surface, not
      // inside it.
      const plat::Vec3 puffAt = shot.position - shot.displacement * 1.5f;
      RemoveShot(i, &puffAt, feedback);
    }
  }
}

void CShotLauncher::CullShots(plat::Vec3 areaMin, plat::Vec3 areaMax) {
  const plat::Vec3 lo = shotModel.GetBoundsMin(), hi = shotModel.GetBoundsMax();
  for (size_t i = 0; i < shots.size();) {
    const plat::Vec3 smin = shots[i].position + lo, smax = shots[i].position + hi;
    // With areaMax.x 50, a shot whose high edge is at 49.8 goes, without puff or sound.
    if (smin.x < areaMin.x + 0.3f || smax.x > areaMax.x - 0.3f || smin.z < areaMin.z + 0.3f ||
        smax.z > areaMax.z - 0.3f) {
      shots.erase(shots.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

void CShotLauncher::HitTestMesh(const plat::Mesh* mesh) { HitMesh(mesh, kPuff); }

void CShotLauncher::HitMesh(const plat::Mesh* mesh, int feedback) {
  if (!mesh) return;
  for (size_t i = 0; i < shots.size();) {
    const ShotEntry& shot = shots[i];
    // Two diagonal probes; distances are in units of the (unnormalised) directions. Only the
    // nearest hit matters, and only whether it is nearer than 0.5.
    plat::MeshHit hit;
    // The direction is about 1.41 long, so 0.5 reaches about 0.71 units.
    bool near = mesh->IntersectNearest(shot.position, plat::Vec3(-1, 0, -1), &hit, 0.5f) && hit.distance < 0.5f;
    if (!near)
      near = mesh->IntersectNearest(shot.position, plat::Vec3(1, 0, 1), &hit, 0.5f) && hit.distance < 0.5f;
    if (!near) {
      ++i;
      continue;
    }
    const plat::Vec3 puffAt = shot.position - shot.displacement * 1.5f;
    RemoveShot(i, &puffAt, feedback);
  }
}

// MoveShots dereferences the target of every homing shot, so both fields are cleared together. A
// null key matches only straight shots and changes nothing.
void CShotLauncher::ForgetTarget(const plat::Vec3* key) {
  for (ShotEntry& shot : shots) {
    if (shot.target != key) continue;
    shot.homing = 0;
    shot.target = nullptr;
  }
}
