// Feeds arbitrary bytes to the .x loader and runs the mesh operations on what loads.
#include <cstddef>
#include <cstdint>

#include "platform/XMesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::MeshData mesh;
  if (!plat::LoadXMeshFromMemory(data, size, &mesh, nullptr)) return 0;
  plat::OptimizeMesh(&mesh);
  plat::ComputeNormals(&mesh);
  auto m = plat::Mesh::Create(nullptr, std::move(mesh), nullptr);
  if (m) {
    plat::Vec3 lo, hi;
    m->BoundingBox(&lo, &hi);
    m->Intersect((lo + hi) * 0.5f, {0.3f, -1, 0.2f}, nullptr);
  }
  return 0;
}
