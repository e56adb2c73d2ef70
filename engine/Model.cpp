/*
 * Loads .x meshes into one process-wide cache keyed by file name and draws them through model
 * objects that hold a plain pointer to a cached record. SetupModelSystem has to run before a load,
 * because the device and folders come from the cache. Load then finds or creates the record and
 * copies its box into the model, the position and rotation setters rebuild the world matrix, and
 * Render passes matrix, materials and mesh to the device. Models of the same file share one
 * record, so what Render writes into its materials is seen by the others.
 */
#include "engine/Model.h"

#include <cstring>

#include "platform/Encoding.h"
#include "platform/Result.h"

namespace {
const char kNothing[] = "Nothing";
const char kMeshFolder[] = "GameData\\XFile\\";
const char kTextureFolder[] = "GameData\\Texture\\";

// The mesh's box under the device's world, view and projection lies outside the view.
bool OutsideView(const plat::GfxDevice& device, const plat::Mesh& mesh) {
  // Reads the transforms from the device, so the model's world matrix must already be set there,
  // as must this frame's view and projection.
  plat::Vec3 lo, hi;
  mesh.BoundingBox(&lo, &hi);
  const plat::Matrix wvp = plat::MatrixMultiply(
      plat::MatrixMultiply(device.GetTransform(plat::TransformKind::World), device.GetTransform(plat::TransformKind::View)),
      device.GetTransform(plat::TransformKind::Projection));
  return plat::BoxOutsideView(lo, hi, wvp);
}
}  // namespace

MeshCache& GetMeshCache() {
  static MeshCache cache;
  return cache;
}

void SetMeshTextureLoader(MeshTextureLoader loader) { GetMeshCache().textureLoader = std::move(loader); }

int SetupModelSystem(plat::GfxDevice* device) {
  MeshCache& cache = GetMeshCache();
  cache.device = device;
  cache.meshFolder = kMeshFolder;
  cache.textureFolder = kTextureFolder;
  return 0;
}

// Models keep plain pointers to the records destroyed here. With the device cleared, Render
// returns before it touches such a pointer, but a model needs Load again once a new device is set.
int ReleaseMeshCache() {
  MeshCache& cache = GetMeshCache();
  cache.meshes.clear();
  cache.device = nullptr;
  return 0;
}

// The record is cached even when its file did not load, so later requests for that name find a
// record without a mesh and do not try the disk again.
int PreloadMesh(const std::string& name) {
  MeshCache& cache = GetMeshCache();
  if (cache.meshes.count(name)) return 0;
  auto record = std::make_unique<MeshRecord>();
  LoadMeshRecord(record.get(), name);
  cache.meshes[name] = std::move(record);
  return 0;
}

int LoadMeshRecord(MeshRecord* record, const std::string& name) {
  record->fileName = name;
  LoadMeshFile(record, name);
  return 0;
}

// On failure the record keeps a null mesh and, if it was new, null material arrays; Render tests
// the mesh first and so does not reach them.
int LoadMeshFile(MeshRecord* record, const std::string& name) {
  MeshCache& cache = GetMeshCache();
  plat::MeshData data;
  if (!plat::LoadXMeshFromFile(plat::GamePathToFs(cache.meshFolder + name), &data, nullptr))
    return E_FAIL;
  plat::OptimizeMesh(&data);
  // A mesh without texture coordinates gets normals of its own, as one without normals did.
  if (data.hasNormals && !data.hasTexCoords) plat::ComputeNormals(&data);

  // Copied before the mesh data is moved into Create, since the materials are still needed below.
  std::vector<plat::MeshMaterial> fileMaterials = data.materials;
  std::unique_ptr<plat::Mesh> mesh = plat::Mesh::Create(cache.device, std::move(data), nullptr);
  if (!mesh) return E_FAIL;
  record->mesh = std::move(mesh);

  const uint32_t count = static_cast<uint32_t>(fileMaterials.size());
  record->materials = std::make_shared<std::vector<plat::Material>>(count);
  record->textures = std::make_shared<std::vector<std::unique_ptr<plat::Texture>>>(count);
  record->materialCount = count;
  for (uint32_t i = 0; i < count; ++i) {
    plat::Material m = fileMaterials[i].material;
    m.ambient = m.diffuse;
    (*record->materials)[i] = m;
    const std::string& texture = fileMaterials[i].textureFile;
    if (!texture.empty() && cache.textureLoader)
      (*record->textures)[i] = cache.textureLoader(cache.device, cache.textureFolder + texture);
  }
  // Materials that differ only in colour: one draw, lit as the subsets would be (the ambient
  // colour is the diffuse one, as set above).
  bool textured = false;
  // A texture that could not be made leaves a null entry and counts as untextured here, so such a
  // mesh may still be merged into one draw.
  for (const auto& texture : *record->textures) textured = textured || texture != nullptr;
  if (cache.mergeUntexturedSubsets && count > 1 && !textured) record->mesh->ColorByMaterials(*record->materials);
  return 0;
}

int ComputeMeshBounds(MeshRecord* record) {
  if (record->mesh) {
    record->mesh->BoundingBox(&record->boundsMin, &record->boundsMax);
  } else {
    record->boundsMin = record->boundsMax = plat::Vec3(0, 0, 0);
  }
  return 0;
}

// Only the mesh is set; sharing materials, textures and their count with the source record is left
// to the caller.
int CloneScaledMesh(MeshRecord* target, const plat::Mesh* source, float factor) {
  target->mesh = source ? source->CloneScaled(factor) : nullptr;
  return 0;
}

void ModelAction::Reset() {
  id = 0;
  for (int& c : counters) c = 0;
  vector = plat::Vec3(0, 0, 0);
  timer.Start();
}

// ---------------------------------------------------------------------------------------

CModel::CModel() : fileName(kNothing) {
  // A new model starts with one action of id 0, so HasAction(0) gives 1 until that action is
  // removed or cleared.
  auto action = std::make_unique<ModelAction>();
  action->Reset();
  actions.push_back(std::move(action));
}

CModel::~CModel() { DeleteActions(); }

int CModel::RestoreDeviceObjects(const std::string& name) {
  Load(name);
  return 0;
}

int CModel::Load(const std::string& name) {
  fileName = name;
  if (name == kNothing) {
    meshRecord = nullptr;
    boundsMin = boundsMax = plat::Vec3(0, 0, 0);
    return 0;
  }
  MeshCache& cache = GetMeshCache();
  auto it = cache.meshes.find(name);
  // The cache owns the record through a unique_ptr, so its address stays the same while other
  // meshes are added.
  if (it == cache.meshes.end()) {
    auto record = std::make_unique<MeshRecord>();
    LoadMeshRecord(record.get(), name);
    it = cache.meshes.emplace(name, std::move(record)).first;
  }
  MeshRecord* record = it->second.get();
  ComputeMeshBounds(record);
  meshRecord = record;
  boundsMin = record->boundsMin;
  boundsMax = record->boundsMax;
  return 0;
}

int CModel::UpdateFrame() {
  for (const auto& action : actions) {
    if (action->id == 0) {
      // The plain action has nothing to do.
    }
  }
  return 0;
}

int CModel::Render() {
  plat::GfxDevice* device = GetMeshCache().device;
  if (!device || !meshRecord || !meshRecord->mesh) return 0;
  plat::Mesh& mesh = *meshRecord->mesh;
  device->SetVertexFormat(mesh.DrawFormat());
  device->SetTransform(plat::TransformKind::World, world);
  // The materials belong to the shared record: every model sets its own alpha anew.
  const float a = static_cast<float>(alpha) * 0.004f;
  // Alpha 250 gives about 1.0 and the default 255 about 1.02.
  for (uint32_t i = 0; i < meshRecord->materialCount; ++i) {
    plat::Material& m = (*meshRecord->materials)[i];
    m.diffuse.a = m.ambient.a = m.specular.a = m.emissive.a = a;
  }
  // This test must follow the SetTransform call above, or the box would be judged with the world
  // matrix of whatever was drawn before.
  if (GetMeshCache().skipModelsOutsideView && OutsideView(*device, mesh)) {
    device->SetStreamSource(nullptr, 0);
    device->SetTexture(0, nullptr);
    return 0;
  }
  if (mesh.MaterialColored() && meshRecord->materialCount > 0) {
    // The colours are in the vertices: the material gives the alpha.
    device->SetMaterial((*meshRecord->materials)[0]);
    mesh.DrawAll();
    device->SetStreamSource(nullptr, 0);
    device->SetTexture(0, nullptr);
    return 0;
  }
  for (uint32_t i = 0; i < meshRecord->materialCount; ++i) {
    plat::Material& m = (*meshRecord->materials)[i];
    device->SetMaterial(m);
    if (plat::Texture* texture = (*meshRecord->textures)[i].get()) device->SetTexture(0, texture);
    meshRecord->mesh->DrawSubset(i);
    // Clearing the texture keeps a following subset without one from being drawn with this one.
    device->SetTexture(0, nullptr);
  }
  device->SetStreamSource(nullptr, 0);
  device->SetTexture(0, nullptr);
  return 0;
}

void CModel::SetPosition(const plat::Vec3& p) {
  position = p;
  UpdateWorldMatrix();
}

void CModel::SetPositionXYZ(float x, float y, float z) { SetPosition(plat::Vec3(x, y, z)); }

void CModel::SetRotation(const plat::Vec3& degrees) {
  rotation = degrees;
  UpdateWorldMatrix();
}

void CModel::SetRotationXYZ(float x, float y, float z) { SetRotation(plat::Vec3(x, y, z)); }

void CModel::AddRotation(const plat::Vec3& degrees) {
  rotation += degrees;
  UpdateWorldMatrix();
}

// Rotation is applied first and translation second, so the model turns about its own origin and
// not about the world's.
void CModel::UpdateWorldMatrix() {
  const float toRadian = 0.017453292f;
  rotationMatrix = plat::MatrixRotationYawPitchRoll(rotation.y * toRadian, rotation.x * toRadian,
                                                    rotation.z * toRadian);
  translationMatrix = plat::MatrixTranslation(position.x, position.y, position.z);
  world = plat::MatrixMultiply(rotationMatrix, translationMatrix);
}

plat::Vec3 CModel::GetWorldPosition() const { return {world.m[3][0], world.m[3][1], world.m[3][2]}; }
// The box is only moved, not rotated: a minimum of (-1, 0, -1) at position (10, 0, 5) gives (9, 0,
// 4) whatever the rotation.
plat::Vec3 CModel::GetWorldBoundsMin() const { return GetWorldPosition() + boundsMin; }
plat::Vec3 CModel::GetWorldBoundsMax() const { return GetWorldPosition() + boundsMax; }

// Looks the mesh up by file name, so a record given through SetMeshRecord has no effect here.
plat::Mesh* CModel::GetMesh() const {
  const MeshCache& cache = GetMeshCache();
  auto it = cache.meshes.find(fileName);
  return it == cache.meshes.end() ? nullptr : it->second->mesh.get();
}

// Position and rotation keep their old values, so the next setter call rebuilds the world matrix
// from them and replaces this one.
void CModel::SetWorldMatrix(const float* sixteen) { std::memcpy(world.m, sixteen, sizeof world.m); }

int CModel::HasAction(int id) const {
  for (const auto& action : actions)
    if (action->id == id) return 1;
  return 0;
}

// The action comes back with id 0 and the caller gives it its number. The pointer survives growth
// of the list, but after removal the same object may be handed out again as another action.
ModelAction* CModel::AppendAction() {
  std::unique_ptr<ModelAction> action;
  if (spareActions.empty()) {
    action = std::make_unique<ModelAction>();
  } else {
    action = std::move(spareActions.back());
    spareActions.pop_back();
  }
  action->Reset();
  actions.push_back(std::move(action));
  return actions.back().get();
}

// Takes out just the first action with this id; the return is needed because erase invalidates the
// iterator.
void CModel::RemoveAction(int id) {
  for (auto it = actions.begin(); it != actions.end(); ++it) {
    if ((*it)->id == id) {
      spareActions.push_back(std::move(*it));
      actions.erase(it);
      return;
    }
  }
}

void CModel::ClearActions() {
  for (auto& action : actions) spareActions.push_back(std::move(action));
  actions.clear();
}

void CModel::DeleteActions() {
  actions.clear();
  actions.shrink_to_fit();
  spareActions.clear();
  spareActions.shrink_to_fit();
}

// With a wall at x = -50, a box minimum of -49.8 lies within 0.3 of it and x becomes -49.1. The
// new coordinate depends on the wall alone, not on the box's size, and when both walls of an axis
// apply the maximum side wins.
int CModel::ClampInsideBounds(const plat::Vec3& a, const plat::Vec3& b, plat::Vec3* p) const {
  const plat::Vec3 m = GetWorldBoundsMin(), M = GetWorldBoundsMax();
  if (m.x + 0.3f > a.x) p->x = m.x + 0.9f;
  if (M.x - 0.3f < b.x) p->x = M.x - 0.9f;
  if (m.z + 0.3f > a.z) p->z = m.z + 0.9f;
  if (M.z - 0.3f < b.z) p->z = M.z - 0.9f;
  return 0;
}

int CModel::PushOutOfBox(const plat::Vec3& a, const plat::Vec3& b, plat::Vec3* p) const {
  const plat::Vec3 m = GetWorldBoundsMin(), M = GetWorldBoundsMax();
  if (m.z < b.z && M.z > a.z) {
    if (m.x < b.x && m.x + 0.5f > b.x) p->x = m.x - 0.3f;
    if (M.x > a.x && M.x - 0.5f < a.x) p->x = M.x + 0.3f;
  }
  if (m.x < b.x && M.x > a.x) {
    if (M.z > a.z && M.z - 0.5f < a.z) p->z = M.z + 0.3f;
    if (m.z < b.z && m.z + 0.5f > b.z) p->z = m.z - 0.3f;
  }
  return 0;
}
