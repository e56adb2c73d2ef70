/*
 * Draws small scenes on a real device, reads the frame back and compares its pixels with values
 * worked out by hand or with a second rendering of the same scene. A fixture puts the device into
 * the framework's default states before a test and lends it one reusable quad, so a test sets just
 * the states it is about. Later tests draw one long mixed frame twice under different device
 * tunings and demand identical bytes. Two tests use the plain device fixture, since they need
 * neither the default states nor the quad.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/D3D8Application.h"
#include "platform/GfxDevice.h"
#include "tests/gfx/GfxFixture.h"

namespace {

using namespace plat;

// The framework's default 3-D block, recorded as the game records it.
uint32_t RecordDefaultBlock(GfxDevice& d) {
  // The calls between begin and end are stored in the block and not put into force, so the caller
  // still has to apply the returned block.
  d.BeginStateBlock();
  CD3D8Application::SetDefaultStates(d);
  return d.EndStateBlock();
}

// Fixture for tests that draw. It owns one vertex buffer and one index buffer that ScreenQuad
// rewrites or reuses, and keeps the default block's handle so a test can go back to the default
// states halfway.
class Drawing : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    // A skip or a fatal failure in the base SetUp returns from that function alone, so this one
    // must check for itself before it touches device_.
    if (IsSkipped() || HasFatalFailure()) return;
    defaultBlock_ = RecordDefaultBlock(*device_);
    // Recording left the device unchanged; this call is what puts the default states in force.
    device_->ApplyStateBlock(defaultBlock_);
    quad_ = device_->CreateVertexBuffer(4 * sizeof(VertexScreenQuad), kFvfScreenQuad);
    indices_ = device_->CreateIndexBuffer(6);
    // Two triangles that share the diagonal from corner 0 to corner 2. Both keep the clockwise
    // order of the corners, so default culling leaves both or neither.
    const uint16_t six[] = {0, 1, 2, 0, 2, 3};
    std::copy(std::begin(six), std::end(six), indices_->Lock());
    indices_->Unlock();
    device_->Clear(0xFF000000, 1.0f);
  }
  void TearDown() override {
    // Left to their destructors, the buffers would live until the fixture object goes, which is
    // after the base TearDown. Resetting them first gives them up before it. After a skipped SetUp
    // they are null and reset does nothing.
    quad_.reset();
    indices_.reset();
    DeviceTest::TearDown();
  }

  // One screen quad the way the game's 2-D images draw: corners clockwise from top-left.
  void ScreenQuad(float x0, float y0, float x1, float y1, float z, uint32_t argb,
                  Texture* texture = nullptr) {
    // The same buffer is refilled for each quad, also twice within one frame, as the depth test
    // does. An earlier draw must therefore keep the corners it was issued with when the buffer is
    // written again.
    WriteScreenQuad(*quad_, x0, y0, x1, y1, z, argb);
    device_->SetVertexFormat(kFvfScreenQuad);
    device_->SetTexture(0, texture);
    device_->SetStreamSource(quad_.get(), sizeof(VertexScreenQuad));
    device_->SetIndices(indices_.get(), 0);
    device_->DrawIndexedPrimitive(0, 4, 0, 2);
    // The texture belongs to the caller and may be deleted right after this, so it is not left set
    // on stage 0.
    device_->SetTexture(0, nullptr);
  }

  // Bounding box of the pixels that differ from black.
  struct Box {
    // Starts inside out, so the first lit pixel sets all four sides. The sides are inclusive; a
    // black frame leaves x0 at 800 and x1 at -1, which no expected box can match.
    int x0 = 800, y0 = 600, x1 = -1, y1 = -1;
  };
  static Box Covered(const std::vector<uint8_t>& frame) {
    Box b;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) {
        // Only colour counts as lit. Alpha is ignored because a frame cleared to opaque black has
        // alpha 255 everywhere.
        Rgba p = At(frame, x, y);
        if (p.r || p.g || p.b) {
          b.x0 = std::min(b.x0, x);
          b.y0 = std::min(b.y0, y);
          b.x1 = std::max(b.x1, x);
          b.y1 = std::max(b.y1, y);
        }
      }
    return b;
  }
  static int CountLit(const std::vector<uint8_t>& frame) {
    int n = 0;
    // Steps through the RGBA bytes four at a time and adds one for a pixel with any colour,
    // leaving out the alpha byte at i + 3.
    for (size_t i = 0; i < frame.size(); i += 4) n += (frame[i] || frame[i + 1] || frame[i + 2]);
    return n;
  }

  uint32_t defaultBlock_ = 0;
  std::unique_ptr<VertexBuffer> quad_;
  std::unique_ptr<IndexBuffer> indices_;
};

TEST_F(Drawing, ClearFillsTheWholeFrame) {
  for (uint32_t argb : {0xFF000000u, 0xFF336699u}) {
    device_->Clear(argb, 1.0f);
    std::vector<uint8_t> frame = device_->ReadFrame();
    ASSERT_EQ(frame.size(), 800u * 600u * 4u);
    // Colours go in packed as ARGB but the frame comes back as R, G, B, A bytes: 0xFF336699 must
    // read as 33 66 99 FF.
    const uint8_t want[4] = {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), 0xFF};
    size_t wrong = 0;
    for (size_t i = 0; i < frame.size(); i += 4) {
      // Mismatches are counted and checked once after the loop; an expectation per pixel could
      // print up to 480,000 failures.
      wrong += !(frame[i] == want[0] && frame[i + 1] == want[1] && frame[i + 2] == want[2] &&
                 frame[i + 3] == want[3]);
    }
    EXPECT_EQ(wrong, 0u) << std::hex << argb;
  }
}

TEST_F(Drawing, ScreenQuadCoversThePixelsWhoseCentresItContains) {
  // Pixel centres sit on integer coordinates: a quad from 10 to 20 covers pixels 10..19, and
  // one shifted by half a pixel covers 11..20 (its left edge now passes right of centre 10).
  struct Case {
    float x0, y0, x1, y1;
    int px0, py0, px1, py1;  // inclusive pixels
  } cases[] = {
      {10, 30, 20, 45, 10, 30, 19, 44},
      {10.5f, 30.5f, 20.5f, 45.5f, 11, 31, 20, 45},
      {9.5f, 29.5f, 19.5f, 44.5f, 10, 30, 19, 44},
      {0, 0, 800, 600, 0, 0, 799, 599},
  };
  for (const Case& c : cases) {
    device_->Clear(0xFF000000, 1.0f);
    ScreenQuad(c.x0, c.y0, c.x1, c.y1, 0.5f, 0xFF204080);  // no texture: the diffuse colour
    std::vector<uint8_t> frame = device_->ReadFrame();
    Box b = Covered(frame);
    EXPECT_EQ(b.x0, c.px0) << c.x0;
    EXPECT_EQ(b.y0, c.py0) << c.y0;
    EXPECT_EQ(b.x1, c.px1) << c.x1;
    EXPECT_EQ(b.y1, c.py1) << c.y1;
    // The box alone would miss holes, for instance along the diagonal where the two triangles
    // meet. The first case must light exactly 10 * 15 = 150 pixels.
    EXPECT_EQ(CountLit(frame), (c.px1 - c.px0 + 1) * (c.py1 - c.py0 + 1));
    Rgba p = At(frame, c.px0, c.py0);
    EXPECT_EQ(p.r, 0x20);
    EXPECT_EQ(p.g, 0x40);
    EXPECT_EQ(p.b, 0x80);
  }
}

TEST_F(Drawing, TexelsLandOnPixelsWhenTheQuadIsShiftedHalfAPixel) {
  // A 4x4 texture on a 4x4-pixel quad at (99.5, 49.5): each pixel centre meets a texel
  // centre, so even linear filtering gives the texels' own colours.
  std::unique_ptr<Texture> tex = device_->CreateTexture(4, 4, 1);
  ASSERT_NE(tex, nullptr);
  std::vector<uint8_t> texels(4 * 4 * 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      uint8_t* t = &texels[(y * 4 + x) * 4];
      // Red rises by 60 per column (40, 100, 160, 220) and green by 70 per row (30, 100, 170,
      // 240), so a picture that is shifted, mirrored or transposed cannot match.
      t[0] = uint8_t(40 + 60 * x);
      t[1] = uint8_t(30 + 70 * y);
      t[2] = uint8_t((x + y) % 2 ? 255 : 10);
      t[3] = 255;
    }
  ASSERT_TRUE(tex->Upload(0, texels.data()));
  for (uint32_t filter : {kFilterPoint, kFilterLinear}) {
    device_->SetStageState(0, StageState::MinFilter, filter);
    device_->SetStageState(0, StageState::MagFilter, filter);
    device_->Clear(0xFF000000, 1.0f);
    // Pixel 100 has its centre 0.5 to the right of the left edge at 99.5, so u is 0.5 / 4, the
    // middle of texel 0. Linear filtering there gives the neighbours no weight. The white diffuse
    // colour leaves the texels unchanged when it is multiplied in.
    ScreenQuad(99.5f, 49.5f, 103.5f, 53.5f, 0.5f, 0xFFFFFFFF, tex.get());
    std::vector<uint8_t> frame = device_->ReadFrame();
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        Rgba p = At(frame, 100 + x, 50 + y);
        const uint8_t* t = &texels[(y * 4 + x) * 4];
        EXPECT_NEAR(p.r, t[0], 1) << filter << " " << x << "," << y;
        EXPECT_NEAR(p.g, t[1], 1) << filter << " " << x << "," << y;
        EXPECT_NEAR(p.b, t[2], 1) << filter << " " << x << "," << y;
      }
  }
}

TEST_F(Drawing, CullingFollowsTheWindingOnScreen) {
  // Clockwise on screen (y down): top-left, top-right, bottom-right.
  const VertexScreenQuad cw[3] = {{100, 100, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                  {200, 100, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                  {200, 200, 0.5f, 1, 0xFFFFFFFF, 0, 0}};
  // Swapping the last two corners reverses the winding and keeps the area, so culling is the only
  // thing that can make the two differ.
  const VertexScreenQuad ccw[3] = {cw[0], cw[2], cw[1]};
  struct Case {
    // The cull value names the winding that is removed: kCullCCW keeps the clockwise triangle, and
    // it is the mode the default block sets.
    uint32_t cull;
    bool cwDrawn, ccwDrawn;
  } cases[] = {{kCullCCW, true, false}, {kCullCW, false, true}, {kCullNone, true, true}};
  device_->SetVertexFormat(kFvfScreenQuad);
  for (const Case& c : cases) {
    device_->SetRenderState(RenderState::CullMode, c.cull);
    for (bool clockwise : {true, false}) {
      device_->Clear(0xFF000000, 1.0f);
      device_->DrawPrimitiveUP(1, clockwise ? cw : ccw, sizeof(VertexScreenQuad));
      bool drawn = CountLit(device_->ReadFrame()) > 0;
      EXPECT_EQ(drawn, clockwise ? c.cwDrawn : c.ccwDrawn) << "cull " << c.cull << " cw " << clockwise;
    }
  }
}

TEST_F(Drawing, DepthTestIsLessOrEqualAndFollowsZEnableAndZWrite) {
  struct Case {
    uint32_t zEnable, zWrite;
    float secondZ;
    bool secondShows;
  } cases[] = {
      {1, 1, 0.8f, false},  // farther: hidden
      {1, 1, 0.3f, true},   // equal depth passes
      {1, 1, 0.1f, true},
      {0, 1, 0.8f, true},   // no depth test
      {1, 0, 0.8f, true},   // the first quad wrote no depth
  };
  for (const Case& c : cases) {
    // Both of the case's states apply to the first quad. Depth testing is then switched back on
    // for the second, while the write state stays as the case set it. So in the fourth case the
    // quad at 0.8 shows because the first one, drawn with ZEnable off, left no depth behind.
    device_->SetRenderState(RenderState::ZEnable, c.zEnable);
    device_->SetRenderState(RenderState::ZWriteEnable, c.zWrite);
    device_->Clear(0xFF000000, 1.0f);
    ScreenQuad(10, 10, 50, 50, 0.3f, 0xFFFF0000);
    device_->SetRenderState(RenderState::ZEnable, 1);
    ScreenQuad(20, 20, 60, 60, c.secondZ, 0xFF00FF00);
    // Pixel 30,30 lies in both quads, which overlap from 20 to 49. The two checks below ask for
    // pure red or pure green, so a mixture of the two fails as well.
    Rgba p = At(device_->ReadFrame(), 30, 30);
    EXPECT_EQ(p.g == 255 && p.r == 0, c.secondShows) << c.zEnable << c.zWrite << " " << c.secondZ;
    EXPECT_EQ(p.r == 255 && p.g == 0, !c.secondShows) << c.zEnable << c.zWrite << " " << c.secondZ;
  }
}

TEST_F(Drawing, ClearResetsDepthSoEveryQuadDrawsAfterIt) {
  ScreenQuad(10, 10, 50, 50, 0.1f, 0xFFFF0000);
  device_->Clear(0xFF000000, 1.0f);
  // At 0.9 this quad is behind the one drawn before the clear. If the old 0.1 were still in the
  // depth buffer, the pixel would keep the black of the clear.
  ScreenQuad(10, 10, 50, 50, 0.9f, 0xFF00FF00);
  EXPECT_EQ(At(device_->ReadFrame(), 30, 30).g, 255);
}

TEST_F(Drawing, SourceAlphaBlendingMixesOverTheFrame) {
  device_->Clear(0xFF0000FF, 1.0f);
  ScreenQuad(10, 10, 50, 50, 0.5f, 0x80FF0000);  // red at alpha 128 over blue
  Rgba p = At(device_->ReadFrame(), 20, 20);
  // Alpha 0x80 is 128 / 255, so red gives 255 * 128 / 255 = 128 and blue keeps the other 127. The
  // tolerance allows for rounding in the blend.
  EXPECT_NEAR(p.r, 128, 2);
  EXPECT_NEAR(p.b, 127, 2);
}

// A lit, textured triangle of the model format against the fixed-function formula.
TEST_F(Drawing, LitTexturedTriangleMatchesTheLightingFormula) {
  const float dirLen = std::sqrt(1.8f * 1.8f + 1.0f);
  Light light;
  light.diffuse = {0.8f, 0.8f, 0.8f, 0};
  light.ambient = {0.2f, 0.2f, 0.2f, 0};
  // Dividing by the length, about 2.059, makes the direction a unit vector of roughly (0, -0.874,
  // 0.486), which the formula below relies on.
  light.direction = Vec3(0, -1.8f / dirLen, 1.0f / dirLen);
  device_->SetLight(0, light);
  device_->EnableLight(0, true);

  // Zero levels asks for the full chain, here 2x2 and 1x1, so both are filled. They hold the same
  // colour, and the result does not depend on which level or texel is sampled.
  std::unique_ptr<Texture> tex = device_->CreateTexture(2, 2, 0);
  ASSERT_NE(tex, nullptr);
  const uint8_t texel[4] = {255, 128, 64, 255};
  std::vector<uint8_t> level0(16), level1(texel, texel + 4);
  for (size_t i = 0; i < level0.size(); ++i) level0[i] = texel[i % 4];
  ASSERT_TRUE(tex->Upload(0, level0.data()));
  ASSERT_TRUE(tex->Upload(1, level1.data()));

  struct Case {
    float scale;    // the world matrix scales: normals shrink and are not renormalised
    float alpha;    // material alpha; 1.02 is opaque after clamping
    float emissiveR;
    uint32_t ambient;  // global ambient, packed
  } cases[] = {{1, 1.02f, 0.05f, 0}, {2, 1.02f, 0, 0}, {1, 0.5f, 0, 0}, {1, 1.0f, 0.9f, 0xFF404040}};
  for (const Case& c : cases) {
    Material m;
    m.diffuse = {0.8f, 0.6f, 0.4f, c.alpha};
    // Ambient equals diffuse so that a single rgb array can serve both terms of the expected
    // value.
    m.ambient = m.diffuse;
    m.emissive = {c.emissiveR, 0, 0, c.alpha};
    device_->SetMaterial(m);
    device_->SetRenderState(RenderState::Ambient, c.ambient);
    Matrix world;
    world.m[0][0] = world.m[1][1] = world.m[2][2] = c.scale;
    device_->SetTransform(TransformKind::World, world);
    device_->SetTransform(TransformKind::View, Matrix());
    device_->SetTransform(TransformKind::Projection, Matrix());
    // Normal towards the viewer (-z); clockwise on screen.
    const float s = 0.4f / c.scale;
    // The corners are divided by the scale, so the world matrix brings them back to 0.4 and the
    // triangle has the same size on screen in each case. Depth is not divided: at scale 2 it
    // becomes 0.5 * 2 = 1.0, exactly the cleared depth, and passes because equal depth does. A
    // larger scale would push the triangle out of range.
    const VertexModel tri[3] = {{-s, -s, 0.5f, 0, 0, -1, 0, 0},
                                {0, s, 0.5f, 0, 0, -1, 0.5f, 0},
                                {s, -s, 0.5f, 0, 0, -1, 1, 1}};
    device_->Clear(0xFF000000, 1.0f);
    device_->SetVertexFormat(kFvfModel);
    device_->SetTexture(0, tex.get());
    device_->DrawPrimitiveUP(1, tri, sizeof(VertexModel));
    device_->SetTexture(0, nullptr);

    // The dot product is about 0.486 at scale 1 and 0.243 at scale 2, because the normal shrinks
    // with the inverse of the scale.
    const float nDotL = (1.0f / dirLen) / c.scale;  // N.(-L) with N = (0, 0, -1) / scale
    // One channel is enough because the packed ambient values used here are grey: 0x40 gives 64 /
    // 255, about 0.251, for red, green and blue alike.
    const float g = ((c.ambient >> 16) & 0xFF) / 255.0f;
    const float rgb[3] = {m.diffuse.r, m.diffuse.g, m.diffuse.b};
    const float emissive[3] = {c.emissiveR, 0, 0};
    const float tx[3] = {1.0f, 128 / 255.0f, 64 / 255.0f};
    const float a = std::min(1.0f, c.alpha);
    Rgba p = At(device_->ReadFrame(), 400, 340);
    const uint8_t got[3] = {p.r, p.g, p.b};
    for (int k = 0; k < 3; ++k) {
      // Emissive, ambient and diffuse light are added and then clamped. Red in the first case is
      // 0.05 + 0.2 * 0.8 + 0.486 * 0.8 * 0.8, about 0.521, which is 133 in the frame. In the last
      // case the sum for red passes 1 and is cut to 1.
      float lit = emissive[k] + (g + 0.2f) * rgb[k] + nDotL * 0.8f * rgb[k];
      lit = std::min(1.0f, std::max(0.0f, lit));
      const float want = lit * tx[k] * a * 255.0f;  // blended over black
      EXPECT_NEAR(got[k], want, 3.0) << "channel " << k << " scale " << c.scale << " alpha " << c.alpha;
    }
  }
}

TEST_F(Drawing, UnlitFormatsTakeTheVertexColourOrWhite) {
  // With the three transforms at identity the positions below are already clip coordinates, so the
  // triangle spans the middle half of the screen.
  device_->SetTransform(TransformKind::World, Matrix());
  device_->SetTransform(TransformKind::View, Matrix());
  device_->SetTransform(TransformKind::Projection, Matrix());
  // The world-quad format has no normals: its diffuse colour shows, lighting or not.
  const VertexWorldQuad wq[3] = {{-0.5f, -0.5f, 0.5f, 0xFF102030, 0, 0},
                                 {0, 0.5f, 0.5f, 0xFF102030, 0, 0},
                                 {0.5f, -0.5f, 0.5f, 0xFF102030, 0, 0}};
  for (uint32_t lighting : {0u, 1u}) {
    device_->SetRenderState(RenderState::Lighting, lighting);
    device_->Clear(0xFF000000, 1.0f);
    device_->SetVertexFormat(kFvfWorldQuad);
    device_->DrawPrimitiveUP(1, wq, sizeof(VertexWorldQuad));
    Rgba p = At(device_->ReadFrame(), 400, 320);
    EXPECT_EQ(p.r, 0x10) << lighting;
    EXPECT_EQ(p.g, 0x20) << lighting;
    EXPECT_EQ(p.b, 0x30) << lighting;
  }
  // The model format without lighting has no colour of its own: white.
  const VertexModel mq[3] = {{-0.5f, -0.5f, 0.5f, 0, 0, -1, 0, 0},
                             {0, 0.5f, 0.5f, 0, 0, -1, 0, 0},
                             {0.5f, -0.5f, 0.5f, 0, 0, -1, 0, 0}};
  device_->SetRenderState(RenderState::Lighting, 0);
  device_->Clear(0xFF000000, 1.0f);
  device_->SetVertexFormat(kFvfModel);
  device_->DrawPrimitiveUP(1, mq, sizeof(VertexModel));
  Rgba p = At(device_->ReadFrame(), 400, 320);
  EXPECT_EQ(p.r, 255);
  EXPECT_EQ(p.g, 255);
  EXPECT_EQ(p.b, 255);
}

TEST_F(Drawing, PerspectiveDepthMatchesTheProjectedZ) {
  // A quad at view depth 10 in front of one at 20 wins, whichever is drawn first, through a
  // left-handed perspective projection (clip z 0..1).
  const float zn = 0.1f, zf = 1000.0f, yScale = 1.0f / std::tan(kPi / 8), xScale = yScale / (4.0f / 3);
  Matrix proj;
  // Laid out for row vectors: m[2][3] copies view depth into w, and m[2][2] and m[3][2] map zn to
  // 0 and zf to 1 after the division by w. View depth 10 comes out near 0.9901 and 20 near 0.9951,
  // so the two triangles differ by only about 0.005.
  proj.m[0][0] = xScale;
  proj.m[1][1] = yScale;
  proj.m[2][2] = zf / (zf - zn);
  proj.m[2][3] = 1;
  proj.m[3][2] = -zn * zf / (zf - zn);
  proj.m[3][3] = 0;
  device_->SetTransform(TransformKind::World, Matrix());
  device_->SetTransform(TransformKind::View, Matrix());
  device_->SetTransform(TransformKind::Projection, proj);
  device_->SetRenderState(RenderState::Lighting, 0);
  device_->SetVertexFormat(kFvfWorldQuad);
  auto tri = [&](float z, uint32_t argb) {
    // Growing the triangle with its distance cancels the perspective: 3 / 10 and 6 / 20 are both
    // 0.3. Both triangles cover the same pixels and depth alone decides which one shows.
    const float h = z * 0.3f;
    const VertexWorldQuad t[3] = {{-h, -h, z, argb, 0, 0}, {0, h, z, argb, 0, 0}, {h, -h, z, argb, 0, 0}};
    device_->DrawPrimitiveUP(1, t, sizeof(VertexWorldQuad));
  };
  device_->Clear(0xFF000000, 1.0f);
  tri(20, 0xFF00FF00);
  tri(10, 0xFFFF0000);
  EXPECT_EQ(At(device_->ReadFrame(), 400, 310).r, 255);
  device_->Clear(0xFF000000, 1.0f);
  tri(10, 0xFFFF0000);
  tri(20, 0xFF00FF00);
  EXPECT_EQ(At(device_->ReadFrame(), 400, 310).r, 255);
  // Beyond the far plane nothing is drawn.
  device_->Clear(0xFF000000, 1.0f);
  // The projected depth here is just over 1, so the triangle is clipped away.
  tri(1200, 0xFF00FF00);
  EXPECT_EQ(CountLit(device_->ReadFrame()), 0);
}

TEST_F(Drawing, StateBlocksRecordWithoutApplyingAndRestoreOnApply) {
  // Recording leaves the device as it was.
  device_->SetRenderState(RenderState::AlphaBlendEnable, 0);
  device_->BeginStateBlock();
  device_->SetRenderState(RenderState::AlphaBlendEnable, 1);
  device_->SetRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
  device_->SetRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
  device_->SetStageState(0, StageState::MagFilter, kFilterLinear);
  uint32_t alphaOn = device_->EndStateBlock();
  EXPECT_NE(alphaOn, 0u);
  EXPECT_NE(alphaOn, defaultBlock_);
  // Blending was set to 0 before the recording and the block sets it to 1, so reading 0 here shows
  // that the recorded call did not reach the device.
  EXPECT_EQ(device_->GetRenderState(RenderState::AlphaBlendEnable), 0u);
  EXPECT_EQ(device_->GetStageState(0, StageState::MagFilter), kFilterPoint);

  auto halfRedOverBlue = [&] {
    device_->Clear(0xFF0000FF, 1.0f);
    ScreenQuad(10, 10, 50, 50, 0.5f, 0x80FF0000);
    return At(device_->ReadFrame(), 20, 20);
  };
  Rgba opaque = halfRedOverBlue();
  // With blending off the alpha of 0x80 has no effect and the quad replaces the blue completely.
  EXPECT_EQ(opaque.r, 255);
  EXPECT_EQ(opaque.b, 0);

  device_->ApplyStateBlock(alphaOn);
  EXPECT_EQ(device_->GetRenderState(RenderState::AlphaBlendEnable), 1u);
  EXPECT_EQ(device_->GetStageState(0, StageState::MagFilter), kFilterLinear);
  Rgba blended = halfRedOverBlue();
  EXPECT_NEAR(blended.r, 128, 2);
  EXPECT_NEAR(blended.b, 127, 2);

  // States changed after Apply come back with the next Apply of the default block.
  device_->SetRenderState(RenderState::CullMode, kCullNone);
  device_->SetRenderState(RenderState::Lighting, 0);
  device_->SetStageState(0, StageState::ColorOp, kOpSelectArg2);
  device_->ApplyStateBlock(defaultBlock_);
  EXPECT_EQ(device_->GetRenderState(RenderState::CullMode), kCullCCW);
  EXPECT_EQ(device_->GetRenderState(RenderState::Lighting), 1u);
  EXPECT_EQ(device_->GetStageState(0, StageState::ColorOp), kOpModulate);
  // The linear filter came from the alphaOn block, so this also shows that applying one block
  // overrides what an earlier one set.
  EXPECT_EQ(device_->GetStageState(0, StageState::MagFilter), kFilterPoint);

  // A deleted block applies nothing.
  device_->DeleteStateBlock(alphaOn);
  // The deleted block used to switch blending on. Starting from 0 makes any leftover effect
  // visible.
  device_->SetRenderState(RenderState::AlphaBlendEnable, 0);
  device_->ApplyStateBlock(alphaOn);
  EXPECT_EQ(device_->GetRenderState(RenderState::AlphaBlendEnable), 0u);
}

TEST_F(Drawing, StageOperationsChooseBetweenTextureAndDiffuse) {
  std::unique_ptr<Texture> tex = device_->CreateTexture(1, 1, 1);
  const uint8_t texel[4] = {200, 100, 50, 255};
  ASSERT_TRUE(tex->Upload(0, texel));
  // Modulating takes 200 * 128 / 255, about 100, which differs clearly from the texture's 200 and
  // the diffuse 128, so the red channel tells which operation ran. Texture and diffuse are both
  // opaque, so blending does not alter it.
  const uint32_t diffuse = 0xFF808080;  // half grey
  struct Case {
    uint32_t op, arg1, arg2;
    bool textured;
    uint8_t r;
  } cases[] = {
      {kOpModulate, kArgTexture, kArgDiffuse, true, 100},
      {kOpSelectArg1, kArgTexture, kArgDiffuse, true, 200},
      {kOpSelectArg2, kArgTexture, kArgDiffuse, true, 128},
      {kOpDisable, kArgTexture, kArgDiffuse, true, 128},
      {kOpSelectArg1, kArgTexture, kArgDiffuse, false, 128},  // no texture: diffuse through
      {kOpModulate, kArgTexture, kArgDiffuse, false, 128},
  };
  for (const Case& c : cases) {
    device_->SetStageState(0, StageState::ColorOp, c.op);
    device_->SetStageState(0, StageState::ColorArg1, c.arg1);
    device_->SetStageState(0, StageState::ColorArg2, c.arg2);
    device_->Clear(0xFF000000, 1.0f);
    ScreenQuad(10, 10, 20, 20, 0.5f, diffuse, c.textured ? tex.get() : nullptr);
    EXPECT_NEAR(At(device_->ReadFrame(), 15, 15).r, c.r, 1) << c.op << " textured " << c.textured;
  }
}

TEST_F(DeviceTest, ResourcesRefuseBadSizesAndLevels) {
  EXPECT_EQ(device_->CreateTexture(0, 4, 1), nullptr);
  EXPECT_EQ(device_->CreateTexture(4, 0, 1), nullptr);
  EXPECT_EQ(device_->CreateTexture(1u << 20, 4, 1), nullptr);
  std::unique_ptr<Texture> full = device_->CreateTexture(8, 2, 0);
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->Levels(), 4u);  // 8x2, 4x1, 2x1, 1x1
  std::vector<uint8_t> px(8 * 2 * 4, 0);
  // The source buffer is sized for level 0, 64 bytes, and so is large enough for the 1x1 level,
  // which takes 4. Valid levels run from 0 to 3.
  EXPECT_TRUE(full->Upload(3, px.data()));
  EXPECT_FALSE(full->Upload(4, px.data()));
  EXPECT_FALSE(full->Upload(0, nullptr));
  EXPECT_EQ(device_->CreateVertexBuffer(0, kFvfScreenQuad), nullptr);
  // The strides are sums of the fields: 16 bytes of position with w, 4 of colour and 8 of texture
  // coordinates make 28; 12 + 4 + 8 make 24; position, normal and coordinates, 12 + 12 + 8, make
  // 32. A code that is none of these formats gives 0.
  EXPECT_EQ(VertexStride(kFvfScreenQuad), 28u);
  EXPECT_EQ(VertexStride(kFvfWorldQuad), 24u);
  EXPECT_EQ(VertexStride(kFvfModel), 32u);
  EXPECT_EQ(VertexStride(0x002), 0u);
}

TEST_F(DeviceTest, PresentLeavesTheFrameAsItWas) {
  device_->Clear(0xFF336699, 1.0f);
  device_->Present();
  // The far corner, read after Present, must still hold the clear colour: presenting neither wipes
  // nor replaces the frame that ReadFrame returns.
  Rgba p = At(device_->ReadFrame(), 799, 599);
  EXPECT_EQ(p.r, 0x33);
  EXPECT_EQ(p.b, 0x99);
  EXPECT_EQ(device_->FrameWidth(), 800u);
  EXPECT_EQ(device_->FrameHeight(), 600u);
}

// A frame that changes what a draw needs in every way the game does, and in the ways that
// could leave a device's remembered bindings stale: a texture and a buffer deleted and new
// ones made in their place mid-frame (GL may give them the same names), the view changed
// without the world (the light follows it), formats and buffers switched back and forth.
void DrawMixedFrame(GfxDevice& d, VertexBuffer* quad, IndexBuffer* six) {
  // Light, projection and view are set again on each call because the view is changed further
  // down. Two calls under the same render and stage states therefore start alike and can be
  // compared byte by byte.
  Light light;
  light.diffuse = {0.8f, 0.8f, 0.8f, 0};
  light.ambient = {0.2f, 0.2f, 0.2f, 0};
  light.direction = Vec3Normalize(Vec3(0.3f, -1.8f, 1.0f));
  d.SetLight(0, light);
  d.EnableLight(0, true);
  d.SetTransform(TransformKind::Projection, MatrixPerspectiveFovLH(kPi / 4, 4.0f / 3.0f, 0.1f, 100));
  d.SetTransform(TransformKind::View, MatrixLookAtLH({0, 2, -5}, {0, 0, 0}, {0, 1, 0}));
  auto texture = [&](uint8_t r, uint8_t g) {
    std::unique_ptr<Texture> t = d.CreateTexture(4, 4, 1);
    std::vector<uint8_t> px(64);
    // Blue climbs by 16 from texel to texel, 0 to 240, so a wrong texture or wrong coordinates
    // change the picture. Alpha 200 keeps the draws translucent, which makes their order matter
    // too.
    for (size_t i = 0; i < px.size(); i += 4) px[i] = r, px[i + 1] = g, px[i + 2] = uint8_t(i * 4), px[i + 3] = 200;
    t->Upload(0, px.data());
    return t;
  };
  // A lit, textured pyramid of four faces from its own buffers.
  auto pyramid = [&](float size) {
    const VertexModel v[] = {{0, size, 0, 0, 1, 0, 0.5f, 0},       {-size, 0, -size, -1, 0, -1, 0, 1},
                             {size, 0, -size, 1, 0, -1, 1, 1},     {size, 0, size, 1, 0, 1, 0, 1},
                             {-size, 0, size, -1, 0, 1, 1, 1}};
    auto vb = d.CreateVertexBuffer(sizeof v, kFvfModel);
    std::memcpy(vb->Lock(), v, sizeof v);
    vb->Unlock();
    return vb;
  };
  auto faces = d.CreateIndexBuffer(12);
  // Four side faces around the apex, vertex 0, wound clockwise seen from outside. There is no
  // base.
  const uint16_t f[] = {0, 2, 1, 0, 3, 2, 0, 4, 3, 0, 1, 4};
  std::copy(std::begin(f), std::end(f), faces->Lock());
  faces->Unlock();
  Material m;
  m.diffuse = m.ambient = {0.9f, 0.7f, 0.5f, 0.8f};

  d.Clear(0xFF101820, 1.0f);
  d.BeginScene();
  std::unique_ptr<Texture> t1 = texture(250, 40);
  std::unique_ptr<VertexBuffer> p1 = pyramid(1.0f);
  // Material, buffers and format are set again unchanged on each pass, which gives the device
  // something to skip. The world matrix does change, and the middle pyramid loses its texture, so
  // those must get through.
  for (int i = 0; i < 3; ++i) {
    d.SetVertexFormat(kFvfModel);
    d.SetTransform(TransformKind::World, MatrixTranslation(-2.0f + 2.0f * float(i), 0, 0));
    d.SetMaterial(m);
    d.SetTexture(0, i == 1 ? nullptr : t1.get());
    d.SetStreamSource(p1.get(), sizeof(VertexModel));
    d.SetIndices(faces.get(), 0);
    d.DrawIndexedPrimitive(0, 5, 0, 4);
  }
  // A screen quad in between: another format, buffer and index buffer.
  WriteScreenQuad(*quad, 20, 20, 220, 120, 0.1f, 0xC0FF8040);
  d.SetVertexFormat(kFvfScreenQuad);
  d.SetTexture(0, t1.get());
  d.SetStreamSource(quad, sizeof(VertexScreenQuad));
  d.SetIndices(six, 0);
  d.DrawIndexedPrimitive(0, 4, 0, 2);
  // A texture made between two draws of another (making one binds it, then none).
  std::unique_ptr<Texture> t2 = texture(30, 220);
  // Nothing is set again after t2 was made, so this draw must still use t1. A device that believed
  // its old binding was intact would draw with the wrong texture here.
  d.DrawIndexedPrimitive(0, 4, 0, 2);
  // The first texture and the pyramid's buffer gone, a new buffer of other contents.
  t1.reset();
  // Both deletions have to come before the next buffer is made, or GL could not hand the freed
  // name out again and the stale binding would go untested. t1 is still set on stage 0 when it
  // goes.
  p1.reset();
  std::unique_ptr<VertexBuffer> p2 = pyramid(0.6f);
  d.SetVertexFormat(kFvfModel);
  d.SetTexture(0, t2.get());
  d.SetStreamSource(p2.get(), sizeof(VertexModel));
  d.SetIndices(faces.get(), 0);
  d.SetTransform(TransformKind::World, MatrixTranslation(0, 1.2f, -1));
  d.DrawIndexedPrimitive(0, 5, 0, 4);
  // The view alone moves: the same world, another side of the light.
  d.SetTransform(TransformKind::View, MatrixLookAtLH({3, 1, -4}, {0, 0, 0}, {0, 1, 0}));
  // The light's direction is given in world space. If the device keeps it in view space, it has to
  // work it out anew here although neither SetLight nor the world matrix was touched.
  d.DrawIndexedPrimitive(0, 5, 0, 4);
  // A world-space triangle from caller memory, then the pyramid again.
  const VertexWorldQuad w[3] = {{-3, 0, 2, 0xFF30A0FF, 0, 0}, {0, 2.5f, 2, 0xFF30A0FF, 0.5f, 1}, {3, 0, 2, 0xFF30A0FF, 1, 0}};
  d.SetVertexFormat(kFvfWorldQuad);
  d.SetTexture(0, nullptr);
  d.SetTransform(TransformKind::World, Matrix());
  d.DrawPrimitiveUP(1, w, sizeof(VertexWorldQuad));
  d.SetVertexFormat(kFvfModel);
  d.SetTexture(0, t2.get());
  // The vertex buffer is set again after the draw from caller memory but the index buffer is not:
  // this draw relies on faces having stayed set since the second pyramid.
  d.SetStreamSource(p2.get(), sizeof(VertexModel));
  d.SetTransform(TransformKind::World, MatrixTranslation(1.5f, -0.5f, 0));
  d.DrawIndexedPrimitive(0, 5, 0, 4);
  // The texture is unset before t2 goes out of scope. The local buffers p2 and faces are still set
  // when they are destroyed on return.
  d.SetTexture(0, nullptr);
  d.EndScene();
}

TEST_F(Drawing, SkippingUnchangedStateAndFlushingDrawTheSameFrameBitForBit) {
  GfxDevice::DrawTuning often;  // a flush every other draw
  often.flushEveryDraws = 2;
  device_->SetDrawTuning(often);
  DrawMixedFrame(*device_, quad_.get(), indices_.get());
  const std::vector<uint8_t> skipping = device_->ReadFrame();
  device_->SetDrawTuning({});
  EXPECT_EQ(device_->FrameDrawCounts().draws, 9u);
  // Two quads of two triangles, one loose triangle and six pyramids of four faces: 4 + 1 + 24 = 29
  // triangles in 2 + 1 + 6 = 9 draws. A call added to DrawMixedFrame changes both numbers.
  EXPECT_EQ(device_->FrameDrawCounts().triangles, 2u * 2u + 1u + 6u * 4u);

  GfxDevice::DrawTuning plain;
  // The reference frame, with skipping switched off and a flush count of zero, against which the
  // first frame is held.
  plain.skipUnchangedState = false;
  plain.flushEveryDraws = 0;
  device_->SetDrawTuning(plain);
  DrawMixedFrame(*device_, quad_.get(), indices_.get());
  const std::vector<uint8_t> everything = device_->ReadFrame();
  device_->SetDrawTuning({});

  // Every draw shows: the quad's corner, the pyramids, the triangle at the back.
  EXPECT_GT(CountLit(everything), 40000);
  // Must stop the test on a mismatch, because the loop below indexes both frames by the size of
  // the first.
  ASSERT_EQ(skipping.size(), everything.size());
  size_t differ = 0;
  for (size_t i = 0; i < skipping.size(); ++i) differ += skipping[i] != everything[i];
  EXPECT_EQ(differ, 0u);
}

// Each program made for a combination of states draws what the general program draws, bit
// for bit: the mixed frame (lit and unlit, textured and not, transformed and pre-transformed
// draws) under the shading, lighting and stage operations the game uses and a few it does not.
TEST_F(Drawing, EachCombinationsProgramDrawsWhatTheGeneralProgramDraws) {
  struct Case {
    const char* name;
    uint32_t shade, lighting, colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
  } cases[] = {
      {"the game's default", kShadeGouraud, 1, kOpModulate, kArgTexture, kArgDiffuse, kOpModulate, kArgTexture, kArgDiffuse},
      {"flat", kShadeFlat, 1, kOpModulate, kArgTexture, kArgDiffuse, kOpModulate, kArgTexture, kArgDiffuse},
      {"unlit", kShadeGouraud, 0, kOpModulate, kArgTexture, kArgDiffuse, kOpModulate, kArgTexture, kArgDiffuse},
      {"texture alone", kShadeGouraud, 1, kOpSelectArg1, kArgTexture, kArgDiffuse, kOpSelectArg1, kArgTexture, kArgDiffuse},
      {"diffuse alone", kShadeFlat, 1, kOpSelectArg2, kArgTexture, kArgDiffuse, kOpSelectArg2, kArgTexture, kArgDiffuse},
      {"disabled stage", kShadeGouraud, 1, kOpDisable, kArgTexture, kArgDiffuse, kOpDisable, kArgTexture, kArgDiffuse},
      {"current and diffuse", kShadeGouraud, 1, kOpModulate, kArgCurrent, kArgDiffuse, kOpSelectArg1, kArgCurrent, kArgTexture},
      {"unknown op", kShadeGouraud, 1, 9, kArgTexture, kArgDiffuse, kOpSelectArg2, kArgTexture, kArgTexture},
  };
  for (const Case& c : cases) {
    device_->SetRenderState(RenderState::ShadeMode, c.shade);
    device_->SetRenderState(RenderState::Lighting, c.lighting);
    const uint32_t stage[] = {c.colorOp, c.colorArg1, c.colorArg2, c.alphaOp, c.alphaArg1, c.alphaArg2};
    // The loop index is cast to StageState, so the order of the values in stage must follow the
    // enumerators 0 to 5: colour operation and its two arguments, then the same for alpha.
    // Reordering either one alone would send values to the wrong states.
    for (int i = 0; i < 6; ++i) device_->SetStageState(0, static_cast<StageState>(i), stage[i]);
    std::vector<uint8_t> frames[2];
    for (int specialized = 0; specialized < 2; ++specialized) {
      // A fresh tuning on each pass leaves the other settings at their defaults, so the choice of
      // program is the only difference. Frame 0 comes from the general program and frame 1 from
      // the specialized ones.
      GfxDevice::DrawTuning tuning;
      tuning.specializedPrograms = specialized != 0;
      device_->SetDrawTuning(tuning);
      DrawMixedFrame(*device_, quad_.get(), indices_.get());
      frames[specialized] = device_->ReadFrame();
    }
    device_->SetDrawTuning({});
    // Two frames that are equally empty would also match, so enough lit pixels are asked for
    // first.
    EXPECT_GT(CountLit(frames[1]), 40000) << c.name;
    size_t differ = 0;
    for (size_t i = 0; i < frames[0].size(); ++i) differ += frames[0][i] != frames[1][i];
    EXPECT_EQ(differ, 0u) << c.name;
  }
  // Matching frames alone would not show that specialized programs were used at all, since a
  // device that kept to the general one would pass too. The count shows that many separate
  // programs were made.
  EXPECT_GE(device_->ProgramCount(), 10u);
}

}  // namespace
