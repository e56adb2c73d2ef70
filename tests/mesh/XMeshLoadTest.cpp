/*
 * Checks how .x meshes are loaded, optimised and turned into a drawable mesh. Bytes from a
 * fixture, from a binary writer or from an edited copy of the cube go through LoadX into a
 * plat::MeshData, which OptimizeMesh then sorts and merges in place. ComputeSubsets and
 * plat::Mesh::Create read that result, so tests that look at subsets optimise first. Failure cases
 * start mostly from a file that loads and damage one place in it, which ties the refusal to that
 * damage.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/XMesh.h"
#include "tests/mesh/MeshTestUtil.h"
#include "tests/mesh/XFileWriter.h"

namespace {

// Follows the index buffer, which holds three entries a face, to a position: face 8, corner 1
// reads indices[25]. There is no range check, so tests assert the face count before calling it.
plat::Vec3 Corner(const plat::MeshData& m, uint32_t face, int k) {
  const plat::VertexModel& v = m.vertices[m.indices[face * 3 + k]];
  return {v.x, v.y, v.z};
}

// The cube of cube.x written as a binary file, token by token.
std::string BinaryCube() {
  XBinaryWriter w;
  // Red stands outside the frame because the material list below only refers to it by name, while
  // Blue is written inside the list. The eleven floats are diffuse RGBA, power, specular RGB and
  // emissive RGB.
  w.Name("Material").Name("Red").Open()
      .Floats({1, 0, 0, 0.5f, 8, 0.25f, 0.25f, 0.25f, 0.1f, 0, 0})
      .Name("TextureFilename").Open().String("box.tga").Close()
      .Close();
  // The face list opens with the face count 6, then gives each quad as the corner count 4 and four
  // vertex indices. In the material list, 2 materials and 6 faces are followed by one material
  // index a face: quads 0 and 1 take Blue (1), the other four Red (0). These values must stay in
  // step with cube.x, since the two meshes are compared bit for bit.
  w.Name("Frame").Name("Root").Open()
      .Name("FrameTransformMatrix").Open()
      .Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})
      .Close()
      .Name("Mesh").Name("Cube").Open()
      .Ints({8})
      .Floats({0, 0, 0, 1, 0, 0, 1, 2, 0, 0, 2, 0, 0, 0, 3, 1, 0, 3, 1, 2, 3, 0, 2, 3})
      .Ints({6, 4, 0, 3, 2, 1, 4, 4, 5, 6, 7, 4, 0, 4, 7, 3, 4, 1, 2, 6, 5, 4, 3, 7, 6, 2, 4, 0, 1, 5, 4})
      .Name("MeshMaterialList").Open()
      .Ints({2, 6, 1, 1, 0, 0, 0, 0})
      .Open().Name("Red").Close()
      .Name("Material").Name("Blue").Open()
      .Floats({0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0})
      .Close()
      .Close()
      .Name("MeshTextureCoords").Open()
      .Ints({8})
      .Floats({0.125f, 0.25f, 0.875f, 0.25f, 0.875f, 0.75f, 0.125f, 0.75f, 0, 0, 1, 0, 1, 1, 0, 1})
      .Close()
      .Close()
      .Close();
  return w.Bytes();
}

// Vertices and material values are compared as raw bytes, so even 0.0 against -0.0 counts as a
// difference. A failed ASSERT leaves only this helper; the calling test carries on.
void ExpectSameMesh(const plat::MeshData& a, const plat::MeshData& b) {
  ASSERT_EQ(a.vertices.size(), b.vertices.size());
  for (size_t i = 0; i < a.vertices.size(); ++i)
    EXPECT_EQ(0, std::memcmp(&a.vertices[i], &b.vertices[i], sizeof a.vertices[i])) << "vertex " << i;
  EXPECT_EQ(a.indices, b.indices);
  EXPECT_EQ(a.attributes, b.attributes);
  ASSERT_EQ(a.materials.size(), b.materials.size());
  for (size_t i = 0; i < a.materials.size(); ++i) {
    // The texture name is a std::string and has to be compared by value, apart from the bytes of
    // the plain material.
    EXPECT_EQ(0, std::memcmp(&a.materials[i].material, &b.materials[i].material, sizeof(plat::Material)));
    EXPECT_EQ(a.materials[i].textureFile, b.materials[i].textureFile);
  }
}

TEST(XMeshLoad, CubeKeepsPositionsUvsWindingAndMaterialsAsWritten) {
  plat::MeshData m;
  std::string error;
  ASSERT_TRUE(LoadX(ReadFixture("cube.x"), &m, &error)) << error;
  // Sorting by material moves the four Red quads (8 triangles) ahead of the two Blue ones (4
  // triangles). The file's first quad therefore becomes faces 8 and 9, which the checks below rely
  // on.
  plat::OptimizeMesh(&m);
  // Eight corners, each with one texture coordinate pair in the file: eight vertices.
  EXPECT_EQ(m.vertices.size(), 8u);
  ASSERT_EQ(m.FaceCount(), 12u);
  std::vector<plat::MeshSubset> subsets = plat::ComputeSubsets(m);
  ASSERT_EQ(subsets.size(), 2u);
  EXPECT_EQ(subsets[0].faceStart, 0u);
  EXPECT_EQ(subsets[0].faceCount, 8u);
  EXPECT_EQ(subsets[1].faceStart, 8u);
  EXPECT_EQ(subsets[1].faceCount, 4u);
  // The file's first quad (0, 3, 2, 1; material 1) fans into (0, 3, 2) and (0, 2, 1), corner
  // order and texture coordinates as written.
  EXPECT_EQ(Corner(m, 8, 0), plat::Vec3(0, 0, 0));
  EXPECT_EQ(Corner(m, 8, 1), plat::Vec3(0, 2, 0));
  EXPECT_EQ(Corner(m, 8, 2), plat::Vec3(1, 2, 0));
  EXPECT_EQ(Corner(m, 9, 2), plat::Vec3(1, 0, 0));
  // Corner 1 of face 8 is the file's vertex 3. Its v of 0.75 must arrive unflipped; a flip would
  // give 0.25.
  const plat::VertexModel& v3 = m.vertices[m.indices[8 * 3 + 1]];
  EXPECT_FLOAT_EQ(v3.u, 0.125f);
  EXPECT_FLOAT_EQ(v3.v, 0.75f);
  const plat::VertexModel& v0 = m.vertices[m.indices[8 * 3]];
  EXPECT_FLOAT_EQ(v0.v, 0.25f);

  ASSERT_EQ(m.materials.size(), 2u);
  const plat::Material& red = m.materials[0].material;
  EXPECT_FLOAT_EQ(red.diffuse.r, 1);
  EXPECT_FLOAT_EQ(red.diffuse.a, 0.5f);
  EXPECT_FLOAT_EQ(red.power, 8);
  EXPECT_FLOAT_EQ(red.specular.g, 0.25f);
  EXPECT_FLOAT_EQ(red.emissive.r, 0.1f);
  EXPECT_EQ(m.materials[0].textureFile, "box.tga");
  EXPECT_FLOAT_EQ(m.materials[1].material.diffuse.b, 1);
  EXPECT_EQ(m.materials[1].textureFile, "");

  // No normals in the file: each corner's normal sums the unit normals of the six triangles
  // around it (two on each of three faces), pointing out of the cube.
  EXPECT_FALSE(m.hasNormals);
  // Vertex 0 comes first in each of its three quads, so both triangles of each fan touch it. The
  // sum is (-2, -2, -2), which normalises to -1/sqrt(3), about -0.577, on each axis.
  const float k = 1.0f / std::sqrt(3.0f);
  EXPECT_NEAR(v0.nx, -k, 1e-6);
  EXPECT_NEAR(v0.ny, -k, 1e-6);
  EXPECT_NEAR(v0.nz, -k, 1e-6);
}

TEST(XMeshLoad, BinaryCubeGivesTheSameMeshAsTheTextCube) {
  plat::MeshData text, binary;
  std::string error;
  ASSERT_TRUE(LoadX(ReadFixture("cube.x"), &text, &error)) << error;
  ASSERT_TRUE(LoadX(BinaryCube(), &binary, &error)) << error;
  // Compared once straight from the loader and again after optimising, so a difference between the
  // two readers shows before sorting and merging can hide it.
  ExpectSameMesh(text, binary);
  plat::OptimizeMesh(&text);
  plat::OptimizeMesh(&binary);
  ExpectSameMesh(text, binary);
}

TEST(XMeshLoad, NestedFramesApplyChildThenParentAndFileNormalsStay) {
  plat::MeshData m;
  std::string error;
  ASSERT_TRUE(LoadX(ReadFixture("nested.x"), &m, &error)) << error;
  ASSERT_EQ(m.FaceCount(), 1u);
  // Inner scale 2, then outer translation 10 on x.
  EXPECT_EQ(Corner(m, 0, 0), plat::Vec3(10, 0, 0));
  // A corner at (0, 1, 0) scales to (0, 2, 0) and then moves to (10, 2, 0). Applying the parent
  // first would double the translation and give x = 20.
  EXPECT_EQ(Corner(m, 0, 1), plat::Vec3(10, 2, 0));
  EXPECT_EQ(Corner(m, 0, 2), plat::Vec3(12, 0, 0));
  EXPECT_TRUE(m.hasNormals);
  EXPECT_TRUE(m.hasTexCoords);
  const plat::VertexModel& v = m.vertices[m.indices[0]];
  // The expected normal has length 1 (0.36 + 0.64), so neither the scale of 2 nor the translation
  // may show in it.
  EXPECT_NEAR(v.nx, 0, 1e-6);
  EXPECT_NEAR(v.ny, 0.6, 1e-6);
  EXPECT_NEAR(v.nz, -0.8, 1e-6);
  EXPECT_FLOAT_EQ(m.vertices[m.indices[1]].v, 0.0f);
  EXPECT_FLOAT_EQ(m.vertices[m.indices[0]].v, 1.0f);
}

// Changes the first occurrence only. Text that is not found fails the test, because otherwise the
// unchanged input would be used unnoticed. ASSERT cannot be used in a function that returns a
// value, hence EXPECT and the separate guard.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
  size_t at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

// Template declarations ahead of the cube's frame.
std::string WithTemplate(const std::string& cube, const std::string& declaration) {
  // Puts the anchor text back after the declaration, so the cube itself is unchanged. If the
  // anchor were missing, the well-formed cases would load a plain cube and prove nothing; the
  // check in Replace prevents that.
  return Replace(cube, "Frame Root {", declaration + "\nFrame Root {");
}

const char kGuid[] = "<2D3B5C7A-1111-4222-8333-944455556666>";

TEST(XMeshLoad, WellFormedTemplatesLoad) {
  const std::string cube = ReadFixture("cube.x");
  const std::string g = kGuid;
  // Covers an empty body, arrays sized by an earlier member or by constants, open and restricted
  // member lists, and comments. Two entries also create a Marker object, which is accepted because
  // its template is declared first; the undeclared Widget in the next test is refused.
  const std::string declarations[] = {
      "template Marker { " + g + " }",
      "template Marker { " + g + " DWORD n; array FLOAT v[n]; array WORD m[2][3]; Vector at; }",
      "template Marker { " + g + " DWORD n; [...] }",
      "template Marker { " + g + " [Material " + g + ", Frame] }\nMarker m { }",
      "template Marker {\n  // a comment\n  " + g + "\n  DWORD n;\n}\nMarker m { 1; }",
  };
  for (const std::string& d : declarations) {
    plat::MeshData m;
    std::string error;
    EXPECT_TRUE(LoadX(WithTemplate(cube, d), &m, &error)) << d << ": " << error;
  }
}

TEST(XMeshLoad, MalformedFilesDoNotLoad) {
  const std::string cube = ReadFixture("cube.x");
  const std::string g = kGuid;
  const std::string bin = BinaryCube();
  std::string hugeList = bin.substr(0, bin.size() - 40);
  // Edits sit just past what is valid where they can: index 8 with vertices 0 to 7, or 3 materials
  // declared where 2 are given. The binary patterns pass their length of 10 explicitly, since a
  // plain literal would end at its first zero byte.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"not a .x file", "hello world, this is not a mesh"},
      {"header only", "xof 0303txt 0032"},
      {"compressed", Replace(cube, "xof 0303txt 0032", "xof 0303tzip0032")},
      {"truncated text", cube.substr(0, cube.size() / 2)},
      {"truncated binary", bin.substr(0, bin.size() / 2)},
      {"more vertices than written", Replace(cube, "    8;\n    0.0; 0.0; 0.0;,", "    9;\n    0.0; 0.0; 0.0;,")},
      {"vertex count beyond the file", Replace(cube, "    8;\n    0.0; 0.0; 0.0;,", "    400000000;\n    0.0; 0.0; 0.0;,")},
      {"face index out of range", Replace(cube, "4; 0, 3, 2, 1;", "4; 0, 3, 2, 8;")},
      {"unknown template", Replace(cube, "Frame Root {", "Widget { 3; }\nFrame Root {")},
      {"material index out of range", Replace(cube, "1, 1, 0, 0, 0, 0;;", "1, 1, 0, 0, 0, 5;;")},
      {"fewer materials than the list declares", Replace(cube, "      2;\n      6;", "      3;\n      6;")},
      {"stray character", Replace(cube, "      Material Blue {", "      ` Material Blue {")},
      // Found by fuzzing: the broken guid ran to a '>' far on, hiding from the first pass a
      // material list whose member is no material; the importer then dereferenced null.
      {"fuzzed template", "xof 0303txt 0032\ntemplate{<}Mesh{3;0;0;0, 0;0;0,.0;0;0;1;1,2;s{}"
                          "MeshMaterialList{1;1;0;\xbe{>}}}"},
      // Found by fuzzing: a string running over a line break hid a mesh with a huge face
      // count from the first pass, and the importer tried to allocate for it.
      {"string across lines", Replace(cube, "Frame Root {", "Frame Root {\n  TextureFilename { \"a\n }")},
      // Found by fuzzing: a comma before a material reference made the importer dereference null.
      // Found by fuzzing: a second material list in one mesh made the importer read faces
      // past the mesh's own and allocate for the counts it found there (12 GB).
      {"two material lists in one mesh",
       Replace(cube, "    MeshTextureCoords {", "    MeshMaterialList { 1; 1; 0;; Material { 1.0; 1.0; 1.0; 1.0;; 0.0; "
                                             "0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; } }\n    MeshTextureCoords {")},
      {"comma before a reference", Replace(cube, "      { Red }", "      ,{ Red }")},
      {"comma before an object", Replace(cube, "      Material Blue {", "      ,Material Blue {")},
      {"template guid cut short", WithTemplate(cube, "template Marker { <2D3B5C7A-1111-, 0.0, 1.0;; }")},
      {"template guid with a bad digit", WithTemplate(cube, "template Marker { <2D3B5C7A-1111-4222-8333-94445555666G> }")},
      {"template without a guid", WithTemplate(cube, "template Marker { DWORD n; }")},
      {"template without a name", WithTemplate(cube, "template { " + g + " DWORD n; }")},
      {"template holding numbers", WithTemplate(cube, "template Marker { " + g + " 0.0, 1.0;; }")},
      {"template holding an object", WithTemplate(cube, "template Marker { " + g + " { DWORD n; } }")},
      {"template member without ';'", WithTemplate(cube, "template Marker { " + g + " DWORD n }")},
      {"template array without a size", WithTemplate(cube, "template Marker { " + g + " array DWORD n; }")},
      {"template restriction not last", WithTemplate(cube, "template Marker { " + g + " [...] DWORD n; }")},
      {"template never closed", cube + "\ntemplate Marker { " + g + " DWORD n;"},
      {"guid outside a template cut short", Replace(cube, "Frame Root {", "Frame Root { <2D3B5C7A-1111->")},
      {"binary list past the end", Replace(bin, std::string("\x06\x00\x01\x00\x00\x00\x08\x00\x00\x00", 10),
                                           std::string("\x06\x00\xff\xff\x00\x00\x08\x00\x00\x00", 10))},
  };
  for (const auto& c : cases) {
    plat::MeshData m;
    std::string error;
    EXPECT_FALSE(LoadX(c.bytes, &m, &error)) << c.what;
    // A refused file must also leave the mesh empty, with no partly read vertices or indices.
    EXPECT_TRUE(m.vertices.empty() && m.indices.empty()) << c.what;
  }
}

TEST(XMeshLoad, MissingAndOversizedFilesDoNotLoad) {
  plat::MeshData m;
  std::string error;
  EXPECT_FALSE(plat::LoadXMeshFromFile(std::string(TP_BINARY_DIR) + "/no-such-file.x", &m, &error));
  std::string big = ReadFixture("cube.x");
  // The padding is only spaces after a valid cube and goes one byte over the limit, so size is the
  // only thing that sets this input apart.
  big.resize(plat::kMaxXFileBytes + 1, ' ');
  EXPECT_FALSE(LoadX(big, &m, &error));
}

TEST(XMeshLoad, OptimiseMergesIdenticalVerticesAndSortsFacesStably) {
  plat::MeshData m;
  // Only x varies, so two vertices are identical exactly when their x is equal.
  auto V = [](float x) { return plat::VertexModel{x, 0, 0, 0, 1, 0, 0, 0}; };
  m.vertices = {V(0), V(1), V(2), V(0), V(1), V(3), V(9)};  // 3, 4 repeat 0, 1; 6 unused
  m.indices = {3, 4, 5, 0, 1, 2, 5, 4, 3};
  m.attributes = {1, 0, 1};
  m.materials.resize(2);
  // Old vertices 3 and 4 become 0 and 1, old 5 becomes 3, and 6 is dropped. The faces (3, 4, 5)
  // and (5, 4, 3) thus turn into (0, 1, 3) and (3, 1, 0), keeping their winding.
  plat::OptimizeMesh(&m);
  ASSERT_EQ(m.vertices.size(), 4u);
  EXPECT_EQ(m.attributes, (std::vector<uint32_t>{0, 1, 1}));
  // Material 0's face first, then material 1's two faces in their old order.
  EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 1, 2, 0, 1, 3, 3, 1, 0}));
  EXPECT_EQ(m.vertices[3].x, 3);
  std::vector<plat::MeshSubset> s = plat::ComputeSubsets(m);
  // Subset 1 uses vertices 0, 1 and 3, yet its count is 4: the range spans lowest to highest index
  // and includes the unused vertex 2.
  EXPECT_EQ(s[1].vertexStart, 0u);
  EXPECT_EQ(s[1].vertexCount, 4u);
}

TEST(XMeshLoad, MeshesOverSixteenBitIndicesAreRefused) {
  plat::MeshData m;
  m.vertices.resize(plat::kMaxMeshVertices + 1);
  // Distinct positions mean that merging duplicates could not bring the count back under the
  // limit. The single face uses three vertices, so it is the vertex count that gets refused.
  for (size_t i = 0; i < m.vertices.size(); ++i) m.vertices[i].x = float(i);
  m.indices = {0, 1, 2};
  m.attributes = {0};
  m.materials.resize(1);
  std::string error;
  EXPECT_EQ(plat::Mesh::Create(nullptr, m, &error), nullptr);
  // Exactly the maximum is still accepted, so the limit is inclusive.
  m.vertices.resize(plat::kMaxMeshVertices);
  EXPECT_NE(plat::Mesh::Create(nullptr, m, &error), nullptr);
}

TEST(XMeshLoad, ScaledCloneAndBoundingBox) {
  plat::MeshData data;
  ASSERT_TRUE(LoadX(ReadFixture("cube.x"), &data));
  plat::OptimizeMesh(&data);
  auto mesh = plat::Mesh::Create(nullptr, data, nullptr);
  ASSERT_NE(mesh, nullptr);
  plat::Vec3 lo, hi;
  mesh->BoundingBox(&lo, &hi);
  EXPECT_EQ(lo, plat::Vec3(0, 0, 0));
  EXPECT_EQ(hi, plat::Vec3(1, 2, 3));
  auto half = mesh->CloneScaled(0.5f);
  half->BoundingBox(&lo, &hi);
  EXPECT_EQ(hi, plat::Vec3(0.5f, 1, 1.5f));
  // Scaling applies to positions only. Normals and texture coordinates must match exactly, at the
  // same index, so the clone also keeps the vertex order.
  for (size_t i = 0; i < data.vertices.size(); ++i) {
    EXPECT_EQ(half->Data().vertices[i].nx, data.vertices[i].nx);
    EXPECT_EQ(half->Data().vertices[i].u, data.vertices[i].u);
  }
  EXPECT_EQ(half->SubsetCount(), 2u);
}

}  // namespace
