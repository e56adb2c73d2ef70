// A hidden window with its GL context (and the device, for the drawing tests). Without a
// display the tests skip (or fail, with TP_REQUIRE_DISPLAY set).
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/Window.h"
#include "tests/support/Display.h"

class HiddenWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TP_REQUIRE_DISPLAY();
    std::string error;
    window_ = plat::Window::Create("test", 800, 600, true, &error);
    ASSERT_NE(window_, nullptr) << error;
    // Leftovers of an earlier test stay out of this one.
    plat::WindowEvent e;
    while (window_->NextEvent(&e)) {
    }
  }
  std::unique_ptr<plat::Window> window_;
};

#include <cstdint>
#include <vector>

#include "app/D3D8Application.h"
#include "platform/GfxDevice.h"

// Fills a buffer of four screen vertices the way the game's 2-D images are: corners
// clockwise from the top-left, texture coordinates 0 to 1 across, one colour.
inline void WriteScreenQuad(plat::VertexBuffer& buffer, float x0, float y0, float x1, float y1, float z,
                            uint32_t argb) {
  auto* v = static_cast<plat::VertexScreenQuad*>(buffer.Lock());
  v[0] = {x0, y0, z, 1, argb, 0, 0};
  v[1] = {x1, y0, z, 1, argb, 1, 0};
  v[2] = {x1, y1, z, 1, argb, 1, 1};
  v[3] = {x0, y1, z, 1, argb, 0, 1};
  buffer.Unlock();
}

class DeviceTest : public HiddenWindowTest {
 protected:
  void SetUp() override {
    HiddenWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::string error;
    device_ = plat::GfxDevice::Create(*window_, &error);
    ASSERT_NE(device_, nullptr) << error;
  }
  void TearDown() override { device_.reset(); }

  // The states of the game's default 3-D state block, as models draw: back faces culled,
  // lighting, depth test and writes, blending by source alpha, texture x diffuse.
  void ApplyModelStates() { CD3D8Application::SetDefaultStates(*device_); }

  struct Rgba {
    uint8_t r, g, b, a;
  };
  static Rgba At(const std::vector<uint8_t>& frame, int x, int y) {
    const uint8_t* p = &frame[(static_cast<size_t>(y) * 800 + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }

  std::unique_ptr<plat::GfxDevice> device_;
};
