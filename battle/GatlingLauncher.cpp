/*
 * Turns each launcher call into a single call of a shared helper, which does the shot handling.
 * The hit tests pass kSound alone, without kPuff, and that flag argument picks the effects of a
 * hit.
 */
#include "battle/GatlingLauncher.h"

void CGatlingLauncher::Fire(const FireParams& params) { AppendShots(params); }

int CGatlingLauncher::LoadShotModel(int) {
  LoadModel("GatlingMissile1.x", 40);
  return 0;
}

void CGatlingLauncher::HitTestBox(const plat::Vec3* targetPosition, plat::Vec3 boxMin, plat::Vec3 boxMax,
                                  plat::Vec3* outPosition, int* damageSum) {
  HitBox(targetPosition, boxMin, boxMax, outPosition, damageSum, kSound);
}

void CGatlingLauncher::HitTestBoxes(const std::vector<ShotBox>& boxes) { HitBoxes(boxes, kSound); }

void CGatlingLauncher::HitTestMesh(const plat::Mesh* mesh) { HitMesh(mesh, kSound); }
