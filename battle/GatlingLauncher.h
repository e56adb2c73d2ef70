// The gatling: small "GatlingMissile1.x" shots, silent firing, hit sounds and no puffs.
#pragma once
#include "battle/ShotLauncher.h"

class CGatlingLauncher : public CShotLauncher {
 public:
  void Fire(const FireParams& params) override;
  int LoadShotModel(int flag) override;
  void HitTestBox(const plat::Vec3* targetPosition, plat::Vec3 boxMin, plat::Vec3 boxMax,
                  plat::Vec3* outPosition, int* damageSum) override;
  void HitTestBoxes(const std::vector<ShotBox>& boxes) override;
  void HitTestMesh(const plat::Mesh* mesh) override;
};
