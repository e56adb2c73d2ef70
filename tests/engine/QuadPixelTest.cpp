// The 2-D drawables through the real device, read back from the frame.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/D3D8Application.h"
#include "engine/NumberDisplay.h"
#include "engine/TextureCache.h"
#include "engine/TexturedObject.h"
#include "tests/gfx/GfxFixture.h"
#include "tests/support/ImageFiles.h"

namespace {

// The image starts with an empty pixel list, so texels land in call order, row by row from the
// first. Nothing here checks the count: the calls must add up to width x height.
void AddTexel(testimg::Rgba& img, int r, int g, int b, int a) {
  for (int v : {r, g, b, a}) img.px.push_back(static_cast<uint8_t>(v));
}

class QuadPixels : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    // A skip or a fatal failure in the base SetUp only returns from that function. Without this
    // check the lines below would go on to use device_, which may not exist.
    if (IsSkipped() || HasFatalFailure()) return;
    folder_ = std::string(TP_BINARY_DIR) + "/quad_pixel_test/";
    ASSERT_EQ(std::system(("mkdir -p '" + folder_ + "'").c_str()), 0);
    InitTextureCache(folder_);
    CreateTextureCacheBuffers(device_.get());
    // The game's default 3-D state: source-alpha blending, texture x diffuse, point filters.
    plat::GfxDevice& d = *device_;
    CD3D8Application::SetDefaultStates(d);
    // Depth 1.0 is the far end, so the quads below, at 0.2 to 0.8, pass against the empty frame.
    // The expected blend results count on the black.
    d.Clear(0xFF000000, 1.0f);
    d.BeginScene();
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp, when device_ can still be null. The cache gives up
    // its textures, buffers and device pointer before the base class tears down.
    if (device_) {
      ReleaseTextureCache();
      ForgetTextureDevice();
    }
    DeviceTest::TearDown();
  }
  // Closes the scene that SetUp began, so a test calls it once, after its last Render.
  std::vector<uint8_t> Frame() {
    device_->EndScene();
    return device_->ReadFrame();
  }
  void WriteTexture(const std::string& name, const testimg::Rgba& img) {
    ASSERT_TRUE(testimg::WriteFile(folder_ + name, testimg::Tga(img, 32, false, false)));
  }
  static void ExpectNear(Rgba got, int r, int g, int b, int tolerance, const char* where) {
    EXPECT_NEAR(got.r, r, tolerance) << where;
    EXPECT_NEAR(got.g, g, tolerance) << where;
    EXPECT_NEAR(got.b, b, tolerance) << where;
  }
  std::string folder_;
};

TEST_F(QuadPixels, QuadCoversExactlyItsRectangleWithItsTexels) {
  // 4 x 4 checkerboard of red and blue texels over 40 x 40 pixels: 10 x 10 pixels per texel.
  testimg::Rgba board{4, 4, {}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) AddTexel(board, (x + y) % 2 ? 0 : 255, 0, (x + y) % 2 ? 255 : 0, 255);
  WriteTexture("Board.tga", board);
  CScreenQuad quad;
  quad.LoadTexture("Board.tga");
  ASSERT_NE(quad.texture, nullptr);
  quad.Place(100, 50, 0.5f, 40, 40, 0, 255, 1);
  quad.linearFilter = 0;  // point sampling: each texel a flat block
  quad.Render();
  const std::vector<uint8_t> frame = Frame();

  for (int ty = 0; ty < 4; ++ty)
    for (int tx = 0; tx < 4; ++tx) {
      const bool red = (tx + ty) % 2 == 0;
      // Every pixel of the block but its border row and column, where texel edges fall.
      for (int py = 1; py < 9; ++py)
        for (int px = 1; px < 9; ++px) {
          // Texel (2, 0) starts at x = 100 + 2 * 10 = 120, and px from 1 to 8 samples 121 to 128,
          // leaving out 120 and 129.
          const Rgba p = At(frame, 100 + tx * 10 + px, 50 + ty * 10 + py);
          ASSERT_EQ(p.r, red ? 255 : 0) << "texel " << tx << ", " << ty;
          ASSERT_EQ(p.b, red ? 0 : 255) << "texel " << tx << ", " << ty;
        }
    }
  // The edges: first and last pixels covered, their neighbours outside untouched.
  for (int i = 0; i < 40; ++i) {
    // 40 pixels from 100 end at 139, and 40 from 50 end at 89. Red plus blue is 255 on a texel of
    // either colour, so the edge check proves coverage without fixing which texel an edge pixel
    // takes.
    const Rgba top = At(frame, 100 + i, 50), bottom = At(frame, 100 + i, 89);
    const Rgba left = At(frame, 100, 50 + i), right = At(frame, 139, 50 + i);
    ASSERT_TRUE(top.r + top.b == 255 && bottom.r + bottom.b == 255) << i;
    ASSERT_TRUE(left.r + left.b == 255 && right.r + right.b == 255) << i;
    for (Rgba out : {At(frame, 100 + i, 49), At(frame, 100 + i, 90), At(frame, 99, 50 + i), At(frame, 140, 50 + i)})
      ASSERT_TRUE(out.r == 0 && out.g == 0 && out.b == 0) << i;
  }
}

TEST_F(QuadPixels, UntexturedQuadDrawsItsColourAndAlphaBlendsOverWhatIsBelow) {
  CScreenQuad below, over;
  below.LoadTexture("Nothing");
  below.Place(200, 200, 0.5f, 60, 60, 0, 255, 0);
  // The arguments run alpha, red, green, blue.
  below.SetColor(255, 0, 0, 255);  // opaque blue
  over.LoadTexture("NoSuchFile.tga");  // missing: draws as its plain colour
  EXPECT_EQ(over.IsEmpty(), 1);
  over.Place(230, 230, 0.5f, 60, 60, 0, 255, 0);
  over.SetColor(128, 255, 0, 0);  // half-transparent red
  below.Render();
  over.Render();
  const std::vector<uint8_t> frame = Frame();
  // The squares span 200 to 259 and 230 to 289 both ways, so 210 lies in the first alone, 280 in
  // the second alone and 245 in both. There red gives 255 * 128 / 255 = 128 and the blue below
  // keeps 255 * 127 / 255 = 127. Only blended pixels get a tolerance for rounding.
  ExpectNear(At(frame, 210, 210), 0, 0, 255, 0, "blue alone");
  ExpectNear(At(frame, 280, 280), 128, 0, 0, 2, "red over black");
  ExpectNear(At(frame, 245, 245), 128, 0, 127, 2, "red over blue");
}

TEST_F(QuadPixels, TexturedQuadAlphaMixesTextureAlphaAndColour) {
  testimg::Rgba white{2, 2, {}};
  for (int i = 0; i < 4; ++i) AddTexel(white, 255, 255, 255, 128);
  WriteTexture("HalfWhite.tga", white);
  CScreenQuad quad;
  quad.LoadTexture("HalfWhite.tga");
  quad.Place(10, 10, 0.5f, 20, 20, 0, 255, 0);
  // SetColor is not called, so the expected 128 also relies on a new quad being opaque white: 255
  // * 128 / 255 over black.
  quad.Render();
  const std::vector<uint8_t> frame = Frame();
  ExpectNear(At(frame, 20, 20), 128, 128, 128, 2, "half-transparent white over black");
}

TEST_F(QuadPixels, DepthTestFlagDecidesAndStatesAreRestoredAfterEveryDraw) {
  CScreenQuad front, behindTested, behindUntested;
  for (CScreenQuad* q : {&front, &behindTested, &behindUntested}) q->LoadTexture("Nothing");
  // A smaller depth is nearer. The front quad has to be drawn first, so that its 0.2 is in the
  // depth buffer when the two at 0.8 arrive.
  front.Place(300, 100, 0.2f, 40, 40, 0, 255, 1);
  front.SetColor(255, 0, 255, 0);
  behindTested.Place(300, 100, 0.8f, 20, 40, 0, 255, 1);  // left half, behind: hidden
  behindTested.SetColor(255, 255, 0, 0);
  behindUntested.Place(320, 100, 0.8f, 20, 40, 0, 255, 0);  // right half, depth test off: drawn
  behindUntested.SetColor(255, 255, 0, 0);
  for (CScreenQuad* q : {&front, &behindTested, &behindUntested}) {
    // Both filter settings take a turn, and after either one the device must be back at point
    // filtering.
    q->linearFilter = q == &behindUntested ? 0 : 1;
    q->Render();
    EXPECT_EQ(device_->GetRenderState(plat::RenderState::ZEnable), 1u);
    EXPECT_EQ(device_->GetStageState(0, plat::StageState::MinFilter), plat::kFilterPoint);
    EXPECT_EQ(device_->GetStageState(0, plat::StageState::MagFilter), plat::kFilterPoint);
    EXPECT_EQ(device_->GetTexture(0), nullptr);
  }
  const std::vector<uint8_t> frame = Frame();
  ExpectNear(At(frame, 310, 120), 0, 255, 0, 0, "behind with depth test: hidden");
  ExpectNear(At(frame, 330, 120), 255, 0, 0, 0, "behind without depth test: drawn");
}

TEST_F(QuadPixels, NumberDisplayDrawsDigitsFromTheStrip) {
  // Ten texels side by side, digit d in its own shade of red.
  testimg::Rgba strip{10, 1, {}};
  // Digit 0 gets 30, not 0, so that it differs from an empty cell on the black frame. Neighbouring
  // digits are 20 apart, well beyond the tolerance of 1 below.
  for (int d = 0; d < 10; ++d) AddTexel(strip, 20 * d + 30, 0, 0, 255);
  WriteTexture("Digits.tga", strip);
  CNumberDisplay number;
  number.Init();
  number.LoadTexture("Digits.tga");
  number.SetColor(255, 255, 255, 255);
  number.Place(100, 20, 0.5f, 16, 24, 0, 255, 1);
  number.SetValue(305);
  number.Render();
  const std::vector<uint8_t> frame = Frame();
  // The number is right-aligned in five cells with blanks, not zeros, in front: 305 fills cells 2
  // to 4 with reds of 90, 30 and 130.
  const int digits[5] = {-1, -1, 3, 0, 5};
  for (int i = 0; i < 5; ++i) {
    // Samples near the middle of the 16-pixel cell, where the linear filter takes little from the
    // neighbouring digit. Cell 2 is read at x = 140.
    const Rgba p = At(frame, 100 + 16 * i + 8, 32);
    if (digits[i] < 0) EXPECT_EQ(p.r, 0) << "cell " << i;
    else EXPECT_NEAR(p.r, 20 * digits[i] + 30, 1) << "cell " << i;  // linear filter inside one texel
  }
}

}  // namespace
