#include <gtest/gtest.h>

#include "battle/Gauge2.h"
#include "battle/LockOn.h"
#include "platform/Clock.h"
#include "platform/Math.h"

namespace {

// Box centres placed by hand in clip space: identity view and projection, a world that moves
// the unit box's centre, and a viewport over exactly the lock area, so that clip x, y of -1..1
// land on its edges without rounding.
struct Scene {
  plat::Viewport viewport{225, 80, 350, 300, 0, 1};
  plat::Matrix view, projection, world;
  plat::Vec3 boxMin{-0.5f, -0.5f, -0.5f}, boxMax{0.5f, 0.5f, 0.5f};
  int IsIn(const CLockOn& lock, float clipX, float clipY, float depth = 0.5f) {
    world = plat::MatrixTranslation(clipX, clipY, depth);
    return lock.IsInLockArea(&viewport, &projection, &view, &world, &boxMin, &boxMax);
  }
};

TEST(LockOn, AreaEdgesAreInsideAndOnePixelOutIsNot) {
  CLockOn lock;
  Scene s;
  const float pixelX = 2.0f / 350, pixelY = 2.0f / 300;
  const struct { float x, y; int in; } cases[] = {
      {-1, 1, 1},  {1, -1, 1},  {0, 0, 1},  {-1, -1, 1}, {1, 1, 1},
      {-1 - pixelX, 1, 0}, {-1, 1 + pixelY, 0}, {1 + pixelX, -1, 0}, {1, -1 - pixelY, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(s.IsIn(lock, c.x, c.y), c.in) << c.x << " " << c.y;
  const plat::Vec3 corner = plat::Vec3Project({0, 0, 0}, s.viewport, s.projection, s.view,
                                              plat::MatrixTranslation(-1, 1, 0.5f));
  EXPECT_EQ(corner.x, 225);
  EXPECT_EQ(corner.y, 80);
  // Depth outside 0..1 is refused wherever it lands on the screen.
  EXPECT_EQ(s.IsIn(lock, 0, 0, 1.0f), 1);
  EXPECT_EQ(s.IsIn(lock, 0, 0, 0.0f), 1);
  EXPECT_EQ(s.IsIn(lock, 0, 0, 1.01f), 0);
  EXPECT_EQ(s.IsIn(lock, 0, 0, -0.01f), 0);
}

// Through a real chase-camera projection a point behind the camera lands mirrored on the
// screen point of one in front; only the one in front is locked.
TEST(LockOn, TargetBehindTheCameraIsRefused) {
  CLockOn lock;
  const plat::Viewport viewport;
  const plat::Matrix view = plat::MatrixLookAtLH({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
  const plat::Matrix projection = plat::MatrixPerspectiveFovLH(0.7853982f, 1.3333334f, 0.1f, 1000.0f);
  const plat::Vec3 boxMin{-0.5f, 0, -0.5f}, boxMax{0.5f, 1, 0.5f};
  const plat::Matrix front = plat::MatrixTranslation(1, -0.5f, 8), behind = plat::MatrixTranslation(-1, -0.5f, -8);
  const plat::Vec3 a = plat::Vec3Project({0, 0.5f, 0}, viewport, projection, view, front);
  const plat::Vec3 b = plat::Vec3Project({0, 0.5f, 0}, viewport, projection, view, behind);
  EXPECT_NEAR(a.x, b.x, 1e-3);
  EXPECT_NEAR(a.y, b.y, 1e-3);
  EXPECT_EQ(lock.IsInLockArea(&viewport, &projection, &view, &front, &boxMin, &boxMax), 1);
  EXPECT_EQ(lock.IsInLockArea(&viewport, &projection, &view, &behind, &boxMin, &boxMax), 0);
}

TEST(LockOn, AddRemoveAndTheKeysKeptCurrent) {
  plat::ManualClock clock;
  CLockOn lock;
  Scene s;
  plat::Vec3 a, b, c;
  int hp = 10;
  const std::vector<const plat::Vec3*>& keys = lock.GetLockTargets();
  for (plat::Vec3* key : {&a, &b, &c})
    lock.AddLock(key, &s.viewport, &s.projection, &s.view, &s.world, &s.boxMin, &s.boxMax, &hp, &hp, 0, 1);
  EXPECT_EQ(lock.GetLockCount(), 3);
  EXPECT_FLOAT_EQ(lock.entries[0].markHalfSize[0], 64);
  EXPECT_FLOAT_EQ(lock.entries[0].markHalfSize[1], 64);

  clock.Advance(100);
  lock.UpdateLocks();
  EXPECT_EQ(lock.entries[1].frame, 1u);
  // The same key again keeps one entry and its frame.
  lock.AddLock(&b, &s.viewport, &s.projection, &s.view, &s.world, &s.boxMin, &s.boxMax, &hp, &hp, 0, 1);
  EXPECT_EQ(lock.GetLockCount(), 3);
  EXPECT_EQ(lock.entries[1].frame, 1u);

  lock.RemoveLock(&b);
  lock.RemoveLock(&b);
  EXPECT_EQ(keys, (std::vector<const plat::Vec3*>{&a, &c}));
  EXPECT_EQ(lock.entries[0].key, &a);
  EXPECT_EQ(lock.entries[1].key, &c);
  lock.AddLock(&b, &s.viewport, &s.projection, &s.view, &s.world, &s.boxMin, &s.boxMax, &hp, &hp, 0, 1);
  EXPECT_EQ(keys, (std::vector<const plat::Vec3*>{&a, &c, &b}));
  EXPECT_EQ(lock.entries[2].frame, 0u) << "a new lock starts at the first frame";
  EXPECT_EQ(&lock.GetLockTargets(), &keys);
}

// Marks step one frame per 0.1 s, at most one per update, round the eight frames; the
// screen position follows the target.
TEST(LockOn, MarkFramesAndScreenPositions) {
  plat::ManualClock clock;
  CLockOn lock;
  Scene s;
  plat::Vec3 key;
  int hp = 10;
  s.world = plat::MatrixTranslation(0, 0, 0.25f);
  lock.AddLock(&key, &s.viewport, &s.projection, &s.view, &s.world, &s.boxMin, &s.boxMax, &hp, &hp, 0, 1);
  std::vector<size_t> frames;
  for (int i = 0; i < 13; ++i) {  // 16 or 17 ms apart: a frame at the first update 0.1 s on
    clock.Advance(i % 3 ? 17 : 16);
    lock.UpdateLocks();
    frames.push_back(lock.entries[0].frame);
  }
  EXPECT_EQ(frames, (std::vector<size_t>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2}));
  for (int i = 0; i < 9; ++i) {  // slow updates: one frame each, wrapping after the eighth
    clock.Advance(350);
    lock.UpdateLocks();
  }
  EXPECT_EQ(lock.entries[0].frame, 3u);
  EXPECT_EQ(lock.entries[0].screenPosition, plat::Vec3(400, 230, 0.25f));
  s.world = plat::MatrixTranslation(1, -1, 0.75f);
  lock.UpdateLocks();
  EXPECT_EQ(lock.entries[0].screenPosition, plat::Vec3(575, 380, 0.75f));
}

TEST(LockOn, ResourcesLoadTwiceAndRelease) {
  CLockOn::LoadResources();
  CLockOn::LoadResources();  // replaces what the first made
  ASSERT_NE(CLockOn::AreaImage(), nullptr);
  ASSERT_NE(CLockOn::Gauge(), nullptr);
  ASSERT_NE(CGauge2::ContainerImage(), nullptr);
  CScreenQuad& area = *CLockOn::AreaImage();
  EXPECT_EQ(area.textureName, "Lockon\\LockArea.tga");
  EXPECT_EQ(area.position, plat::Vec3(225, 80, 1.0f));
  EXPECT_EQ(area.size, plat::Vec3(350, 300, 0));
  EXPECT_EQ(area.depthTest, 0);
  EXPECT_EQ(CLockOn::MarkImage()->textureName, "Lockon\\LockMark2.tga");
  EXPECT_EQ(CLockOn::MarkImage()->depthTest, 0);
  EXPECT_EQ(CGauge2::ContainerImage()->size, plat::Vec3(104, 16, 0));
  EXPECT_EQ(CGauge2::ContentsImage()->textureName, "CGauge2\\Contents.tga");
  const FrameRect& last = CLockOn::MarkFrame(7);
  EXPECT_EQ(last.left, 0.75f);
  EXPECT_EQ(last.top, 0.5f);
  EXPECT_EQ(CLockOn::MarkFrame(4).left, 0.0f);
  EXPECT_EQ(CLockOn::MarkFrame(4).bottom, 1.0f);

  CLockOn::SetAreaAlpha(300);
  EXPECT_EQ(area.GetAlpha(), 255);
  CLockOn::AddAreaAlpha(-100);
  EXPECT_EQ(area.GetAlpha(), 155);
  CLockOn::ReleaseResources();
  EXPECT_EQ(CLockOn::AreaImage(), nullptr);
  EXPECT_EQ(CLockOn::Gauge(), nullptr);
  EXPECT_EQ(CGauge2::ContentsImage(), nullptr);
  CLockOn::SetAreaAlpha(10);  // nothing to fade
  CLockOn::ReleaseResources();
}

TEST(Gauge2, ContentsWidthFromValueAndMax) {
  CGauge2::LoadImages();
  const struct { int setMax, value; float width; } steps[] = {
      {0, 50, 0},       // never set: no bar
      {100, 45, 45},    {100, -5, 0},  {0, 50, 50},  // a maximum of 0 keeps the one there is
      {100, 150, 150},  // above the maximum: longer than the frame
      {40, 10, 25},     {-20, 10, 0},  // a negative maximum: no bar either
  };
  CGauge2 gauge;
  for (const auto& s : steps) {
    gauge.SetMax(s.setMax);
    gauge.SetValue(s.value);
    EXPECT_FLOAT_EQ(CGauge2::ContentsImage()->size.x, s.width) << s.setMax << " " << s.value;
    EXPECT_FLOAT_EQ(CGauge2::ContentsImage()->size.y, 12);
    EXPECT_GE(gauge.value, 0);
  }
  gauge.SetPosition(100, 200, 0.3f);
  EXPECT_EQ(CGauge2::ContainerImage()->position, plat::Vec3(100, 200, 0.3f));
  EXPECT_EQ(CGauge2::ContentsImage()->position, plat::Vec3(102, 202, 0.3f));
  gauge.SetAlpha(90);
  EXPECT_EQ(CGauge2::ContainerImage()->GetAlpha(), 90);
  EXPECT_EQ(CGauge2::ContentsImage()->GetAlpha(), 90);
  CGauge2::ReleaseImages();
}

}  // namespace
