// 3-D models: meshes from .x files shared through a per-scene cache by file name, and the
// model object that places one with a position, a rotation in degrees and an alpha, keeps
// its bounding box and a list of numbered actions.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Timer.h"
#include "platform/GfxDevice.h"
#include "platform/Math.h"
#include "platform/XMesh.h"

// One loaded .x file. The material and texture arrays are held through shared pointers so
// that the explosion's size variants can share them with the record they were copied from.
struct MeshRecord {
  std::unique_ptr<plat::Mesh> mesh;  // null when the file did not load
  std::string fileName;
  std::shared_ptr<std::vector<plat::Material>> materials;
  std::shared_ptr<std::vector<std::unique_ptr<plat::Texture>>> textures;  // null entries: untextured
  uint32_t materialCount = 0;
  plat::Vec3 boundsMin, boundsMax;
};

// Makes the texture a material names from its game path (Shift-JIS, folder included); null
// when the file is missing or unreadable. The textures are the meshes' own.
using MeshTextureLoader =
    std::function<std::unique_ptr<plat::Texture>(plat::GfxDevice* device, const std::string& gamePath)>;

struct MeshCache {
  std::map<std::string, std::unique_ptr<MeshRecord>> meshes;
  plat::GfxDevice* device = nullptr;
  std::string meshFolder;
  std::string textureFolder;
  MeshTextureLoader textureLoader;  // empty: every mesh draws untextured
  // Meshes loaded while set that have several materials and no texture are drawn in one call
  // each, their materials' colours carried per vertex (benchmarks and tests compare both).
  bool mergeUntexturedSubsets = true;
  // Models whose box lies wholly outside the view are not handed to the device (they would
  // cover no pixel); benchmarks and tests compare both.
  bool skipModelsOutsideView = true;
};

MeshCache& GetMeshCache();

// The loader of the materials' textures; kept across scenes.
void SetMeshTextureLoader(MeshTextureLoader loader);
// Gives the cache its device and folders; 0.
int SetupModelSystem(plat::GfxDevice* device);
// Drops every record with its mesh and textures and forgets the device; 0.
int ReleaseMeshCache();
// Loads and caches a file when it is not cached yet; 0.
int PreloadMesh(const std::string& name);
// Names the record and loads the file into it (the result is not passed on); 0.
int LoadMeshRecord(MeshRecord* record, const std::string& name);
// Loads meshFolder + name into the record; 0, or E_FAIL when it does not load.
int LoadMeshFile(MeshRecord* record, const std::string& name);
// The record's box from its vertices (zero without mesh); 0.
int ComputeMeshBounds(MeshRecord* record);
// The target's mesh becomes a copy of the source with every position times the factor.
int CloneScaledMesh(MeshRecord* target, const plat::Mesh* source, float factor);

// One numbered action of a model: a flag with a few values and its own timer.
struct ModelAction {
  int id = 0;
  int counters[4] = {0, 0, 0, 0};
  CTimer timer;
  plat::Vec3 vector;
  void Reset();
};

class CModel {
 public:
  CModel();
  ~CModel();
  CModel(const CModel&) = delete;
  CModel& operator=(const CModel&) = delete;

  int InitDeviceObjects() { return 0; }
  int RestoreDeviceObjects(const std::string& name);
  int StartScene() { return 0; }
  int InvalidateDeviceObjects() { return 0; }
  int Load(const std::string& name);
  int UpdateFrame();
  int Render();

  void SetPosition(const plat::Vec3& position);
  void SetPositionXYZ(float x, float y, float z);
  void SetRotation(const plat::Vec3& degrees);
  void SetRotationXYZ(float x, float y, float z);
  void AddRotation(const plat::Vec3& degrees);
  void UpdateWorldMatrix();

  void SetAlpha(int value) { alpha = value; }
  int GetAlpha() const { return alpha; }
  void AddAlpha(int step) { alpha += step; }

  plat::Vec3 GetBoundsMin() const { return boundsMin; }
  plat::Vec3 GetBoundsMax() const { return boundsMax; }
  plat::Vec3* GetBoundsMinPtr() { return &boundsMin; }
  plat::Vec3* GetBoundsMaxPtr() { return &boundsMax; }
  plat::Vec3 GetWorldPosition() const;
  plat::Vec3 GetWorldBoundsMin() const;
  plat::Vec3 GetWorldBoundsMax() const;
  plat::Matrix* GetWorldMatrixPtr() { return &world; }
  void GetTranslationMatrix(plat::Matrix* out) const { *out = translationMatrix; }
  void GetBaseMatrix(plat::Matrix* out) const { *out = baseMatrix; }
  // The mesh of the record cached under the model's file name; null when none is cached.
  plat::Mesh* GetMesh() const;
  void SetMeshRecord(MeshRecord* record) { meshRecord = record; }
  void SetWorldMatrix(const float* sixteen);

  int HasAction(int id) const;
  // A reset action appended to the list; one removed earlier is reused when there is one,
  // so adding and removing actions in steady play allocates nothing.
  ModelAction* AppendAction();
  void RemoveAction(int id);
  void ClearActions();
  // Deletes every action, the removed ones kept for reuse too, and frees the storage.
  void DeleteActions();

  // Run on the arena model: moves the position so that the other box stays inside (x, z).
  int ClampInsideBounds(const plat::Vec3& otherMin, const plat::Vec3& otherMax, plat::Vec3* position) const;
  // Run on an obstacle model: pushes the position out of the obstacle's faces (x, z).
  int PushOutOfBox(const plat::Vec3& otherMin, const plat::Vec3& otherMax, plat::Vec3* position) const;

  std::string fileName;
  MeshRecord* meshRecord = nullptr;
  std::vector<std::unique_ptr<ModelAction>> actions;
  std::vector<std::unique_ptr<ModelAction>> spareActions;  // removed, kept for AppendAction
  int alpha = 255;
  plat::Matrix world;
  plat::Matrix baseMatrix;
  plat::Matrix translationMatrix, rotationMatrix;
  plat::Vec3 rotation;  // degrees: x pitch, y yaw, z roll
  plat::Vec3 position;
  plat::Vec3 boundsMin, boundsMax;
};
