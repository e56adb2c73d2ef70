// The laser: long "Lazer1.x" shots, the fire sound "レーザー", hit sounds and no puffs.
#pragma once
#include "battle/ShotLauncher.h"

class CLaserLauncher : public CShotLauncher {
 public:
  void Fire(const FireParams& params) override;
  int LoadShotModel(int flag) override;
  void HitTestBox(const plat::Vec3* targetPosition, plat::Vec3 boxMin, plat::Vec3 boxMax,
                  plat::Vec3* outPosition, int* damageSum) override;
  void HitTestBoxes(const std::vector<ShotBox>& boxes) override;
  void HitTestMesh(const plat::Mesh* mesh) override;
};
