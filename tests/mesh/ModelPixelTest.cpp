// A lit, textured cube drawn through CModel::Render, read back from the frame.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/Model.h"
#include "tests/gfx/GfxFixture.h"

namespace {

class ModelPixelTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    plat::GfxDevice& d = *device_;
    ApplyModelStates();
    plat::Light light;
    light.diffuse = {0.8f, 0.8f, 0.8f, 0};
    light.ambient = {0.2f, 0.2f, 0.2f, 0};
    light.direction = plat::Vec3(0, 0, 1);
    d.SetLight(0, light);
    d.EnableLight(0, true);
    view_ = plat::MatrixLookAtLH({0.5f, 1, -6}, {0.5f, 1, 1}, {0, 1, 0});
    projection_ = plat::MatrixPerspectiveFovLH(plat::kPi / 4, 4.0f / 3.0f, 0.1f, 100);
    d.SetTransform(plat::TransformKind::View, view_);
    d.SetTransform(plat::TransformKind::Projection, projection_);

    SetupModelSystem(device_.get());
    GetMeshCache().meshFolder = std::string(TP_TEST_FIXTURES) + "/xfile/";
    // box.tga stands for a texture of one texel (128, 255, 255).
    SetMeshTextureLoader([](plat::GfxDevice* device, const std::string& path) -> std::unique_ptr<plat::Texture> {
      if (path != "GameData\\Texture\\box.tga") return nullptr;
      auto t = device->CreateTexture(1, 1, 1);
      const uint8_t texel[4] = {128, 255, 255, 255};
      t->Upload(0, texel);
      return t;
    });
  }
  void TearDown() override {
    ReleaseMeshCache();
    SetMeshTextureLoader({});
    DeviceTest::TearDown();
  }

  Rgba Pixel(const CModel& model, const std::vector<uint8_t>& frame, plat::Vec3 local) {
    plat::Viewport vp;
    plat::Matrix world = *const_cast<CModel&>(model).GetWorldMatrixPtr();
    plat::Vec3 s = plat::Vec3Project(local, vp, projection_, view_, world);
    return At(frame, int(s.x), int(s.y));
  }

  plat::Matrix view_, projection_;
};

TEST_F(ModelPixelTest, TwoLitFacesHaveTheirColoursAndFadeWithAlpha) {
  CModel cube;
  cube.Load("cube_normals.x");
  ASSERT_NE(cube.GetMesh(), nullptr);
  // A yaw of 30 degrees shows the -z face (blue, untextured, facing the light at cos 30)
  // and the +x face (red, textured, at sin 30).
  cube.SetRotationXYZ(0, 30, 0);
  const float c30 = std::cos(plat::kPi / 6);
  // red face: (emissive 0.1 + ambient 0.2 x 1 + diffuse 0.8 x 1 x 0.5) x texel 128/255
  const float redFace = (0.1f + 0.2f + 0.8f * 0.5f) * 128.0f;
  // blue face: ambient 0.2 + diffuse 0.8 x cos 30
  const float blueFace = (0.2f + 0.8f * c30) * 255.0f;
  const struct { int alpha; float fade; } cases[] = {{255, 1.0f}, {125, 0.5f}};
  for (const auto& c : cases) {
    cube.SetAlpha(c.alpha);
    device_->Clear(0xFF000000, 1.0f);
    device_->BeginScene();
    cube.Render();
    device_->EndScene();
    std::vector<uint8_t> frame = device_->ReadFrame();
    Rgba blue = Pixel(cube, frame, {0.5f, 1.2f, 0});
    Rgba red = Pixel(cube, frame, {1, 1.2f, 1.5f});
    EXPECT_NEAR(blue.r, 0, 3) << c.alpha;
    EXPECT_NEAR(blue.g, 0, 3) << c.alpha;
    EXPECT_NEAR(blue.b, blueFace * c.fade, 4) << c.alpha;
    EXPECT_NEAR(red.r, redFace * c.fade, 4) << c.alpha;
    EXPECT_NEAR(red.g, 0, 3) << c.alpha;
    EXPECT_NEAR(red.b, 0, 3) << c.alpha;
  }
}

}  // namespace
