// Text drawn through the real graphics device: pixels change only inside the rectangle, in
// the text's colour and alpha, and the device's states come back as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/TextFont.h"
#include "platform/GfxDevice.h"
#include "platform/Result.h"
#include "platform/Window.h"
#include "tests/support/Display.h"

namespace {

// Holds a real window, a device made from it and one text object. Members are destroyed in reverse
// order of declaration, so window_ has to stay declared before device_.
class TextDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TP_REQUIRE_DISPLAY();
    std::string error;
    window_ = plat::Window::Create("text", 800, 600, true, &error);
    ASSERT_NE(window_, nullptr) << error;
    device_ = plat::GfxDevice::Create(*window_, &error);
    ASSERT_NE(device_, nullptr) << error;
  }
  void TearDown() override {
    // The text object was initialised with the device, so it goes first. Resetting an empty
    // pointer does nothing, which keeps this valid when SetUp stopped early.
    text_.reset();
    device_.reset();
  }

  // Each call replaces the previous text object, so a reference from an earlier call dangles
  // afterwards.
  CTextFont& Text(const char* face = "ＭＳ ゴシック", int points = 16, int style = 0) {
    text_ = std::make_unique<CTextFont>(face, points, style);
    text_->OneTimeInit();
    EXPECT_EQ(S_OK, text_->InitDeviceObjects(device_.get()));
    return *text_;
  }

  // Needs a prior call to Text(), since text_ is dereferenced unchecked. Clearing to opaque black
  // means that a pixel with any colour came from the text. A null rect draws at the text's own
  // position.
  std::vector<uint8_t> DrawFrame(const plat::Rect* rect) {
    device_->Clear(0xFF000000u, 1.0f);
    device_->BeginScene();
    lastHeight_ = text_->Draw(rect);
    device_->EndScene();
    return device_->ReadFrame();
  }

  // Four bytes per pixel in rows of 800, matching the window made in SetUp: pixel (103, 97) starts
  // at byte (97 * 800 + 103) * 4 = 310812.
  static const uint8_t* At(const std::vector<uint8_t>& f, int x, int y) {
    return &f[(static_cast<size_t>(y) * 800 + x) * 4];
  }

  std::unique_ptr<plat::Window> window_;
  std::unique_ptr<plat::GfxDevice> device_;
  std::unique_ptr<CTextFont> text_;
  int lastHeight_ = 0;
};

}  // namespace

TEST_F(TextDrawTest, PixelsChangeOnlyInsideTheRectangle) {
  CTextFont& t = Text();
  t.SetText("■■■■■■■■■■\n■■■■■■■■■■\n■■■■■■■■■■");
  t.SetColor(255, 0, 0, 255);
  // Cut through the middle of the second line, where the squares are solid.
  const plat::Rect r{103, 97, 171, 97 + t.metrics.height + t.metrics.height / 2};
  const auto frame = DrawFrame(&r);
  // Draw reports all three lines although the rectangle shows only one and a half.
  EXPECT_EQ(3 * t.metrics.height, lastHeight_);
  int inside = 0, full = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const uint8_t* p = At(frame, x, y);
      const bool lit = p[0] || p[1] || p[2];
      // The right and bottom edges are exclusive, so column 171 already counts as outside.
      const bool in = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      if (!in) {
        // ASSERT leaves the test at the first stray pixel instead of reporting thousands of them.
        ASSERT_FALSE(lit) << "pixel outside at " << x << "," << y;
        continue;
      }
      if (lit) {
        ++inside;
        EXPECT_EQ(0, p[1]);
        EXPECT_EQ(0, p[2]);
        full += p[0] == 255;
      }
    }
  // With a line height of 21 the rectangle holds 68 * 31 = 2108 pixels, so about half of them must
  // be lit.
  EXPECT_GT(inside, 1000);
  EXPECT_GT(full, inside / 2);  // solid glyph interiors are fully covered, not sampled off
  // The cut reaches the rectangle's edges: the right column and the bottom row have ink.
  bool right = false, bottom = false;
  for (int y = r.top; y < r.bottom; ++y) right = right || At(frame, r.right - 1, y)[0] > 0;
  for (int x = r.left; x < r.right; ++x) bottom = bottom || At(frame, x, r.bottom - 1)[0] > 0;
  EXPECT_TRUE(right);
  EXPECT_TRUE(bottom);
}

TEST_F(TextDrawTest, AlphaBlendsOverTheFrame) {
  CTextFont& t = Text();
  t.SetText("■");
  t.SetColor(255, 255, 255, 255);
  t.SetAlpha(128);
  t.SetPosition(200, 200);
  const auto frame = DrawFrame(nullptr);
  int brightest = 0;
  for (int y = 200; y < 230; ++y)
    for (int x = 200; x < 230; ++x) brightest = std::max<int>(brightest, At(frame, x, y)[1]);
  // White at alpha 128 over black gives 255 * 128 / 255 = 128 where the glyph covers a pixel
  // fully; the brightest pixel is taken because edge pixels are dimmer, and 3 allows for rounding.
  EXPECT_NEAR(128, brightest, 3);
}

TEST_F(TextDrawTest, LeavesTheDeviceAsItFoundIt) {
  CTextFont& t = Text();
  t.SetText("状態");
  device_->SetRenderState(plat::RenderState::ZEnable, 1);
  device_->SetStageState(0, plat::StageState::MinFilter, plat::kFilterLinear);
  device_->SetStageState(0, plat::StageState::ColorOp, plat::kOpSelectArg1);
  std::vector<uint32_t> render, stage;
  // The snapshot is read back from the device after the three changes above, so it holds what the
  // device really reports. The loops rely on both enums running from 0 up to Count without gaps.
  for (int i = 0; i < static_cast<int>(plat::RenderState::Count); ++i)
    render.push_back(device_->GetRenderState(static_cast<plat::RenderState>(i)));
  for (int i = 0; i < static_cast<int>(plat::StageState::Count); ++i)
    stage.push_back(device_->GetStageState(0, static_cast<plat::StageState>(i)));
  DrawFrame(nullptr);
  // Without this check a Draw that gave up early would pass, having changed no state at all.
  EXPECT_GT(lastHeight_, 0);
  for (int i = 0; i < static_cast<int>(plat::RenderState::Count); ++i)
    EXPECT_EQ(render[i], device_->GetRenderState(static_cast<plat::RenderState>(i))) << i;
  for (int i = 0; i < static_cast<int>(plat::StageState::Count); ++i)
    EXPECT_EQ(stage[i], device_->GetStageState(0, static_cast<plat::StageState>(i))) << i;
  EXPECT_EQ(nullptr, device_->GetTexture(0));
}
