// Quads drawn from the texture cache's shared four-vertex buffers. A CQuadDraw sets the state
// its quads are drawn in when it is made and puts back what the default 3-D state has when it
// goes: no texture, the depth test on, point filtering, and lighting on where it was turned
// off. Every quad of one draw rewrites the shared buffer and is drawn at once.
//
//   CQuadDraw draw(plat::kFvfScreenQuad, depthTest, linearFilter);
//   draw.DrawRect(position, width, height, argb, textureRect, texture);
//
// Without the cache's device, its index buffer or the vertex buffer of the format nothing is
// set, drawn or put back.
#pragma once
#include <cstdint>

#include "engine/TextureCache.h"
#include "engine/TexturedObject.h"
#include "platform/Math.h"

class CQuadDraw {
 public:
  // vertexFormat: kFvfScreenQuad, quads of window pixels; kFvfWorldQuad, quads in world space,
  // drawn unlit. The filters turn linear when asked and are left alone otherwise.
  CQuadDraw(uint32_t vertexFormat, bool depthTest, bool linearFilter);
  ~CQuadDraw();
  CQuadDraw(const CQuadDraw&) = delete;
  CQuadDraw& operator=(const CQuadDraw&) = delete;

  // A rectangle of window pixels (a screen-quad draw): corner 0 at the top-left position
  // with the texture rectangle's left and top, then clockwise; every corner at the position's
  // depth, with rhw 1 and the colour.
  void DrawRect(const plat::Vec3& position, float width, float height, uint32_t argb, const FrameRect& uv,
                plat::Texture* texture);
  // Four corners in world space (a world-quad draw), carried by the world matrix.
  void DrawWorld(const plat::Matrix& world, const WorldVertex (&corners)[4], plat::Texture* texture);

 private:
  // Binds the texture (none included) and draws the four vertices of the buffer.
  void DrawBuffer(uint32_t stride, plat::Texture* texture);

  plat::GfxDevice* device_ = nullptr;  // null: nothing to draw with
  plat::VertexBuffer* vertices_ = nullptr;
  plat::IndexBuffer* indices_ = nullptr;
  bool world_ = false;  // a world quad, drawn unlit
};
