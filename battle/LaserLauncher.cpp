/*
 * Appends the shots through the shared step and then plays the fire sound, once per Fire call
 * however many shots were added. The hit tests forward to shared helpers with kSound as their only
 * effect flag.
 */
#include "battle/LaserLauncher.h"

void CLaserLauncher::Fire(const FireParams& params) {
  AppendShots(params);
  PlaySound("レーザー");
}

int CLaserLauncher::LoadShotModel(int) {
  LoadModel("Lazer1.x", 40);
  return 0;
}

void CLaserLauncher::HitTestBox(const plat::Vec3* targetPosition, plat::Vec3 boxMin, plat::Vec3 boxMax,
                                plat::Vec3* outPosition, int* damageSum) {
  HitBox(targetPosition, boxMin, boxMax, outPosition, damageSum, kSound);
}

void CLaserLauncher::HitTestBoxes(const std::vector<ShotBox>& boxes) { HitBoxes(boxes, kSound); }

void CLaserLauncher::HitTestMesh(const plat::Mesh* mesh) { HitMesh(mesh, kSound); }
