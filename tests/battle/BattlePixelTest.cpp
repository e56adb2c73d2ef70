// The player's view drawn through real OpenGL from the build's GameData: a tank ahead, a
// missile in flight, the lock area, the mark over the locked tank and its HP gauge.
#include <gtest/gtest.h>

#include <filesystem>

#include "battle/Tank.h"
#include "engine/ExplosionEffect.h"
#include "engine/Model.h"
#include "engine/TextureCache.h"
#include "platform/Clock.h"
#include "tests/gfx/GfxFixture.h"

namespace {

// Puts a light, the texture cache and the meshes on a real device, and has to leave the working
// directory as it found it for later tests.
class BattlePixelTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    // After a skip or failure in the base class old_ stays empty, and that tells TearDown to leave
    // out the releases.
    if (IsSkipped() || HasFatalFailure()) return;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(TP_BINARY_DIR);  // the generated GameData is there
    plat::GfxDevice& d = *device_;
    ApplyModelStates();
    plat::Light light;
    light.diffuse = {1, 1, 1, 0};
    light.ambient = {0.4f, 0.4f, 0.4f, 0};
    light.direction = plat::Vec3Normalize({0.3f, -1, 0.5f});
    d.SetLight(0, light);
    d.EnableLight(0, true);
    InitTextureCache("GameData\\Texture\\");
    CreateTextureCacheBuffers(device_.get());
    SetupModelSystem(device_.get());
    SetMeshTextureLoader(LoadTextureFile);
    LoadExplosionMeshes("Bakuhatu1.x");
    CTank::LoadLockOnResources(device_.get());
  }
  void TearDown() override {
    if (!old_.empty()) {
      CTank::ReleaseLockOnResources();
      ReleaseExplosionMeshes();
      ReleaseMeshCache();
      SetMeshTextureLoader({});
      ReleaseTextureCache();
      ForgetTextureDevice();
      std::filesystem::current_path(old_);
    }
    DeviceTest::TearDown();
  }
  // The frame is cleared to black, so a channel sum above 60 means something was drawn there: 20,
  // 20, 20 still counts as dark, 21, 20, 20 as lit.
  static bool Lit(const Rgba& p) { return p.r + p.g + p.b > 60; }

  plat::ManualClock clock_;
  std::filesystem::path old_;
};

TEST_F(BattlePixelTest, PlayerViewShowsTheTargetTheShotAndTheLockMark) {
  const std::string model = "Tank\\W1L1B1L1C1L1.x";
  CTank player, enemy;
  player.SetPlayer(1);
  player.SetWeaponName("ミサイル砲");
  player.SetRateOfFire(40);
  player.SetMaxAmmo(5);
  player.SetAmmo(5);
  enemy.SetEnemySide();
  enemy.SetMaxHP(100);
  enemy.SetHP(40);
  enemy.SetPosition(0.6f, 0, 7);
  enemy.SetRotationDegrees({0, 200, 0});
  for (CTank* tank : {&player, &enemy}) {
    tank->InitDeviceObjects();
    tank->LoadParts(model);
    tank->Reset();
    tank->Update();
  }
  ASSERT_NE(player.model.GetMesh(), nullptr);
  const plat::Viewport viewport;
  // The lock is added by hand below, so this first makes sure that the target really lies where
  // the lock area accepts it.
  ASSERT_EQ(player.IsInLockArea(&viewport, player.GetProjectionMatrix(), player.GetViewMatrix(),
                                enemy.model.GetWorldMatrixPtr(), enemy.model.GetBoundsMinPtr(),
                                enemy.model.GetBoundsMaxPtr()),
            1);
  player.AddLock(enemy.GetAimPoint(), &viewport, player.GetProjectionMatrix(), player.GetViewMatrix(),
                 enemy.model.GetWorldMatrixPtr(), enemy.model.GetBoundsMinPtr(), enemy.model.GetBoundsMaxPtr(),
                 enemy.GetMaxHPPtr(), enemy.GetHPPtr(), 0, 1);
  ASSERT_EQ(player.FireStraight(player.MakeFireParams()), 1);
  // Four steps of 17 ms give the shot 68 ms to fly. It must still be in flight afterwards, because
  // its position is sampled below.
  for (int i = 0; i < 4; ++i) {
    clock_.Advance(17);
    player.Move();
    player.Update();  // also hands its camera to the device
  }
  ASSERT_EQ(player.launcher->shots.size(), 1u);

  device_->Clear(0xFF000000u, 1.0f);
  device_->BeginScene();
  // The marks and gauges are drawn before the models, so the tanks and the shot can paint over
  // parts of them.
  player.RenderLockMarks();
  player.RenderLockGauges();
  player.RenderModel();
  enemy.RenderModel();
  player.RenderShots();
  device_->EndScene();
  const std::vector<uint8_t> frame = device_->ReadFrame();

  const plat::Matrix& view = *player.GetViewMatrix();
  const plat::Matrix& projection = *player.GetProjectionMatrix();
  // The shot and tank positions are already in world space, so the world matrix handed to the
  // projection is the identity.
  const plat::Matrix identity;
  auto screen = [&](plat::Vec3 p) { return plat::Vec3Project(p, viewport, projection, view, identity); };
  const plat::Vec3 shot = screen(player.launcher->shots[0].position);
  const plat::Vec3 target = screen(enemy.GetPosition() + plat::Vec3(0, 0.2f, 0));
  EXPECT_TRUE(Lit(At(frame, int(shot.x), int(shot.y)))) << "the missile at " << shot.x << ", " << shot.y;
  EXPECT_TRUE(Lit(At(frame, int(target.x), int(target.y)))) << "the tank ahead";
  // The lock area's corner bracket, the mark's ring and the gauge frame above the target.
  EXPECT_TRUE(Lit(At(frame, 228, 82)));
  const plat::Vec3 mark = player.lockOn->entries[0].screenPosition;
  int ringPixels = 0;
  // The mark reaches 64 pixels to either side of its centre, so this row spans its full width and
  // crosses the ring on both sides.
  for (int dx = -64; dx < 64; ++dx) ringPixels += Lit(At(frame, int(mark.x) + dx, int(mark.y)));
  EXPECT_GT(ringPixels, 4) << "the mark across its middle row";
  int gaugePixels = 0;
  // The gauge starts at the mark's x, 60 pixels above its centre, and is 104 wide and 16 high, so
  // adding 8 picks its middle row. With 40 of 100 HP the bar fills 40 pixels, more than the 30
  // asked for.
  for (int dx = 0; dx < 104; ++dx) gaugePixels += Lit(At(frame, int(mark.x) + dx, int(mark.y) - 60 + 8));
  EXPECT_GT(gaugePixels, 30) << "the gauge row";
}

}  // namespace
