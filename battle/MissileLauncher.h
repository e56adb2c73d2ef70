// The missile launcher: "Missile1.x" shots, the fire sound "ミサイル", puffs on every hit.
#pragma once
#include "battle/ShotLauncher.h"

class CMissileLauncher : public CShotLauncher {
 public:
  // Puff and hit sound on the stage.
  void HitTestMesh(const plat::Mesh* mesh) override;
};
