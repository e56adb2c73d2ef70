/*
 * Draws textured quads through shared buffers, with the render state tied to the lifetime of a
 * CQuadDraw. The constructor picks the vertex buffer by format and sets the state, DrawRect or
 * DrawWorld fills the four vertices and passes on to DrawBuffer, and the destructor resets the
 * state. A null device_ marks an object that found no device or buffers, and the draw methods and
 * the destructor then return at once.
 */
#include "engine/QuadDraw.h"

CQuadDraw::CQuadDraw(uint32_t vertexFormat, bool depthTest, bool linearFilter) {
  TextureCache& cache = g_textureCache;
  const bool world = vertexFormat == plat::kFvfWorldQuad;
  plat::VertexBuffer* vertices = world ? cache.worldQuadBuffer.get() : cache.screenQuadBuffer.get();
  if (!cache.device || !vertices || !cache.quadIndexBuffer) return;
  device_ = cache.device;
  vertices_ = vertices;
  indices_ = cache.quadIndexBuffer.get();
  world_ = world;

  if (world_) device_->SetRenderState(plat::RenderState::Lighting, 0);
  device_->SetVertexFormat(vertexFormat);
  device_->SetRenderState(plat::RenderState::ZEnable, depthTest ? 1 : 0);
  if (linearFilter) {
    device_->SetStageState(0, plat::StageState::MinFilter, plat::kFilterLinear);
    device_->SetStageState(0, plat::StageState::MagFilter, plat::kFilterLinear);
  }
}

CQuadDraw::~CQuadDraw() {
  if (!device_) return;
  // Fixed values go back, not those found at construction, so a CQuadDraw made within another's
  // lifetime leaves the outer one with the depth test on and point filtering.
  device_->SetTexture(0, nullptr);
  device_->SetRenderState(plat::RenderState::ZEnable, 1);
  if (world_) device_->SetRenderState(plat::RenderState::Lighting, 1);
  device_->SetStageState(0, plat::StageState::MinFilter, plat::kFilterPoint);
  device_->SetStageState(0, plat::StageState::MagFilter, plat::kFilterPoint);
}

void CQuadDraw::DrawRect(const plat::Vec3& position, float width, float height, uint32_t argb, const FrameRect& uv,
                         plat::Texture* texture) {
  // The buffer was chosen for one vertex layout, so an object made for world quads ignores screen
  // rectangles.
  if (!device_ || world_) return;
  if (auto* v = static_cast<ScreenVertex*>(vertices_->Lock())) {
    const float x = position.x, y = position.y, z = position.z;
    v[0] = {x, y, z, 1.0f, argb, uv.left, uv.top};
    v[1] = {x + width, y, z, 1.0f, argb, uv.right, uv.top};
    v[2] = {x + width, y + height, z, 1.0f, argb, uv.right, uv.bottom};
    v[3] = {x, y + height, z, 1.0f, argb, uv.left, uv.bottom};
    vertices_->Unlock();
  }
  DrawBuffer(sizeof(ScreenVertex), texture);
}

void CQuadDraw::DrawWorld(const plat::Matrix& world, const WorldVertex (&corners)[4], plat::Texture* texture) {
  if (!device_ || !world_) return;
  if (auto* v = static_cast<WorldVertex*>(vertices_->Lock())) {
    for (int i = 0; i < 4; ++i) v[i] = corners[i];
    vertices_->Unlock();
  }
  device_->SetTransform(plat::TransformKind::World, world);
  DrawBuffer(sizeof(WorldVertex), texture);
}

void CQuadDraw::DrawBuffer(uint32_t stride, plat::Texture* texture) {
  device_->SetTexture(0, texture);
  device_->SetStreamSource(vertices_, stride);
  device_->SetIndices(indices_, 0);
  // Four vertices make two triangles: indices 0, 1, 2 and 0, 2, 3 share the diagonal between
  // corners 0 and 2.
  device_->DrawIndexedPrimitive(0, 4, 0, 2);
}
