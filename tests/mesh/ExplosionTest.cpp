/*
 * Tests the explosion effect from the ageing of its puffs to the draws it issues, using a
 * recording device and a clock moved by hand. The fixture prepares the model system and a camera,
 * and each test then restores an effect with a life step, adds a puff at a point and updates or
 * renders it. Meshes come from one shared set loaded separately from the effects, so several
 * effects draw the same variants, and teardown releases that set.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ExplosionEffect.h"
#include "platform/Clock.h"
#include "tests/support/RecordingDevice.h"

namespace {

class ExplosionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetupModelSystem(&device_);
    GetMeshCache().meshFolder = std::string(TP_TEST_FIXTURES) + "/xfile/";
    // A camera that sees the puffs (models outside the view are not drawn).
    device_.SetTransform(plat::TransformKind::View, plat::MatrixLookAtLH({5, 3, -20}, {5, 0, 3}, {0, 1, 0}));
    device_.SetTransform(plat::TransformKind::Projection, plat::MatrixPerspectiveFovLH(0.785f, 4.0f / 3, 0.1f, 100));
  }
  void TearDown() override {
    // Also runs when a test loaded nothing or has already released the set, so releasing an empty
    // set must work. It happens here because device_ still exists until the fixture is destroyed.
    ReleaseExplosionMeshes();
    ReleaseMeshCache();
  }
  // Never handed to the effects, yet their ageing follows it, so tests step time exactly without
  // sleeping.
  plat::ManualClock clock_;
  testdev::RecordingDevice device_;
};

TEST_F(ExplosionTest, LifeAndVariantSequences) {
  const struct {
    int step;
    // Entry i is the state after update i. Variant 2 appears only at life 140 and variant 3 only
    // at 100; step 40 jumps over both and stays at 1.
    std::vector<int> lives, variants;
  } cases[] = {
      {20, {200, 180, 160, 140, 120, 100, 80, 60, 40, 20}, {1, 1, 1, 2, 1, 3, 1, 1, 1, 1}},
      {30, {200, 170, 140, 110, 80, 50, 20}, {1, 1, 2, 1, 1, 1, 1}},
      {40, {200, 160, 120, 80, 40}, {1, 1, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    CExplosionEffect effect;
    effect.InitDeviceObjects();
    effect.RestoreDeviceObjects(c.step);
    EXPECT_EQ(effect.fileName, "Nothing");
    effect.AddAt({0, 0, 0});
    for (size_t i = 0; i < c.lives.size(); ++i) {
      // The first update comes with no time passed, so it must leave the full life of 200.
      effect.UpdateFrame();
      ASSERT_EQ(effect.puffs.size(), 1u) << c.step << " step " << i;
      EXPECT_EQ(effect.puffs[0].life, c.lives[i]) << c.step;
      EXPECT_EQ(effect.puffs[0].variant, c.variants[i]) << c.step << " life " << c.lives[i];
      // Less than a quarter second changes nothing.
      clock_.Advance(249);
      effect.UpdateFrame();
      EXPECT_EQ(effect.puffs[0].life, c.lives[i]);
      clock_.Advance(1);
    }
    // The last Advance(1) completed another 250 ms. Step 20 takes life 20 to 0 and step 30 takes
    // it to -10; either way the puff is removed.
    effect.UpdateFrame();
    EXPECT_TRUE(effect.puffs.empty()) << c.step;
  }
}

TEST_F(ExplosionTest, PuffsDrawTheSharedVariantsInPlaceAndFade) {
  LoadExplosionMeshes("cube.x");
  const ExplosionMeshes& shared = GetExplosionMeshes();
  ASSERT_EQ(shared.variants.size(), 4u);
  const float factors[] = {1.0f, 0.9f, 0.8f, 0.6f};
  for (int v = 0; v < 4; ++v) {
    ASSERT_NE(shared.variants[v]->mesh, nullptr);
    plat::Vec3 lo, hi;
    shared.variants[v]->mesh->BoundingBox(&lo, &hi);
    // The file's box reaches z = 3, so variant 3 reaches 3 * 0.6 = 1.8.
    EXPECT_FLOAT_EQ(hi.z, 3 * factors[v]);
    EXPECT_EQ(shared.variants[v]->materials, shared.variants[0]->materials);
    EXPECT_EQ(shared.variants[v]->textures, shared.variants[0]->textures);
  }
  EXPECT_TRUE(GetMeshCache().meshes.empty());  // not loaded through the cache

  CExplosionEffect a, b;
  a.RestoreDeviceObjects(20);
  b.RestoreDeviceObjects(40);
  a.AddAt({10, 0, 5});
  b.AddAt({0, 1, 0});
  a.Render();
  b.Render();
  // One draw a puff: the file's two materials (untextured without a loader) in one call.
  ASSERT_EQ(device_.draws.size(), 2u);
  EXPECT_EQ(device_.draws[0].fvf, plat::kFvfModelColored);
  EXPECT_EQ(device_.draws[0].triangles, 12u);
  EXPECT_EQ(device_.GetRenderState(plat::RenderState::DestBlend), uint32_t(plat::kBlendInvSrcAlpha));
  // Variant 1 (0.9 of the file) enlarged by 1.25 and moved to the point: the file's corner
  // (1, 2, 3) lands 1.125 times as far from (10, 0, 5).
  const plat::Vec3 corner(0.9f, 1.8f, 2.7f);
  plat::Vec3 p = plat::Vec3TransformCoord(corner, device_.draws[0].world);
  EXPECT_NEAR(p.x, 10 + 1.125f, 1e-5);
  EXPECT_NEAR(p.y, 2.25f, 1e-5);
  EXPECT_NEAR(p.z, 5 + 3.375f, 1e-5);
  EXPECT_FLOAT_EQ(device_.draws[0].material.diffuse.a, 0.8f);
  EXPECT_EQ(a.meshRecord, b.meshRecord);

  clock_.Advance(250);
  a.UpdateFrame();
  device_.draws.clear();
  a.Render();
  // Alpha matches life / 250: 200 gave 0.8 above, and one step of 20 leaves 180, giving 0.72.
  EXPECT_FLOAT_EQ(device_.draws[0].material.diffuse.a, 0.72f);
}

TEST_F(ExplosionTest, AMissingFileLeavesEveryVariantEmpty) {
  LoadExplosionMeshes("no-such-file.x");
  // A failed load still yields four entries, each with a null mesh, so indexing by variant stays
  // valid.
  ASSERT_EQ(GetExplosionMeshes().variants.size(), 4u);
  for (const auto& v : GetExplosionMeshes().variants) EXPECT_EQ(v->mesh, nullptr);
  CExplosionEffect effect;
  effect.RestoreDeviceObjects(20);
  effect.AddAt({1, 2, 3});
  EXPECT_EQ(effect.Render(), 0);
  EXPECT_TRUE(device_.draws.empty());
  EXPECT_EQ(ReleaseExplosionMeshes(), 0);
  EXPECT_TRUE(GetExplosionMeshes().variants.empty());
}

}  // namespace
