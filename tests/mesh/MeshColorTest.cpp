// A mesh coloured by its materials: the vertices two subsets share are doubled, each carrying
// its subset's colours; the whole mesh then draws in one call; meshes it cannot colour stay.
#include <gtest/gtest.h>

#include "platform/XMesh.h"
#include "tests/support/RecordingDevice.h"

namespace {

using namespace plat;

// Two triangles of a square sharing the diagonal 0-2, one a material.
MeshData TwoFaces(bool sorted = true) {
  MeshData d;
  d.vertices = {{0, 0, 0, 0, 0, -1, 0, 0}, {1, 0, 0, 0, 0, -1, 1, 0}, {1, 1, 0, 0, 0, -1, 1, 1}, {0, 1, 0, 0, 0, -1, 0, 1}};
  d.indices = {0, 1, 2, 0, 2, 3};
  d.attributes = sorted ? std::vector<uint32_t>{0, 1} : std::vector<uint32_t>{1, 0};
  d.materials.resize(2);
  return d;
}

std::vector<Material> RedAndGlowingBlue() {
  std::vector<Material> m(2);
  m[0].diffuse = m[0].ambient = {1, 0, 0, 1};
  m[1].diffuse = m[1].ambient = {0, 0, 1, 1};
  m[1].emissive = {0, 0, 0.5f, 1};
  return m;
}

TEST(MeshColor, SharedVerticesAreDoubledWithTheirSubsetsColoursAndDrawnInOneCall) {
  testdev::RecordingDevice device;
  std::unique_ptr<Mesh> mesh = Mesh::Create(&device, TwoFaces(), nullptr);
  ASSERT_NE(mesh, nullptr);
  ASSERT_TRUE(mesh->ColorByMaterials(RedAndGlowingBlue()));
  EXPECT_EQ(mesh->DrawFormat(), kFvfModelColored);
  EXPECT_EQ(mesh->DrawBuffer()->Size(), 6 * sizeof(VertexModelColored));  // 0 and 2 twice
  EXPECT_EQ(mesh->VertexCount(), 4u);  // the data the rays and boxes read stays as it was

  mesh->DrawAll();
  ASSERT_EQ(device.draws.size(), 1u);
  const testdev::Draw& d = device.draws[0];
  EXPECT_EQ(d.triangles, 2u);
  EXPECT_EQ(d.startIndex, 0u);
  const std::vector<VertexModelColored> v = d.Vertices<VertexModelColored>();
  ASSERT_EQ(v.size(), 6u);
  for (int k = 0; k < 3; ++k) {
    const VertexModelColored& red = v[d.indices[k]];
    const VertexModelColored& blue = v[d.indices[3 + k]];
    EXPECT_EQ(red.diffuseR, 1);
    EXPECT_EQ(red.diffuseB, 0);
    EXPECT_EQ(red.emissiveB, 0);
    EXPECT_EQ(blue.diffuseB, 1);
    EXPECT_EQ(blue.emissiveB, 0.5f);
  }
  // The same corner in both faces: one position, two vertices.
  EXPECT_NE(d.indices[0], d.indices[3]);
  EXPECT_EQ(v[d.indices[0]].x, v[d.indices[3]].x);

  // One subset alone draws its own faces from the coloured buffer; a scaled copy stays coloured.
  device.draws.clear();
  mesh->DrawSubset(1);
  ASSERT_EQ(device.draws.size(), 1u);
  EXPECT_EQ(device.draws[0].startIndex, 3u);
  EXPECT_EQ(device.draws[0].triangles, 1u);
  EXPECT_TRUE(mesh->CloneScaled(2)->MaterialColored());
}

TEST(MeshColor, MeshesThatCannotBeColouredStayAsTheyAre) {
  testdev::RecordingDevice device;
  struct Case {
    const char* what;
    GfxDevice* device;
    bool sorted;
    size_t materials;
  } cases[] = {{"no device", nullptr, true, 2},
               {"a colour short", &device, true, 1},
               {"faces not sorted by material", &device, false, 2}};
  for (const Case& c : cases) {
    std::unique_ptr<Mesh> mesh = Mesh::Create(c.device, TwoFaces(c.sorted), nullptr);
    ASSERT_NE(mesh, nullptr) << c.what;
    std::vector<Material> colours = RedAndGlowingBlue();
    colours.resize(c.materials);
    EXPECT_FALSE(mesh->ColorByMaterials(colours)) << c.what;
    EXPECT_FALSE(mesh->MaterialColored()) << c.what;
    EXPECT_EQ(mesh->DrawFormat(), kFvfModel) << c.what;
  }
}

}  // namespace
