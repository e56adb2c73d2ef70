// The player's lock area, marks and target gauges as the device receives them.
#include <gtest/gtest.h>

#include "battle/Gauge2.h"
#include "battle/LockOn.h"
#include "battle/Tank.h"
#include "engine/TextureCache.h"
#include "platform/Clock.h"
#include "tests/support/RecordingDevice.h"

namespace {

class LockOnDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitTextureCache("GameData\\Texture\\");
    CreateTextureCacheBuffers(&device);
    CTank::LoadLockOnResources(&device);
  }
  void TearDown() override {
    CTank::ReleaseLockOnResources();
    ReleaseTextureCache();
    ForgetTextureDevice();
  }
  // The top-left and bottom-right corners of a quad draw, and its texture rectangle.
  static void Corners(const testdev::Draw& d, plat::Vec3* topLeft, plat::Vec3* bottomRight, FrameRect* uv) {
    const ScreenVertex a = d.Vertex<ScreenVertex>(0), c = d.Vertex<ScreenVertex>(2);
    *topLeft = {a.x, a.y, a.z};
    *bottomRight = {c.x, c.y, c.z};
    *uv = {a.u, a.v, c.u, c.v};
  }

  plat::ManualClock clock;
  testdev::RecordingDevice device;
};

TEST_F(LockOnDrawTest, ThreeLocksDrawThreeMarksAndGaugesWhereTheirEntriesSay) {
  // Identity camera over the whole window: clip x, y to pixels, z as the depth.
  const plat::Viewport viewport;
  const plat::Matrix identity;
  const plat::Vec3 boxMin{-0.5f, -0.5f, -0.5f}, boxMax{0.5f, 0.5f, 0.5f};
  plat::Matrix worlds[3] = {plat::MatrixTranslation(-0.5f, 0.5f, 0.2f), plat::MatrixTranslation(0, 0, 0.4f),
                            plat::MatrixTranslation(0.25f, -0.5f, 0.6f)};
  plat::Vec3 keys[3];
  int maxHp[3] = {100, 80, 0}, hp[3] = {45, 20, 7};
  CTank player;
  player.SetPlayer(1);
  for (int i = 0; i < 3; ++i)
    player.AddLock(&keys[i], &viewport, &identity, &identity, &worlds[i], &boxMin, &boxMax, &maxHp[i], &hp[i], 0, 1);
  // Mark frames 3, 2 and 1: the first lock the oldest.
  for (int i = 0; i < 3; ++i) {
    clock.Advance(100);
    player.lockOn->UpdateLocks();
  }
  player.lockOn->entries[1].frame = 2;
  player.lockOn->entries[2].frame = 1;
  const plat::Vec3 centres[3] = {{200, 150, 0.2f}, {400, 300, 0.4f}, {500, 450, 0.6f}};
  const float gaugeWidths[3] = {45, 25, 8.75f};  // the third keeps the maximum the second set

  CTank enemy;  // not the player's: draws nothing
  enemy.AddLock(&keys[0], &viewport, &identity, &identity, &worlds[0], &boxMin, &boxMax, &maxHp[0], &hp[0], 0, 1);
  enemy.RenderLockMarks();
  enemy.RenderLockGauges();
  EXPECT_TRUE(device.draws.empty());

  player.RenderLockMarks();
  ASSERT_EQ(device.draws.size(), 4u);
  plat::Vec3 tl, br;
  FrameRect uv;
  Corners(device.draws[0], &tl, &br, &uv);
  EXPECT_EQ(tl, plat::Vec3(225, 80, 1.0f));
  EXPECT_EQ(br, plat::Vec3(575, 380, 1.0f));
  EXPECT_EQ(device.draws[0].Render(plat::RenderState::ZEnable), 0u);
  for (int i = 0; i < 3; ++i) {
    const testdev::Draw& mark = device.draws[1 + i];
    Corners(mark, &tl, &br, &uv);
    EXPECT_EQ(tl, plat::Vec3(centres[i].x - 64, centres[i].y - 64, 1.0f)) << i;
    EXPECT_EQ(br, plat::Vec3(centres[i].x + 64, centres[i].y + 64, 1.0f)) << i;
    const FrameRect& frame = CLockOn::MarkFrame(3 - i);
    EXPECT_EQ(uv.left, frame.left) << i;
    EXPECT_EQ(uv.top, frame.top) << i;
    EXPECT_EQ(uv.right, frame.right) << i;
    EXPECT_EQ(uv.bottom, frame.bottom) << i;
    EXPECT_EQ(mark.Render(plat::RenderState::ZEnable), 0u);
  }

  device.draws.clear();
  player.RenderLockGauges();
  ASSERT_EQ(device.draws.size(), 6u);
  for (int i = 0; i < 3; ++i) {
    const float x = centres[i].x, y = centres[i].y - 60, z = centres[i].z;
    Corners(device.draws[2 * i], &tl, &br, &uv);
    EXPECT_EQ(tl, plat::Vec3(x, y, z)) << i;
    EXPECT_EQ(br, plat::Vec3(x + 104, y + 16, z)) << i;
    Corners(device.draws[2 * i + 1], &tl, &br, &uv);
    EXPECT_EQ(tl, plat::Vec3(x + 2, y + 2, z)) << i;
    EXPECT_EQ(br, plat::Vec3(x + 2 + gaugeWidths[i], y + 14, z)) << i;
    // The gauges take the target's depth and keep the depth test.
    EXPECT_EQ(device.draws[2 * i].Render(plat::RenderState::ZEnable), 1u);
    EXPECT_EQ(device.draws[2 * i + 1].Vertex<ScreenVertex>(0).diffuse >> 24, 255u);
  }
}

}  // namespace
