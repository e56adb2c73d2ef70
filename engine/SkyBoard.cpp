/*
 * Draws one textured quad that keeps its place relative to the camera. Place stores the corner,
 * size and depth flag, UpdateFrame turns the corner into a world matrix for the current view, and
 * Render draws with that matrix. Render uses the last matrix computed, so UpdateFrame must follow
 * each move of the board or the camera.
 */
#include "engine/SkyBoard.h"

#include "engine/TextureCache.h"

CSkyBoard::CSkyBoard() { SetColor(255, 255, 255, 255); }

int CSkyBoard::LoadTexture(std::string name) {
  SetTexture(name);
  return 0;
}

int CSkyBoard::Place(float x, float y, float z, float width, float height, float depth, int a,
                     int depthTestFlag) {
  SetPosition(x, y, z);
  SetSize(width, height, depth);
  SetAlpha(a);
  SetColor(alpha, 255, 255, 255);
  linearFilter = 1;
  depthTest = depthTestFlag;
  return 0;
}

void CSkyBoard::SetPosition(float x, float y, float z) {
  position = {x, y, z};
  localMatrix = plat::MatrixTranslation(x, y, z);
}

int CSkyBoard::UpdateFrame(plat::Matrix view) {
  plat::Matrix inverse;  // a singular view leaves the board where the local matrix puts it
  plat::MatrixInverse(view, &inverse);
  // When the scene is drawn with the same view, inverse and view cancel out and only localMatrix
  // remains, so a board placed at z 50 stays at z 50 in camera space however the camera turns.
  worldMatrix = plat::MatrixMultiply(localMatrix, inverse);
  return 0;
}

int CSkyBoard::Render() {
  TextureCache& cache = g_textureCache;
  plat::GfxDevice* device = cache.device;
  if (!device || !cache.worldQuadBuffer || !cache.quadIndexBuffer) return 0;

  // The vertices carry a colour but no normal, so lighting is off for this draw and on again at
  // the end.
  device->SetRenderState(plat::RenderState::Lighting, 0);
  device->SetVertexFormat(plat::kFvfWorldQuad);
  device->SetRenderState(plat::RenderState::ZEnable, depthTest ? 1 : 0);
  if (linearFilter) {
    device->SetStageState(0, plat::StageState::MinFilter, plat::kFilterLinear);
    device->SetStageState(0, plat::StageState::MagFilter, plat::kFilterLinear);
  }
  if (auto* v = static_cast<WorldVertex*>(cache.worldQuadBuffer->Lock())) {
    const float w = size.x, h = size.y;
    // The quad hangs right and down from its origin, which makes position its top-left corner: y
    // goes negative while the texture's v grows from 0 to 1.
    v[0] = {0, 0, 0, argb, 0, 0};
    v[1] = {w, 0, 0, argb, 1, 0};
    v[2] = {w, -h, 0, argb, 1, 1};
    v[3] = {0, -h, 0, argb, 0, 1};
    cache.worldQuadBuffer->Unlock();
  }
  device->SetTransform(plat::TransformKind::World, worldMatrix);
  device->SetTexture(0, texture);
  device->SetStreamSource(cache.worldQuadBuffer.get(), sizeof(WorldVertex));
  device->SetIndices(cache.quadIndexBuffer.get(), 0);
  device->DrawIndexedPrimitive(0, 4, 0, 2);

  device->SetTexture(0, nullptr);
  device->SetRenderState(plat::RenderState::ZEnable, 1);
  device->SetRenderState(plat::RenderState::Lighting, 1);
  device->SetStageState(0, plat::StageState::MinFilter, plat::kFilterPoint);
  device->SetStageState(0, plat::StageState::MagFilter, plat::kFilterPoint);
  return 0;
}

int CSkyBoard::InvalidateDeviceObjects() {
  texture = nullptr;
  return 0;
}
