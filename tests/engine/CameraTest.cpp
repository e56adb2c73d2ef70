#include "engine/Camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../gfx/GfxFixture.h"

namespace {

void ExpectMatrixNear(const plat::Matrix& a, const plat::Matrix& b) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a(r, c), b(r, c), 1e-5f) << r << "," << c;
}

}  // namespace

using CameraTest = DeviceTest;

TEST_F(CameraTest, HandsTheDeviceItsViewAndTheFixedProjection) {
  CCamera camera;
  camera.InitDeviceObjects(device_.get());
  camera.SetEye(0, 1, -5);
  camera.SetLookAt(0, 0, 0);
  camera.UpdateFrame();
  const plat::Matrix lookAt = plat::MatrixLookAtLH({0, 1, -5}, {0, 0, 0}, {0, 1, 0});
  const plat::Matrix projection = plat::MatrixPerspectiveFovLH(0.7853982f, 1.3333334f, 0.1f, 1000.0f);
  ExpectMatrixNear(device_->GetTransform(plat::TransformKind::View), lookAt);
  ExpectMatrixNear(device_->GetTransform(plat::TransformKind::Projection), projection);

  // A view set by hand goes to the device as it is, until the next setter rebuilds it.
  plat::Matrix own = plat::MatrixTranslation(3, 4, 5);
  camera.SetViewMatrix(own);
  camera.UpdateFrame();
  ExpectMatrixNear(device_->GetTransform(plat::TransformKind::View), own);
  camera.SetEye(0, 1, -5);
  camera.UpdateFrame();
  ExpectMatrixNear(device_->GetTransform(plat::TransformKind::View), lookAt);
  ExpectMatrixNear(device_->GetTransform(plat::TransformKind::Projection), projection);

  // The projection is π/4 high at 4:3: a point on the view axis lands in the frame's centre.
  const plat::Vec3 p = plat::Vec3Project({0, 0, 0}, plat::Viewport{}, projection, lookAt, plat::MatrixIdentity());
  EXPECT_NEAR(p.x, 400.0f, 1e-3f);
  EXPECT_NEAR(p.y, 300.0f, 1e-3f);
}

TEST(Camera, StartsWithEyeAndLookAtTogetherAndUpY) {
  CCamera camera;
  EXPECT_EQ(camera.mode, 0);
  EXPECT_EQ(camera.up, plat::Vec3(0, 1, 0));
  EXPECT_EQ(camera.eye, camera.lookAt);
  EXPECT_NE(camera.timer, nullptr);
  camera.InvalidateDeviceObjects();
  EXPECT_EQ(camera.timer, nullptr);
  plat::Matrix out;
  camera.Update(&out);  // no timer left: still hands out the view
  EXPECT_EQ(out, camera.view);
}
