/*
 * Loads one explosion mesh in several sizes into shared state and draws each effect's puffs from
 * it. AddAt starts a puff, UpdateFrame ages and removes puffs, and Render draws the remaining ones
 * through CModel with the mesh their variant selects. The meshes must be loaded before anything
 * can be drawn, and releasing them affects all effects at once.
 */
#include "engine/ExplosionEffect.h"

ExplosionMeshes& GetExplosionMeshes() {
  static ExplosionMeshes meshes;
  return meshes;
}

int LoadExplosionMeshes(const std::string& fileName) {
  ExplosionMeshes& shared = GetExplosionMeshes();
  shared.fileName = fileName;
  shared.variants.clear();
  auto full = std::make_unique<MeshRecord>();
  LoadMeshFile(full.get(), fileName);
  // The reference stays valid after the move and while the vector grows, because only the pointer
  // moves and not the record.
  const MeshRecord& base = *full;
  shared.variants.push_back(std::move(full));
  // The order of the factors fixes the variant numbers 1, 2 and 3.
  for (float factor : {0.9f, 0.8f, 0.6f}) {
    auto record = std::make_unique<MeshRecord>();
    record->fileName = base.fileName;
    record->materials = base.materials;
    record->textures = base.textures;
    record->materialCount = base.materialCount;
    record->boundsMin = base.boundsMin;
    record->boundsMax = base.boundsMax;
    CloneScaledMesh(record.get(), base.mesh.get(), factor);
    shared.variants.push_back(std::move(record));
  }
  return 0;
}

int ReleaseExplosionMeshes() {
  // Only the meshes go; the file name and the sound manager stay set.
  GetExplosionMeshes().variants.clear();
  return 0;
}

int CExplosionEffect::SetSoundManager(CSoundManager* soundManager) {
  GetExplosionMeshes().soundManager = soundManager;
  return 0;
}

int CExplosionEffect::InitDeviceObjects() {
  CModel::InitDeviceObjects();
  return 0;
}

int CExplosionEffect::RestoreDeviceObjects(int step) {
  CModel::RestoreDeviceObjects("Nothing");
  lifeStep = step;
  return 0;
}

void CExplosionEffect::AddAt(const plat::Vec3& point) {
  ExplosionInstance puff;
  // Scales by 1.25 and moves to the point, without rotation.
  puff.placeMatrix = plat::MatrixAffineTransformation(1.25f, nullptr, nullptr, &point);
  puff.world = plat::MatrixMultiply(plat::MatrixIdentity(), puff.placeMatrix);
  puff.life = 200;
  puff.variant = 1;
  puff.timer.Start();
  puffs.push_back(puff);
}

int CExplosionEffect::UpdateFrame() {
  for (size_t i = 0; i < puffs.size();) {
    ExplosionInstance& puff = puffs[i];
    // At most one step is taken per frame, however long the frame was. With a lifeStep of 20, a
    // life of 200 lasts ten steps, so at least 2.5 seconds.
    if (puff.timer.GetElapsed() >= 0.25f && puff.life > 0) {
      puff.life -= lifeStep;
      puff.timer.Reset();
    }
    if (puff.life <= 0) {
      puffs.erase(puffs.begin() + static_cast<std::ptrdiff_t>(i));
      // The next puff has moved into index i, so i must not advance, and the reference puff must
      // not be used any more.
      continue;
    }
    if (puff.life <= 200) puff.variant = 1;
    if (puff.life == 140) puff.variant = 2;
    if (puff.life == 100) puff.variant = 3;
    ++i;
  }
  return 0;
}

int CExplosionEffect::Render() {
  plat::GfxDevice* device = GetMeshCache().device;
  if (!device) return 0;
  const ExplosionMeshes& shared = GetExplosionMeshes();
  device->SetRenderState(plat::RenderState::DestBlend, plat::kBlendInvSrcAlpha);
  device->SetVertexFormat(plat::kFvfModel);
  for (const ExplosionInstance& puff : puffs) {
    // After a release the list is empty, so the index is checked and a null record is passed
    // instead.
    MeshRecord* record = puff.variant >= 0 && static_cast<size_t>(puff.variant) < shared.variants.size()
                             ? shared.variants[puff.variant].get()
                             : nullptr;
    SetMeshRecord(record);
    SetWorldMatrix(&puff.world.m[0][0]);
    // Life doubles as the alpha value, which makes the puff fade as it ages.
    SetAlpha(puff.life);
    CModel::Render();
  }
  device->SetRenderState(plat::RenderState::DestBlend, plat::kBlendInvSrcAlpha);
  return 0;
}
