/*
 * Tests the colour, layout, animation and drawing of screen quads, animated sprites, number
 * displays and sky boards. Tests of plain state build the object alone and read its fields. Tests
 * of drawing use the DrawTest fixture, whose recording device keeps the vertices and the states of
 * a draw, so both can be compared after Render returns. They also read the device's states
 * afterwards, because a draw has to put back what it changed.
 */
#include <gtest/gtest.h>

#include "engine/NumberDisplay.h"
#include "engine/SkyBoard.h"
#include "engine/TextureCache.h"
#include "engine/TexturedObject.h"
#include "platform/Clock.h"
#include "tests/support/RecordingDevice.h"

namespace {

// Fake device with the cache's buffers, for checks of what a draw hands the device.
class DrawTest : public testing::Test {
 protected:
  // The draws need the cache's shared buffers, which are created on the recording device after the
  // cache is initialised.
  void SetUp() override {
    InitTextureCache("GameData\\Texture\\");
    CreateTextureCacheBuffers(&device_);
  }
  // Runs while device_ still exists, so the cache lets go of its buffers before the device is
  // destroyed.
  void TearDown() override {
    ReleaseTextureCache();
    ForgetTextureDevice();
  }
  testdev::RecordingDevice device_;
};

// SetColor takes alpha, red, green, blue and clamps each to 0..255. The packed value has alpha in
// its top byte: 300, -5, 128, 255 become FF, 00, 80, FF.
TEST(TexturedObject, ColorSettersClampAndPack) {
  CScreenQuad quad;
  quad.SetColor(300, -5, 128, 255);
  EXPECT_EQ(quad.alpha, 255);
  EXPECT_EQ(quad.red, 0);
  EXPECT_EQ(quad.green, 128);
  EXPECT_EQ(quad.blue, 255);
  EXPECT_EQ(quad.argb, 0xFF0080FFu);

  struct Step { const char* op; int value; int alpha; uint32_t argb; };
  // The steps run on one quad, each starting from the alpha the previous one left: 128 + 100 = 228
  // (0xE4), then 328 clamps to 255, 255 - 200 = 55 (0x37), and 55 - 100 stops at 0. The lower
  // three bytes must stay 0080FF throughout.
  const Step steps[] = {
      {"SetAlpha", 256, 255, 0xFF0080FF}, {"SetAlpha", -1, 0, 0x000080FF},  {"SetAlpha", 128, 128, 0x800080FF},
      {"AddAlpha", 100, 228, 0xE40080FF}, {"AddAlpha", 100, 255, 0xFF0080FF}, {"SubAlpha", 200, 55, 0x370080FF},
      {"SubAlpha", 100, 0, 0x000080FF},   {"AddAlpha", -5, 0, 0x000080FF},
  };
  for (const Step& s : steps) {
    const std::string op = s.op;
    if (op == "SetAlpha") quad.SetAlpha(s.value);
    else if (op == "AddAlpha") quad.AddAlpha(s.value);
    else quad.SubAlpha(s.value);
    EXPECT_EQ(quad.GetAlpha(), s.alpha) << op << " " << s.value;
    EXPECT_EQ(quad.argb, s.argb) << op << " " << s.value;
  }
}

TEST(ScreenQuad, PlaceWhitensTheDrawnColourButKeepsTheStoredOne) {
  CScreenQuad quad;
  EXPECT_EQ(quad.argb, 0xFFFFFFFFu);  // white, opaque
  quad.SetColor(255, 255, 0, 0);
  quad.linearFilter = 0;
  // The last two arguments are alpha and depth test. Place also turns linear filtering back on,
  // although it was switched off just before.
  quad.Place(10, 20, 0.5f, 30, 40, 7, 128, 0);
  EXPECT_EQ(quad.argb, 0x80FFFFFFu);
  EXPECT_EQ(quad.GetAlpha(), 128);
  EXPECT_EQ(quad.linearFilter, 1);
  EXPECT_EQ(quad.depthTest, 0);
  EXPECT_EQ(quad.GetPosition(), plat::Vec3(10, 20, 0.5f));
  EXPECT_EQ(quad.GetSize(), plat::Vec3(30, 40, 7));
  // Setting the same alpha again is not a no-op: it repacks argb from the stored components, so
  // the red hidden by Place returns.
  quad.SetAlpha(128);
  EXPECT_EQ(quad.argb, 0x80FF0000u);
  quad.Move(1, -2, 0.25f);
  EXPECT_EQ(quad.GetPosition(), plat::Vec3(11, 18, 0.75f));
}

TEST_F(DrawTest, ScreenQuadWritesItsCornersAndRestoresTheStates) {
  // Bit 0 selects the depth test and bit 1 the filter, so four rounds cover every combination.
  for (int flags = 0; flags < 4; ++flags) {
    const int depthTest = flags & 1, linear = (flags >> 1) & 1;
    SCOPED_TRACE(testing::Message() << "depth test " << depthTest << ", linear " << linear);
    device_.draws.clear();
    // Point filtering is set beforehand so that a linear draw has a different state to restore.
    device_.SetStageState(0, plat::StageState::MinFilter, plat::kFilterPoint);
    device_.SetStageState(0, plat::StageState::MagFilter, plat::kFilterPoint);
    CScreenQuad quad;
    quad.Place(100, 50, 0.25f, 40, 30, 0, 200, depthTest);
    // Has to follow Place, which sets linearFilter to 1 itself.
    quad.linearFilter = linear;
    quad.SetTextureRect(0.25f, 0.5f, 0.75f, 1.0f);
    quad.Render();
    ASSERT_EQ(device_.draws.size(), 1u);
    const testdev::Draw& d = device_.draws[0];
    // 0x144 combines transformed position (0x004), diffuse colour (0x040) and one texture
    // coordinate set (0x100). The stride agrees: 16 + 4 + 8 = 28 bytes.
    EXPECT_EQ(d.fvf, 0x144u);
    EXPECT_EQ(d.stride, 28u);
    EXPECT_EQ(d.vertexCount, 4u);
    EXPECT_EQ(d.triangles, 2u);
    EXPECT_EQ(d.texture, nullptr);
    EXPECT_EQ(d.Render(plat::RenderState::ZEnable), static_cast<uint32_t>(depthTest));
    EXPECT_EQ(d.Stage(plat::StageState::MinFilter), linear ? plat::kFilterLinear : plat::kFilterPoint);
    EXPECT_EQ(d.Stage(plat::StageState::MagFilter), linear ? plat::kFilterLinear : plat::kFilterPoint);
    // x, y, u, v of the corners, clockwise from the top left: 100 + 40 = 140 and 50 + 30 = 80.
    const float want[4][4] = {{100, 50, 0.25f, 0.5f}, {140, 50, 0.75f, 0.5f}, {140, 80, 0.75f, 1}, {100, 80, 0.25f, 1}};
    for (int i = 0; i < 4; ++i) {
      const ScreenVertex v = d.Vertex<ScreenVertex>(i);
      EXPECT_EQ(v.x, want[i][0]);
      EXPECT_EQ(v.y, want[i][1]);
      EXPECT_EQ(v.z, 0.25f);
      EXPECT_EQ(v.rhw, 1.0f);
      EXPECT_EQ(v.diffuse, 0xC8FFFFFFu);
      EXPECT_EQ(v.u, want[i][2]);
      EXPECT_EQ(v.v, want[i][3]);
    }
    // Depth testing is on again even after the rounds that drew without it.
    EXPECT_EQ(device_.GetRenderState(plat::RenderState::ZEnable), 1u);
    EXPECT_EQ(device_.GetStageState(0, plat::StageState::MinFilter), plat::kFilterPoint);
    EXPECT_EQ(device_.GetStageState(0, plat::StageState::MagFilter), plat::kFilterPoint);
    EXPECT_EQ(device_.GetTexture(0), nullptr);
  }
}

TEST_F(DrawTest, NothingIsDrawnWithoutTheSharedBuffers) {
  // TearDown releases the cache once more, so a second release must be harmless.
  ReleaseTextureCache();
  CScreenQuad quad;
  EXPECT_EQ(quad.Render(), 0);
  CNumberDisplay number;
  number.Init();
  number.LoadTexture("Nothing");
  number.SetValue(3);
  EXPECT_EQ(number.Render(), 0);
  EXPECT_TRUE(device_.draws.empty());
}

TEST(AnimatedSprite, StepsFramesAfterMoreThanTheInterval) {
  plat::ManualClock clock;
  CAnimatedSprite sprite;
  sprite.SetTextureRect(0.5f, 0.5f, 0.75f, 0.75f);
  const std::vector<FrameRect> frames = {{0, 0, 0.25f, 1}, {0.25f, 0, 0.5f, 1}, {0.5f, 0, 0.75f, 1}};
  // SetFrames leaves the current texture rectangle alone; the first frame appears only once the
  // interval of 0.5 s has been exceeded.
  sprite.SetFrames(frames, 0.5f, 10, 20, 0.9f, 16, 16, 0, 255, 0);
  EXPECT_EQ(sprite.GetPosition(), plat::Vec3(10, 20, 0.9f));

  // (milliseconds to advance, left edge expected afterwards)
  const std::pair<int, float> steps[] = {
      {0, 0.5f},   {499, 0.5f},  // the earlier rectangle for the first half-second
      {2, 0.0f},                 // A
      {499, 0.0f}, {2, 0.25f},   // B, measured from the change, not from the start
      {1200, 0.5f},              // C: a long update steps once, the overshoot is dropped
      {100, 0.5f}, {401, 0.0f},  // A again, 0.501 s after C
  };
  // Advances add up from one entry to the next: 499 ms changes nothing, and 2 ms more makes 501,
  // past the interval.
  for (const auto& [ms, left] : steps) {
    clock.Advance(ms);
    sprite.Animate();
    EXPECT_EQ(sprite.textureRect.left, left) << "after " << clock.Now();
  }
}

// The cells as a string: the digit of a visible cell, '_' for a hidden one.
std::string Shown(const CNumberDisplay& number) {
  std::string s;
  for (const DigitCell* cell : number.cells) s += cell->visible ? static_cast<char>('0' + cell->digit) : '_';
  return s;
}

TEST(NumberDisplay, DigitLayout) {
  struct Case { std::vector<int> values; const char* shown; };
  // Numbers are right-aligned without leading zeros, but zeros inside a number show and 0 itself
  // keeps one digit. Cases with two values check that cells left from a longer number are hidden,
  // as with 12345 followed by 0.
  const Case cases[] = {
      {{0}, "____0"},           {{7}, "____7"},       {{305}, "__305"},     {{10000}, "10000"},
      {{99999}, "99999"},       {{5, 100}, "__100"},  {{12345, 0}, "____0"}, {{40, 40}, "___40"},
      {{123456}, "99999"},      {{-3}, "____0"},  // outside five digits: the nearest shown value
  };
  for (const Case& c : cases) {
    CNumberDisplay number;
    number.Init();
    number.LoadTexture("Nothing");
    for (int v : c.values) number.SetValue(v);
    EXPECT_EQ(Shown(number), c.shown) << "last value " << c.values.back();
  }
}

TEST(NumberDisplay, PlaceLaysOutFiveCellsAndHidesThemUntilANewValue) {
  CNumberDisplay number;
  // -1 lies outside the displayable range, so a first value of 0 is not mistaken for a repeat.
  EXPECT_EQ(number.lastValue, -1);
  number.Init();
  number.LoadTexture("Nothing");
  ASSERT_EQ(number.cells.size(), 5u);
  number.SetValue(42);
  number.Place(100, 20, 0.5f, 16, 24, 0, 255, 1);
  for (int i = 0; i < 5; ++i) {
    // Cells stand one cell width apart without gaps: x is 100, 116, 132, 148, 164.
    EXPECT_EQ(number.cells[i]->position, plat::Vec3(100.0f + 16 * i, 20, 0.5f));
    EXPECT_EQ(number.cells[i]->size, plat::Vec3(16, 24, 0));
  }
  // Place hides the cells but keeps lastValue, so only a different number brings them back.
  EXPECT_EQ(Shown(number), "_____");
  number.SetValue(42);  // the same value: nothing changes, the cells stay hidden
  EXPECT_EQ(Shown(number), "_____");
  number.SetValue(43);
  EXPECT_EQ(Shown(number), "___43");

  ASSERT_EQ(number.digitRects.size(), 10u);
  // The texture is a strip of ten equally wide digits at full height; digit 3 spans u from 0.3 to
  // 0.4.
  for (int d = 0; d < 10; ++d) {
    EXPECT_NEAR(number.digitRects[d].left, d * 0.1f, 1e-6);
    EXPECT_NEAR(number.digitRects[d].right - number.digitRects[d].left, 0.1f, 1e-6);
    EXPECT_EQ(number.digitRects[d].top, 0.0f);
    EXPECT_EQ(number.digitRects[d].bottom, 1.0f);
  }
  EXPECT_NEAR(number.digitRects[9].right, 1.0f, 1e-6);
  number.DeleteDeviceObjects();
  EXPECT_TRUE(number.cells.empty());
}

TEST_F(DrawTest, NumberDisplayDrawsVisibleCellsWithoutDepthTest) {
  CNumberDisplay number;
  number.Init();
  number.LoadTexture("Nothing");
  number.SetColor(0, 0, 255, 0);
  number.SetAlpha(255);
  // Depth testing is requested here, yet the cells are expected to draw without it. The green set
  // above survives, unlike the colour of a placed CScreenQuad.
  number.Place(100, 20, 0.5f, 16, 24, 0, 255, 1);
  // Comes after Place, which would hide the digits again.
  number.SetValue(305);
  number.Render();
  ASSERT_EQ(device_.draws.size(), 3u);
  const int digits[3] = {3, 0, 5};
  for (int k = 0; k < 3; ++k) {
    const testdev::Draw& d = device_.draws[k];
    EXPECT_EQ(d.Render(plat::RenderState::ZEnable), 0u);
    EXPECT_EQ(d.Stage(plat::StageState::MinFilter), plat::kFilterLinear);
    const ScreenVertex v0 = d.Vertex<ScreenVertex>(0);
    const ScreenVertex v2 = d.Vertex<ScreenVertex>(2);
    // 305 fills the last three of five cells, so the draws start at x = 132, 148 and 164.
    EXPECT_EQ(v0.x, 100.0f + 16 * (k + 2));
    EXPECT_EQ(v2.y, 44.0f);
    EXPECT_EQ(v0.diffuse, 0xFF00FF00u);
    EXPECT_NEAR(v0.u, digits[k] * 0.1f, 1e-6);
    EXPECT_NEAR(v2.u, digits[k] * 0.1f + 0.1f, 1e-6);
  }
  EXPECT_EQ(device_.GetRenderState(plat::RenderState::ZEnable), 1u);
  EXPECT_EQ(device_.GetStageState(0, plat::StageState::MagFilter), plat::kFilterPoint);
}

}  // namespace

namespace {

// The board is placed in camera space, so its corners must land on the same camera-space points
// wherever the camera stands or looks.
TEST_F(DrawTest, SkyBoardStaysAtItsCameraSpacePlace) {
  struct Camera { plat::Vec3 eye, at, up; };
  // The last camera looks almost straight down, so its up vector is z; y would be nearly parallel
  // to the view direction.
  const Camera cameras[] = {
      {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{10, 3, -20}, {12, 2, 5}, {0, 1, 0}},
      {{-40, 15, 7}, {0, 0, 0}, {0, 1, 0}},
      {{5, 5, 5}, {5, -50, 6}, {0, 0, 1}},
  };
  // Place gives the top left corner and the size. Since y points up here, the height is
  // subtracted: 4 - 8 = -4.
  const plat::Vec3 want[4] = {{-5, 4, 10}, {5, 4, 10}, {5, -4, 10}, {-5, -4, 10}};
  for (const Camera& c : cameras) {
    SCOPED_TRACE(testing::Message() << "eye " << c.eye.x << ", " << c.eye.y << ", " << c.eye.z);
    device_.draws.clear();
    CSkyBoard board;
    board.LoadTexture("Nothing");
    board.Place(-5, 4, 10, 10, 8, 0, 300, 1);
    EXPECT_EQ(board.argb, 0xFFFFFFFFu);  // white with the clamped alpha
    const plat::Matrix view = plat::MatrixLookAtLH(c.eye, c.at, c.up);
    // Must precede Render, as the board's world matrix depends on this view.
    board.UpdateFrame(view);
    board.Render();
    ASSERT_EQ(device_.draws.size(), 1u);
    const testdev::Draw& d = device_.draws[0];
    // Untransformed position (0x002) replaces the screen quad's transformed one, which saves the
    // rhw float: 12 + 4 + 8 = 24 bytes.
    EXPECT_EQ(d.fvf, 0x142u);
    EXPECT_EQ(d.stride, 24u);
    EXPECT_EQ(d.Render(plat::RenderState::Lighting), 0u);
    EXPECT_EQ(d.Render(plat::RenderState::ZEnable), 1u);
    EXPECT_EQ(d.Stage(plat::StageState::MinFilter), plat::kFilterLinear);
    for (int i = 0; i < 4; ++i) {
      const WorldVertex v = d.Vertex<WorldVertex>(i);
      // Takes each vertex through the recorded world matrix and then the view, as the device
      // would, and compares within 1e-3 to allow for float rounding.
      const plat::Vec3 world = plat::Vec3TransformCoord({v.x, v.y, v.z}, d.world);
      const plat::Vec3 camera = plat::Vec3TransformCoord(world, view);
      EXPECT_NEAR(camera.x, want[i].x, 1e-3) << "corner " << i;
      EXPECT_NEAR(camera.y, want[i].y, 1e-3) << "corner " << i;
      EXPECT_NEAR(camera.z, want[i].z, 1e-3) << "corner " << i;
      EXPECT_EQ(v.u, (i == 1 || i == 2) ? 1.0f : 0.0f);
      EXPECT_EQ(v.v, i >= 2 ? 1.0f : 0.0f);
    }
    // Lighting was off for the draw and has to be on again for whatever is drawn next.
    EXPECT_EQ(device_.GetRenderState(plat::RenderState::Lighting), 1u);
    EXPECT_EQ(device_.GetRenderState(plat::RenderState::ZEnable), 1u);
    EXPECT_EQ(device_.GetStageState(0, plat::StageState::MinFilter), plat::kFilterPoint);
  }
}

}  // namespace
