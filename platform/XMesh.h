// Triangle meshes from DirectX .x files (text and binary), in the model vertex format:
// loading, normals, optimising, bounding boxes, scaled copies, ray intersection, drawing.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/GfxDevice.h"
#include "platform/Math.h"

namespace plat {

// One material of a mesh: the colours and power as the file gives them (ambient zero) and
// the texture file it names (bytes as written, empty for none).
struct MeshMaterial {
  Material material;
  std::string textureFile;
};

// A mesh on the CPU: three indices and one material index per face.
struct MeshData {
  std::vector<VertexModel> vertices;
  std::vector<uint32_t> indices;
  std::vector<uint32_t> attributes;
  std::vector<MeshMaterial> materials;
  bool hasNormals = false;    // the file gave normals
  bool hasTexCoords = false;  // the file gave texture coordinates
  uint32_t FaceCount() const { return static_cast<uint32_t>(attributes.size()); }
};

// The faces and vertices one material draws after OptimizeMesh.
struct MeshSubset {
  uint32_t faceStart = 0, faceCount = 0, vertexStart = 0, vertexCount = 0;
};

// Largest .x file read (bigger files do not load) and most vertices a mesh may have
// (indices are 16-bit; a bigger mesh does not load).
constexpr size_t kMaxXFileBytes = size_t{32} << 20;
constexpr uint32_t kMaxMeshVertices = 65535;

// Parses a .x file held in memory: the frame hierarchy flattened with its transforms into
// one mesh, faces fanned into triangles, one material index per face in the file's material
// order. Positions, texture coordinates and winding stay as the file writes them. When the
// file has no normals, identical vertices are merged (OptimizeMesh) and normals computed;
// otherwise the mesh is not optimised yet. False (with a reason) when the data is not a
// well-formed .x file; files over kMaxXFileBytes, compressed files, counts larger than the
// file and data objects of undeclared templates are refused before parsing.
bool LoadXMeshFromMemory(const void* data, size_t size, MeshData* out, std::string* error);
// The same from a file (a UTF-8 path).
bool LoadXMeshFromFile(const std::string& path, MeshData* out, std::string* error);

// Per vertex, the normalised sum of the unit normals of the faces around it.
void ComputeNormals(MeshData* mesh);
// Merges identical vertices, drops unused ones and sorts the faces by material (stable);
// vertices are renumbered in the order the sorted faces first use them.
void OptimizeMesh(MeshData* mesh);
// One entry per material, valid once the faces are sorted by material.
std::vector<MeshSubset> ComputeSubsets(const MeshData& mesh);

// The axis-aligned box of the points; zero for none.
void ComputeBoundingBox(const VertexModel* vertices, size_t count, Vec3* min, Vec3* max);

// One ray hit: the face, the barycentric coordinates (point = v0 + u (v1 - v0) + v (v2 - v0))
// and the distance in units of the ray's direction vector (point = origin + distance * dir).
struct MeshHit {
  uint32_t face = 0;
  float u = 0, v = 0, distance = 0;
};

class MeshRayIndex;

// A mesh with its vertex and index buffers on a device (or on none: then it only answers
// questions and draws nothing).
class Mesh {
 public:
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  // Takes the data as it is (optimise first to draw by subsets). Null when the mesh has
  // more vertices than 16-bit indices reach or its buffers cannot be made.
  static std::unique_ptr<Mesh> Create(GfxDevice* device, MeshData data, std::string* error);

  const MeshData& Data() const { return data_; }
  uint32_t VertexCount() const { return static_cast<uint32_t>(data_.vertices.size()); }
  uint32_t FaceCount() const { return data_.FaceCount(); }
  uint32_t SubsetCount() const { return static_cast<uint32_t>(subsets_.size()); }
  const std::vector<MeshSubset>& Subsets() const { return subsets_; }
  GfxDevice* Device() const { return device_; }
  // The vertex buffer the subsets draw from (null without a device) and its format.
  const VertexBuffer* DrawBuffer() const { return vertexBuffer_.get(); }
  uint32_t DrawFormat() const { return drawFormat_; }

  // Makes the buffers carry each subset's material colours per vertex (kFvfModelColored:
  // diffuse, used as the ambient colour too, and emissive; a vertex two subsets share is
  // doubled), so that DrawAll draws every subset in one call, lit as each subset with its
  // own material would be. False, the mesh unchanged, without buffers, when the colours are
  // not one per subset, when a subset's faces do not follow the previous subset's, or when
  // the doubled vertices pass what 16-bit indices reach.
  bool ColorByMaterials(const std::vector<Material>& materials);
  bool MaterialColored() const { return drawFormat_ == kFvfModelColored; }

  // Draws the faces of one subset from the mesh's buffers (format and states are the caller's).
  void DrawSubset(uint32_t subset);
  // Every subset: in one call once the mesh is coloured by its materials, else subset by
  // subset.
  void DrawAll();
  // The box of the vertices (computed once).
  void BoundingBox(Vec3* min, Vec3* max) const;
  // A copy on the same device with every position multiplied by the factor.
  std::unique_ptr<Mesh> CloneScaled(float factor) const;
  // Every face the ray meets at a distance of 0 or more, either side, nearest first.
  // True when there is at least one; `hits` may be null when only the answer matters.
  bool Intersect(const Vec3& origin, const Vec3& direction, std::vector<MeshHit>* hits) const;
  // The first hit Intersect would list (nearest, then lowest face), without the list; only
  // hits at a distance up to `maxDistance` count (faces farther off are not even looked at).
  bool IntersectNearest(const Vec3& origin, const Vec3& direction, MeshHit* nearest,
                        float maxDistance = INFINITY) const;

 private:
  Mesh() = default;
  GfxDevice* device_ = nullptr;
  MeshData data_;
  std::vector<MeshSubset> subsets_;
  uint32_t drawFormat_ = kFvfModel;
  Vec3 boxMin_, boxMax_;
  std::vector<Material> colors_;          // the materials the buffers are coloured with
  std::vector<MeshSubset> drawSubsets_;   // the subsets in the coloured buffers' vertices
  std::unique_ptr<VertexBuffer> vertexBuffer_;
  std::unique_ptr<IndexBuffer> indexBuffer_;
  mutable std::unique_ptr<MeshRayIndex> rayIndex_;  // built at the first intersection
};

// A bounding-volume hierarchy over the faces of a mesh for ray queries.
class MeshRayIndex {
 public:
  // Leaves of at most `maxLeafFaces` faces; a limit of the face count or more makes one leaf,
  // that is a plain test of every face.
  explicit MeshRayIndex(const MeshData& mesh, uint32_t maxLeafFaces = 4);
  // Appends the hits (unsorted) and returns how many it found.
  size_t Intersect(const Vec3& origin, const Vec3& direction, std::vector<MeshHit>* hits) const;
  // The nearest hit up to `maxDistance`, the lowest face among equally near ones; false when
  // there is none.
  bool Nearest(const Vec3& origin, const Vec3& direction, MeshHit* nearest, float maxDistance = INFINITY) const;

 private:
  struct Node {
    float min[3], max[3];
    uint32_t first, count;  // leaf: faces [first, first + count); inner: count 0, children first, first + 1
  };
  struct Tri {
    float v0[3], e1[3], e2[3];
    uint32_t face;
  };
  void Build(uint32_t node, uint32_t first, uint32_t count, std::vector<float>& centroids);
  static bool HitTri(const Tri& t, const float* origin, const float* direction, MeshHit* hit);
  uint32_t maxLeafFaces_;
  std::vector<Node> nodes_;
  std::vector<Tri> tris_;
};

}  // namespace plat
