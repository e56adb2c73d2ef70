// Explosion puffs: short-lived copies of one shared explosion mesh, enlarged and placed at a
// point, fading with their life. The mesh is loaded once per scene in four sizes.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Model.h"
#include "engine/Timer.h"
#include "platform/Math.h"

class CSoundManager;

// The state all effects share.
struct ExplosionMeshes {
  std::string fileName;
  CSoundManager* soundManager = nullptr;
  // 0: the file as loaded; 1, 2, 3: its positions times 0.9, 0.8, 0.6, sharing 0's materials.
  std::vector<std::unique_ptr<MeshRecord>> variants;
};

ExplosionMeshes& GetExplosionMeshes();
int LoadExplosionMeshes(const std::string& fileName);
int ReleaseExplosionMeshes();

struct ExplosionInstance {
  int life = 200;
  plat::Matrix placeMatrix;
  plat::Matrix world;
  int variant = 1;
  CTimer timer;
};

class CExplosionEffect : public CModel {
 public:
  CExplosionEffect() = default;

  static int SetSoundManager(CSoundManager* soundManager);

  int InitDeviceObjects();
  int RestoreDeviceObjects(int step);
  int InvalidateDeviceObjects() { return 0; }
  void AddAt(const plat::Vec3& point);
  int UpdateFrame();
  int Render();

  int lifeStep = 20;
  std::vector<ExplosionInstance> puffs;
};
