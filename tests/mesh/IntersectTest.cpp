/*
 * Checks ray queries on meshes built without a device, first against distances worked out by hand
 * on a small box, then against slower reference answers on random triangles and a flat grid. The
 * reference is either a one-face mesh per triangle or an index with a single leaf. Random rays
 * come from std::rand with a constant seed, so the order of the R() calls decides which rays and
 * triangles a run sees.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/XMesh.h"
#include "tests/mesh/MeshTestUtil.h"

namespace {

// Runs the same steps as the other loaded meshes here: read, optimise, then create with a null
// device, which is enough for ray queries. The data is moved into Create because nothing reads it
// afterwards.
std::unique_ptr<plat::Mesh> Cube() {
  plat::MeshData data;
  EXPECT_TRUE(LoadX(ReadFixture("cube.x"), &data));
  plat::OptimizeMesh(&data);
  return plat::Mesh::Create(nullptr, std::move(data), nullptr);
}

// Rebuilds the hit position from the face's corners: u weighs corner 1, v weighs corner 2, and
// corner 0 takes the remaining 1 - u - v.
plat::Vec3 HitPoint(const plat::Mesh& mesh, const plat::MeshHit& h) {
  const plat::MeshData& d = mesh.Data();
  auto P = [&](int k) {
    const plat::VertexModel& v = d.vertices[d.indices[h.face * 3 + k]];
    return plat::Vec3(v.x, v.y, v.z);
  };
  return P(0) + (P(1) - P(0)) * h.u + (P(2) - P(0)) * h.v;
}

// Distances count lengths of the direction vector. The first ray starts at z = -5 and moves 2 per
// unit, so it meets z = 0 at 5 / 2 = 2.5 and z = 3 at 8 / 2 = 4. The slanted ray moves 1 in x from
// -1 and meets x = 0 at 1 and x = 1 at 2.
TEST(MeshIntersect, RaysAgainstTheCube) {
  auto cube = Cube();  // (0, 0, 0) to (1, 2, 3)
  std::vector<plat::MeshHit> hits;
  const struct {
    const char* what;
    plat::Vec3 origin, direction;
    std::vector<float> distances;
  } cases[] = {
      // Through both z faces; the direction is not normalised: distances in its units.
      {"through", {0.25f, 1.5f, -5}, {0, 0, 2}, {2.5f, 4}},
      {"miss beside", {1.5f, 1, -5}, {0, 0, 1}, {}},
      {"pointing away", {0.25f, 1.5f, -5}, {0, 0, -1}, {}},
      {"from inside", {0.25f, 1.5f, 1}, {0, 0, 1}, {2}},
      {"from inside backwards", {0.25f, 1.5f, 1}, {0, 0, -0.5f}, {2}},
      {"on a shared edge: both faces", {0.5f, 1, -5}, {0, 0, 1}, {5, 5, 8, 8}},
      {"zero direction", {0.5f, 1, 1}, {0, 0, 0}, {}},
      {"slanted", {-1, 1, 1.5f}, {1, 0.25f, 0}, {1, 2}},
  };
  for (const auto& c : cases) {
    // One vector serves all the cases, so the size check also demands that old hits are dropped:
    // "miss beside" must give 0 after "through" gave 2.
    bool any = cube->Intersect(c.origin, c.direction, &hits);
    EXPECT_EQ(any, !c.distances.empty()) << c.what;
    ASSERT_EQ(hits.size(), c.distances.size()) << c.what;
    for (size_t i = 0; i < hits.size(); ++i) {
      EXPECT_NEAR(hits[i].distance, c.distances[i], 1e-5) << c.what;
      // The barycentrics name the same point as origin + distance * direction.
      plat::Vec3 a = HitPoint(*cube, hits[i]), b = c.origin + c.direction * hits[i].distance;
      EXPECT_NEAR(a.x, b.x, 1e-5) << c.what;
      EXPECT_NEAR(a.y, b.y, 1e-5) << c.what;
      EXPECT_NEAR(a.z, b.z, 1e-5) << c.what;
    }
  }
}

// The hierarchy must find exactly the faces a test of every face finds.
TEST(MeshIntersect, AgreesWithTestingEveryFace) {
  plat::MeshData data;
  std::srand(7);
  // Gives a float from -5 to 5.
  auto R = [] { return float(std::rand()) / RAND_MAX * 10 - 5; };
  for (int f = 0; f < 2000; ++f) {
    plat::Vec3 c(R(), R(), R());
    for (int k = 0; k < 3; ++k) {
      // Corners lie within 1 of the centre on each axis (5 * 0.2). No vertex is shared, so face f
      // owns vertices 3f to 3f + 2, which the one-face meshes below rely on.
      data.vertices.push_back({c.x + R() * 0.2f, c.y + R() * 0.2f, c.z + R() * 0.2f, 0, 0, 0, 0, 0});
      data.indices.push_back(uint32_t(f * 3 + k));
    }
    data.attributes.push_back(0);
  }
  data.materials.resize(1);
  auto mesh = plat::Mesh::Create(nullptr, data, nullptr);
  ASSERT_NE(mesh, nullptr);
  int total = 0;
  std::vector<plat::MeshHit> hits;
  for (int r = 0; r < 300; ++r) {
    plat::Vec3 o(R(), R(), R()), d(R(), R(), R());
    if (r % 10 == 0) d = plat::Vec3(0, 0, 1);  // axis-aligned rays too
    std::vector<float> expected;
    for (uint32_t f = 0; f < data.FaceCount(); ++f) {
      // A mesh of this one triangle leaves the index nothing to skip, so its answer is that of a
      // plain triangle test.
      plat::MeshData one;
      for (int k = 0; k < 3; ++k) one.vertices.push_back(data.vertices[f * 3 + k]);
      one.indices = {0, 1, 2};
      one.attributes = {0};
      one.materials.resize(1);
      std::vector<plat::MeshHit> h;
      plat::MeshRayIndex(one).Intersect(o, d, &h);
      for (auto& x : h) expected.push_back(x.distance);
    }
    // The distances were gathered in face order, while the mesh lists its hits nearest first.
    std::sort(expected.begin(), expected.end());
    mesh->Intersect(o, d, &hits);
    ASSERT_EQ(hits.size(), expected.size()) << "ray " << r;
    for (size_t i = 0; i < hits.size(); ++i) {
      EXPECT_FLOAT_EQ(hits[i].distance, expected[i]);
      if (i > 0) {
        EXPECT_LE(hits[i - 1].distance, hits[i].distance);
      }
    }
    total += int(hits.size());
  }
  // Guards against an empty success: if nearly all rays missed, the loop above would compare
  // little but empty lists.
  EXPECT_GT(total, 50);
}

// The nearest-hit query names the first hit of the full list, ties on shared edges included,
// with or without a distance limit, and a one-leaf index (a plain test of every face) finds
// the same.
TEST(MeshIntersect, NearestIsTheFirstOfAllHits) {
  plat::MeshData soup, grid;
  std::srand(11);
  auto R = [] { return float(std::rand()) / RAND_MAX * 10 - 5; };
  for (int f = 0; f < 1500; ++f) {
    plat::Vec3 c(R(), R(), R());
    for (int k = 0; k < 3; ++k) {
      soup.vertices.push_back({c.x + R() * 0.3f, c.y + R() * 0.3f, c.z + R() * 0.3f, 0, 0, 0, 0, 0});
      soup.indices.push_back(uint32_t(f * 3 + k));
    }
    soup.attributes.push_back(0);
  }
  soup.materials.resize(1);
  ASSERT_TRUE(LoadX(GridX(8, 8, 0), &grid));
  plat::OptimizeMesh(&grid);
  for (const plat::MeshData* data : {&soup, &grid}) {
    auto mesh = plat::Mesh::Create(nullptr, *data, nullptr);
    // The face count as second argument is what keeps all the faces in one leaf.
    plat::MeshRayIndex scan(*data, data->FaceCount());
    std::vector<plat::MeshHit> hits, scanHits;
    int found = 0;
    for (int r = 0; r < 2000; ++r) {
      plat::Vec3 o(R(), R(), R()), d(R(), R(), R());
      if (data == &grid) {
        // Down onto the grid, a quarter of them through vertices and edges shared by faces.
        o = plat::Vec3(R() + 4, 3, R() + 4);
        // Picks a grid vertex, since the 8 by 8 grid has them at whole numbers from 0 to 8. For r
        // = 40, x is 40 % 9 = 4 and z is 40 / 9 % 9 = 4.
        if (r % 4 == 0) o = plat::Vec3(float(r % 9), 3, float(r / 9 % 9));
        if (r % 4 == 1) o.x = float(r % 9);
        d = plat::Vec3(0, -1, 0);
        if (r % 3 == 2) d = plat::Vec3(R() * 0.1f, -1, R() * 0.1f);
      }
      if (r % 50 == 0) d = plat::Vec3(0, 0, 0);
      // The 99 marks the struct as untouched, so a query that misses but still writes a result
      // shows up below.
      plat::MeshHit nearest{99, 9, 9, 9}, scanned;
      const bool any = mesh->Intersect(o, d, &hits);
      ASSERT_EQ(mesh->IntersectNearest(o, d, &nearest), any) << "ray " << r;
      ASSERT_EQ(scan.Nearest(o, d, &scanned), any) << "ray " << r;
      scanHits.clear();
      EXPECT_EQ(scan.Intersect(o, d, &scanHits), hits.size()) << "ray " << r;
      if (!any) {
        EXPECT_EQ(nearest.face, 99u);  // left alone
        continue;
      }
      ++found;
      // Equal distances are common on shared edges, so the face number is compared too: both
      // queries must settle a tie the same way.
      EXPECT_EQ(nearest.face, hits[0].face) << "ray " << r;
      EXPECT_EQ(nearest.distance, hits[0].distance) << "ray " << r;
      EXPECT_EQ(nearest.u, hits[0].u);
      EXPECT_EQ(nearest.v, hits[0].v);
      EXPECT_EQ(scanned.face, hits[0].face) << "ray " << r;
      // With a limit: the first listed hit within it, or none.
      const float limit = (R() + 5) * 0.3f;
      plat::MeshHit limited;
      // The limit lies between 0 and 3. A grid ray starts at height 3 and falls 1 per unit, so it
      // hits at about 3 and nearly every limit there must give no hit.
      const bool within = hits[0].distance <= limit;
      ASSERT_EQ(mesh->IntersectNearest(o, d, &limited, limit), within) << "ray " << r;
      if (within) {
        EXPECT_EQ(limited.face, hits[0].face) << "ray " << r;
      }
      EXPECT_EQ(mesh->IntersectNearest(o, d, &limited, hits[0].distance), true) << "a hit at the limit counts";
    }
    EXPECT_GT(found, 200);
  }
}

TEST(MeshIntersect, FacesOfALoadedGridAreFound) {
  plat::MeshData data;
  ASSERT_TRUE(LoadX(GridX(10, 10, 0), &data));
  plat::OptimizeMesh(&data);
  auto grid = plat::Mesh::Create(nullptr, data, nullptr);
  std::vector<plat::MeshHit> hits;
  // Straight down onto the plane at every quad centre, and exactly on a shared edge.
  for (int j = 0; j < 10; ++j)
    for (int i = 0; i < 10; ++i) {
      // The offsets 0.3 and 0.6 differ, which keeps the ray off the quad's diagonal, where x and z
      // offsets are equal; hence exactly one hit.
      ASSERT_TRUE(grid->Intersect({i + 0.3f, 5, j + 0.6f}, {0, -1, 0}, &hits));
      EXPECT_EQ(hits.size(), 1u);
      EXPECT_FLOAT_EQ(hits[0].distance, 5);
    }
  // The point (3, 3) is a corner shared by several faces, so only the distance is checked: 5 / 2 =
  // 2.5.
  EXPECT_TRUE(grid->Intersect({3, 5, 3}, {0, -2, 0}, &hits));
  EXPECT_FLOAT_EQ(hits[0].distance, 2.5f);
  // The grid ends at x = 10. The list may be null when only the yes or no matters.
  EXPECT_FALSE(grid->Intersect({11, 5, 3}, {0, -1, 0}, nullptr));
}

}  // namespace
