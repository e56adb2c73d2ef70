/*
 * Drives CModel and the global mesh cache against a recording device, then checks the model's
 * matrix, box and action code without a device. Load looks a file name up in the cache, which
 * reads the file once and hands the same record to later models; Render then issues one draw per
 * subset with the model's own alpha. The cache outlives a single test, so the fixture sets it up
 * and empties it around each one. SetupModelSystem has to run before a mesh is loaded, and again
 * after ReleaseMeshCache.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/Model.h"
#include "platform/Clock.h"
#include "tests/support/RecordingDevice.h"
#include "tests/mesh/MeshTestUtil.h"

namespace {

// Points the cache at the recording device and the fixture folder, and logs each texture path the
// loader is asked for in requested_. Tests use that log to see how often a file was really read.
class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetupModelSystem(&device_);
    GetMeshCache().meshFolder = std::string(TP_TEST_FIXTURES) + "/xfile/";
    SetMeshTextureLoader([this](plat::GfxDevice*, const std::string& path) -> std::unique_ptr<plat::Texture> {
      requested_.push_back(path);
      // Other paths get null, so a model whose texture path is built differently would draw
      // without a texture and fail its test.
      if (path != "GameData\\Texture\\box.tga") return nullptr;
      return std::make_unique<testdev::RecordedTexture>(1, 1, 1);
    });
  }
  void TearDown() override {
    // Runs while device_ still exists, since the cached meshes were made with it. The loader holds
    // a pointer to this fixture and is cleared before the fixture goes away.
    ReleaseMeshCache();
    SetMeshTextureLoader({});
  }
  testdev::RecordingDevice device_;
  std::vector<std::string> requested_;
};

// The name "Nothing" is a case of its own: unlike a missing file, it leaves no entry in the cache.
TEST_F(ModelTest, NothingHasNoMeshNoBoxAndNoCacheEntry) {
  CModel model;
  model.Load("Nothing");
  EXPECT_EQ(model.meshRecord, nullptr);
  EXPECT_EQ(model.GetMesh(), nullptr);
  EXPECT_EQ(model.GetBoundsMin(), plat::Vec3(0, 0, 0));
  EXPECT_EQ(model.GetBoundsMax(), plat::Vec3(0, 0, 0));
  EXPECT_TRUE(GetMeshCache().meshes.empty());
  model.Render();
  EXPECT_TRUE(device_.draws.empty());
}

TEST_F(ModelTest, DrawsEachSubsetWithItsMaterialTextureAndAlpha) {
  CModel model;
  model.Load("cube.x");
  ASSERT_NE(model.GetMesh(), nullptr);
  EXPECT_EQ(model.GetBoundsMax(), plat::Vec3(1, 2, 3));
  // The material says only "box.tga"; the folder is added before the loader is called. The second
  // material names no texture and causes no request.
  EXPECT_EQ(requested_, std::vector<std::string>{"GameData\\Texture\\box.tga"});
  model.Render();
  EXPECT_EQ(device_.VertexFormat(), plat::kFvfModel);
  ASSERT_EQ(device_.draws.size(), 2u);
  const plat::Material& red = device_.draws[0].material;
  EXPECT_FLOAT_EQ(red.diffuse.r, 1);
  EXPECT_FLOAT_EQ(red.ambient.r, 1);  // ambient takes the diffuse colour
  EXPECT_FLOAT_EQ(red.power, 8);
  // Alpha is divided by 250, not 255, and is not clamped: the untouched model's 255 gives 1.02,
  // and in the table below 100 gives 0.4 and -5 gives -0.02.
  for (float a : {red.diffuse.a, red.ambient.a, red.specular.a, red.emissive.a}) EXPECT_FLOAT_EQ(a, 1.02f);
  EXPECT_NE(device_.draws[0].texture, nullptr);
  EXPECT_EQ(device_.draws[0].textureName, "box.tga") << "the name the material gives";
  EXPECT_EQ(device_.draws[0].meshName, "cube.x");
  EXPECT_EQ(device_.draws[1].meshName, "cube.x");
  // Eight triangles take 24 indices, which is why the second subset starts at index 24.
  EXPECT_EQ(device_.draws[0].triangles, 8u);
  EXPECT_FLOAT_EQ(device_.draws[1].material.diffuse.b, 1);
  EXPECT_EQ(device_.draws[1].texture, nullptr);  // the material names no texture
  EXPECT_EQ(device_.draws[1].startIndex, 24u);
  // Rendering leaves stage 0 without a texture.
  EXPECT_EQ(device_.GetTexture(0), nullptr);

  const struct { int alpha; float expected; } alphas[] = {{250, 1.0f}, {0, 0.0f}, {100, 0.4f}, {-5, -0.02f}};
  for (const auto& c : alphas) {
    device_.draws.clear();
    model.SetAlpha(c.alpha);
    model.Render();
    EXPECT_FLOAT_EQ(device_.draws[0].material.diffuse.a, c.expected) << c.alpha;
  }
}

TEST_F(ModelTest, ModelsOfOneFileShareTheRecordButNotTheirAlpha) {
  CModel a, b;
  a.Load("cube.x");
  b.Load("cube.x");
  EXPECT_EQ(a.meshRecord, b.meshRecord);
  EXPECT_EQ(GetMeshCache().meshes.size(), 1u);
  EXPECT_EQ(requested_.size(), 1u);  // read once
  a.SetAlpha(100);
  b.SetAlpha(200);
  a.Render();
  b.Render();
  // The second render of a shows that alpha is applied per render: b's 200 must not remain in the
  // shared record. With two draws a render, draws 0, 2 and 4 are the first subsets of a, b and a.
  a.Render();
  ASSERT_EQ(device_.draws.size(), 6u);
  EXPECT_FLOAT_EQ(device_.draws[0].material.diffuse.a, 0.4f);
  EXPECT_FLOAT_EQ(device_.draws[2].material.diffuse.a, 0.8f);
  EXPECT_FLOAT_EQ(device_.draws[4].material.diffuse.a, 0.4f);
}

TEST_F(ModelTest, AMissingFileStaysCachedWithoutMeshUntilTheCacheIsEmptied) {
  const std::string folder = std::string(TP_BINARY_DIR) + "/model-test/";
  // A file left by an earlier run would make the first load succeed, so it is removed first.
  std::remove((folder + "late.x").c_str());
  std::system(("mkdir -p " + folder).c_str());
  GetMeshCache().meshFolder = folder;
  CModel model;
  // Set before the mesh exists, yet it must count once the mesh is loaded: the corner (1, 2, 3)
  // moved by (1, 2, 3) gives the (2, 4, 6) checked at the end.
  model.SetPositionXYZ(1, 2, 3);
  model.Load("late.x");
  EXPECT_EQ(model.GetMesh(), nullptr);
  EXPECT_EQ(model.GetBoundsMax(), plat::Vec3(0, 0, 0));
  EXPECT_EQ(GetMeshCache().meshes.count("late.x"), 1u);
  model.Render();
  EXPECT_TRUE(device_.draws.empty());

  // Not tried again in this scene, even once the file is there.
  WriteFile(folder + "late.x", ReadFixture("cube.x"));
  // The entry without a mesh counts as an answer, so the name is not looked up on disk again.
  model.Load("late.x");
  EXPECT_EQ(model.GetMesh(), nullptr);

  // The next scene reads it.
  ReleaseMeshCache();
  EXPECT_TRUE(GetMeshCache().meshes.empty());
  EXPECT_EQ(GetMeshCache().device, nullptr);
  // Emptying the cache also cleared its device, so the setup must be repeated before loading.
  SetupModelSystem(&device_);
  GetMeshCache().meshFolder = folder;
  model.Load("late.x");
  EXPECT_NE(model.GetMesh(), nullptr);
  EXPECT_EQ(model.GetWorldBoundsMax(), plat::Vec3(2, 4, 6));
  std::remove((folder + "late.x").c_str());
}

TEST_F(ModelTest, PreloadCachesOnceAndBrokenFilesGiveNoMesh) {
  const std::string folder = std::string(TP_BINARY_DIR) + "/model-test/";
  std::system(("mkdir -p " + folder).c_str());
  // The first 300 bytes stop in the middle of the file, so the parser refuses it.
  WriteFile(folder + "broken.x", ReadFixture("cube.x").substr(0, 300));
  GetMeshCache().meshFolder = folder;
  PreloadMesh("broken.x");
  PreloadMesh("broken.x");
  ASSERT_EQ(GetMeshCache().meshes.size(), 1u);
  // The cache owns the record; this plain pointer is good only until the cache is emptied.
  MeshRecord* record = GetMeshCache().meshes["broken.x"].get();
  EXPECT_EQ(record->mesh, nullptr);
  EXPECT_EQ(record->fileName, "broken.x");
  EXPECT_EQ(record->materialCount, 0u);
  CModel model;
  model.Load("broken.x");
  // The same record comes back, so a failed preload is not repeated by Load.
  EXPECT_EQ(model.meshRecord, record);
  model.Render();
  EXPECT_TRUE(device_.draws.empty());
}

// Rotation comes before translation: (1, 0, 0) yawed by 90 degrees becomes (0, 0, -1), and moving
// by 5 gives (5, 0, -1). The other order would give (0, 0, -6).
TEST(Model, RotationYawsAQuarterTurnThenMoves) {
  CModel model;
  model.SetRotationXYZ(0, 90, 0);
  model.SetPositionXYZ(5, 0, 0);
  plat::Vec3 p = plat::Vec3TransformCoord({1, 0, 0}, *model.GetWorldMatrixPtr());
  EXPECT_NEAR(p.x, 5, 1e-5);
  EXPECT_NEAR(p.y, 0, 1e-5);
  EXPECT_NEAR(p.z, -1, 1e-5);
  EXPECT_EQ(model.GetWorldPosition(), plat::Vec3(5, 0, 0));
  // Adds to the current angles, so 90 - 90 = 0 and the point is only moved, to (6, 0, 0).
  model.AddRotation({0, -90, 0});
  p = plat::Vec3TransformCoord({1, 0, 0}, *model.GetWorldMatrixPtr());
  EXPECT_NEAR(p.x, 6, 1e-5);
  EXPECT_NEAR(p.z, 0, 1e-5);
  plat::Matrix t;
  model.GetTranslationMatrix(&t);
  EXPECT_EQ(t, plat::MatrixTranslation(5, 0, 0));
}

// A model whose world box is [lo, hi]: the box of a "Nothing" model set by hand.
void PlaceBox(CModel* m, plat::Vec3 lo, plat::Vec3 hi) {
  m->boundsMin = lo;
  m->boundsMax = hi;
  // At the origin without rotation, the world box equals the bounds just set.
  m->SetPositionXYZ(0, 0, 0);
}

// A box close to a wall sets that coordinate to 0.9 inside the wall, whatever the box's own size:
// -10 + 0.9 = -9.1 and 10 - 0.9 = 9.1. The other coordinates keep their 7, which marks them as
// untouched.
TEST(Model, ClampInsideBounds) {
  CModel arena;
  PlaceBox(&arena, {-10, 0, -10}, {10, 5, 10});
  const struct {
    plat::Vec3 lo, hi, expected;
  } cases[] = {
      {{-9.8f, 0, 0}, {-8, 1, 1}, {-9.1f, 7, 7}},   // 0.2 from the left wall
      {{-9.6f, 0, 0}, {-8, 1, 1}, {7, 7, 7}},       // 0.4 away: nothing
      {{8, 0, 0}, {9.8f, 1, 1}, {9.1f, 7, 7}},      // right wall
      {{0, 0, -9.9f}, {1, 1, 9.9f}, {7, 7, 9.1f}},  // both z walls: the later test wins
  };
  for (const auto& c : cases) {
    plat::Vec3 p(7, 7, 7);
    arena.ClampInsideBounds(c.lo, c.hi, &p);
    EXPECT_NEAR(p.x, c.expected.x, 1e-5);
    EXPECT_EQ(p.y, 7);
    EXPECT_NEAR(p.z, c.expected.z, 1e-5);
  }
}

// A shallow overlap sets the coordinate to 0.3 outside the face it entered: 0 - 0.3 = -0.3 or 2 +
// 0.3 = 2.3. An overlap of 0.4 is pushed and one of 0.6 is not. The axes are handled separately,
// so a corner can change both x and z.
TEST(Model, PushOutOfBox) {
  CModel obstacle;
  PlaceBox(&obstacle, {0, 0, 0}, {2, 1, 2});
  const struct {
    plat::Vec3 lo, hi, expected;
  } cases[] = {
      {{-1, 0, 0.5f}, {0.4f, 1, 1.5f}, {-0.3f, 7, 7}},  // 0.4 into the left face
      {{-1, 0, 0.5f}, {0.6f, 1, 1.5f}, {7, 7, 7}},      // 0.6 deep: not pushed
      {{1.6f, 0, 0.5f}, {3, 1, 1.5f}, {2.3f, 7, 7}},    // right face
      {{0.5f, 0, 1.7f}, {1.5f, 1, 3}, {7, 7, 2.3f}},    // far z face
      {{0.5f, 0, -1}, {1.5f, 1, 0.3f}, {7, 7, -0.3f}},  // near z face
      {{-1, 0, 3}, {0.4f, 1, 4}, {7, 7, 7}},            // beside in z: no overlap
      {{-1, 0, -1}, {0.4f, 1, 0.4f}, {-0.3f, 7, -0.3f}},  // a corner: both axes
  };
  for (const auto& c : cases) {
    plat::Vec3 p(7, 7, 7);
    obstacle.PushOutOfBox(c.lo, c.hi, &p);
    EXPECT_NEAR(p.x, c.expected.x, 1e-5);
    EXPECT_NEAR(p.z, c.expected.z, 1e-5);
  }
}

TEST(Model, Actions) {
  CModel model;
  // A new model already has one action, with id 0.
  ASSERT_EQ(model.actions.size(), 1u);
  EXPECT_EQ(model.HasAction(0), 1);
  auto action = std::make_unique<ModelAction>();
  // Pushing straight into the list bypasses AppendAction, which hands out actions already reset,
  // so Reset is called here.
  action->Reset();
  action->id = 3;
  model.actions.push_back(std::move(action));
  EXPECT_EQ(model.HasAction(3), 1);
  model.RemoveAction(3);
  EXPECT_EQ(model.HasAction(3), 0);
  EXPECT_EQ(model.HasAction(0), 1);
  model.ClearActions();
  EXPECT_EQ(model.HasAction(0), 0);
  EXPECT_EQ(model.UpdateFrame(), 0);
}

// Removed and cleared actions come back reset from AppendAction instead of new ones.
TEST(Model, AppendActionReusesRemovedActions) {
  plat::ManualClock clock;
  CModel model;
  ModelAction* first = model.AppendAction();
  first->id = 7;
  first->counters[2] = 4;
  first->vector = {1, 2, 3};
  clock.Advance(500);
  // The clock advances in milliseconds and the timer reads in seconds: 500 gives 0.5.
  EXPECT_FLOAT_EQ(first->timer.GetElapsed(), 0.5f);
  model.RemoveAction(7);
  EXPECT_EQ(model.HasAction(7), 0);
  ModelAction* again = model.AppendAction();
  // Pointer equality proves the reuse; fresh field values alone would also fit a new object.
  EXPECT_EQ(again, first);
  EXPECT_EQ(again->id, 0);
  EXPECT_EQ(again->counters[2], 0);
  EXPECT_EQ(again->vector, plat::Vec3(0, 0, 0));
  EXPECT_FLOAT_EQ(again->timer.GetElapsed(), 0.0f);
  ASSERT_EQ(model.actions.size(), 2u);
  EXPECT_EQ(model.actions.back().get(), again);

  ModelAction* zero = model.actions[0].get();
  // Cleared actions are kept as spares, not destroyed, so zero and again still point to live
  // objects below.
  model.ClearActions();
  EXPECT_TRUE(model.actions.empty());
  ModelAction* a = model.AppendAction();
  ModelAction* b = model.AppendAction();
  // Either order of reuse is accepted.
  EXPECT_TRUE((a == zero && b == again) || (a == again && b == zero));
  EXPECT_NE(model.AppendAction(), nullptr);  // none left to reuse: a new one
  EXPECT_EQ(model.actions.size(), 3u);
  // Unlike ClearActions, this empties the spare list as well.
  model.DeleteActions();
  EXPECT_TRUE(model.actions.empty());
  EXPECT_TRUE(model.spareActions.empty());
}

}  // namespace
