// A device's textures and buffers belong to it and to its GL context: two devices in one
// process (each on its own window, as the benchmark program runs them) keep their objects
// and their states apart whichever context is current, objects outlive their device without
// touching anyone else's, and an object deleted while the device still has it set is no
// longer drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/GfxDevice.h"
#include "platform/Window.h"
#include "tests/gfx/GfxFixture.h"
#include "tests/support/Display.h"

namespace {

using namespace plat;

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

Rgb At(const std::vector<uint8_t>& frame, int x, int y) {
  const uint8_t* p = &frame[(size_t(y) * 800 + x) * 4];
  return {p[0], p[1], p[2]};
}

// A textured screen quad from 100,100 to 300,200 (corners clockwise on screen) of one texel
// colour, in a vertex buffer, an index buffer and a texture of one device.
struct Quad {
  std::unique_ptr<VertexBuffer> vertices;
  std::unique_ptr<IndexBuffer> indices;
  std::unique_ptr<Texture> texture;

  Quad(GfxDevice& d, Rgb texel) {
    vertices = d.CreateVertexBuffer(4 * sizeof(VertexScreenQuad), kFvfScreenQuad);
    WriteScreenQuad(*vertices, 100, 100, 300, 200, 0.5f, 0xFFFFFFFF);
    indices = d.CreateIndexBuffer(6);
    const uint16_t six[] = {0, 1, 2, 0, 2, 3};
    std::copy(std::begin(six), std::end(six), indices->Lock());
    indices->Unlock();
    texture = d.CreateTexture(2, 2, 1);
    std::vector<uint8_t> px;
    for (int i = 0; i < 4; ++i) px.insert(px.end(), {texel.r, texel.g, texel.b, 255});
    texture->Upload(0, px.data());
  }
};

// One frame of the quad on the device, cleared to dark grey; the pixel in the quad's middle.
Rgb DrawQuad(GfxDevice& d, Quad& q) {
  d.Clear(0xFF202020, 1.0f);
  d.BeginScene();
  d.SetVertexFormat(kFvfScreenQuad);
  d.SetTexture(0, q.texture.get());
  d.SetStreamSource(q.vertices.get(), sizeof(VertexScreenQuad));
  d.SetIndices(q.indices.get(), 0);
  d.DrawIndexedPrimitive(0, 4, 0, 2);
  d.SetTexture(0, nullptr);
  d.EndScene();
  const Rgb middle = At(d.ReadFrame(), 200, 150);
  d.Present();
  return middle;
}

struct Side {
  std::unique_ptr<Window> window;
  std::unique_ptr<GfxDevice> device;
};

Side Open() {
  Side s;
  std::string error;
  s.window = Window::Create("test", 800, 600, true, &error);
  if (s.window) s.device = GfxDevice::Create(*s.window, &error);
  EXPECT_NE(s.device, nullptr) << error;
  return s;
}

constexpr Rgb kGrey{0x20, 0x20, 0x20}, kRed{250, 10, 10}, kBlue{10, 10, 250}, kGreen{10, 250, 10};

TEST(DeviceObjects, TwoDevicesKeepTheirObjectsAndStatesApartWhicheverContextIsCurrent) {
  TP_REQUIRE_DISPLAY();
  Side a = Open();
  Side b = Open();
  ASSERT_TRUE(a.device && b.device);
  // b was made last: its context is current while a's objects are made and filled.
  Quad onB(*b.device, kBlue);
  EXPECT_EQ(DrawQuad(*b.device, onB), kBlue);
  Quad onA(*a.device, kRed);
  EXPECT_EQ(DrawQuad(*a.device, onA), kRed);
  EXPECT_EQ(DrawQuad(*b.device, onB), kBlue);

  // A state set on one device while the other's context is current is the first's alone:
  // a culls the clockwise quad, b still draws it.
  a.device->SetRenderState(RenderState::CullMode, kCullCW);
  EXPECT_EQ(DrawQuad(*b.device, onB), kBlue);
  EXPECT_EQ(DrawQuad(*a.device, onA), kGrey);
  a.device->SetRenderState(RenderState::CullMode, kCullCCW);
  EXPECT_EQ(DrawQuad(*a.device, onA), kRed);

  // a's objects deleted and new ones made while b's context is current: b's (which GL may
  // have given the same names in its own context) draw on.
  {
    Quad another(*a.device, kGreen);
    EXPECT_EQ(DrawQuad(*b.device, onB), kBlue);
    onA = Quad(*a.device, kGreen);
  }
  EXPECT_EQ(DrawQuad(*b.device, onB), kBlue);
  EXPECT_EQ(DrawQuad(*a.device, onA), kGreen);

  // a's device and window go first, its objects after them, while b's context is current.
  a.device.reset();
  a.window.reset();
  EXPECT_EQ(DrawQuad(*b.device, onB), kBlue);
  onA.texture->Upload(0, std::vector<uint8_t>(16, 0).data());
  onA.vertices->Lock();
  onA.vertices->Unlock();
  onA = Quad(*b.device, kGreen);
  EXPECT_EQ(DrawQuad(*b.device, onB), kBlue);
  EXPECT_EQ(DrawQuad(*b.device, onA), kGreen);
}

TEST(DeviceObjects, AnObjectDeletedWhileSetIsNotDrawnAgain) {
  TP_REQUIRE_DISPLAY();
  Side s = Open();
  ASSERT_TRUE(s.device);
  GfxDevice& d = *s.device;
  Quad q(d, kRed);
  ASSERT_EQ(DrawQuad(d, q), kRed);

  // The texture goes while stage 0 has it: the device forgets it, the quad draws in its
  // diffuse colour (white).
  d.SetTexture(0, q.texture.get());
  q.texture.reset();
  EXPECT_EQ(d.GetTexture(0), nullptr);
  d.Clear(0xFF202020, 1.0f);
  d.DrawIndexedPrimitive(0, 4, 0, 2);
  EXPECT_EQ(At(d.ReadFrame(), 200, 150), (Rgb{255, 255, 255}));

  // The index buffer goes while set: nothing is drawn from it; then the vertex buffer, and
  // nothing is drawn from that either, while caller memory still draws.
  q.indices.reset();
  d.Clear(0xFF202020, 1.0f);
  d.DrawIndexedPrimitive(0, 4, 0, 2);
  EXPECT_EQ(At(d.ReadFrame(), 200, 150), kGrey);
  q.vertices.reset();
  const VertexScreenQuad tri[3] = {{400, 300, 0.5f, 1, 0xFF00FF00, 0, 0},
                                   {500, 300, 0.5f, 1, 0xFF00FF00, 0, 0},
                                   {500, 400, 0.5f, 1, 0xFF00FF00, 0, 0}};
  d.Clear(0xFF202020, 1.0f);
  d.DrawPrimitive(0, 1);
  d.DrawPrimitiveUP(1, tri, sizeof(VertexScreenQuad));
  const std::vector<uint8_t> frame = d.ReadFrame();
  EXPECT_EQ(At(frame, 250, 120), kGrey);
  EXPECT_EQ(At(frame, 480, 320), (Rgb{0, 255, 0}));
}

}  // namespace
