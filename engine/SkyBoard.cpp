#include "engine/SkyBoard.h"

#include "engine/QuadDraw.h"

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

// The board hangs down from its top-left corner at the local origin (y up).
int CSkyBoard::Render() {
  CQuadDraw draw(plat::kFvfWorldQuad, depthTest != 0, linearFilter != 0);
  const float w = size.x, h = size.y;
  const WorldVertex corners[4] = {
      {0, 0, 0, argb, 0, 0}, {w, 0, 0, argb, 1, 0}, {w, -h, 0, argb, 1, 1}, {0, -h, 0, argb, 0, 1}};
  draw.DrawWorld(worldMatrix, corners, texture);
  return 0;
}

int CSkyBoard::InvalidateDeviceObjects() {
  texture = nullptr;
  return 0;
}
