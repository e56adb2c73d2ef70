// A textured rectangle in world space that stays at one place in front of the camera: it is
// placed in camera space and carried into the world with the inverse of the view matrix.
#pragma once
#include "engine/TexturedObject.h"

class CSkyBoard : public CTexturedObject {
 public:
  CSkyBoard();

  int LoadTexture(std::string name) override;
  int Place(float x, float y, float z, float width, float height, float depth, int alpha,
            int depthTestFlag) override;
  int UpdateFrame(plat::Matrix view) override;
  int Render() override;
  int InvalidateDeviceObjects() override;
  void SetPosition(float x, float y, float z) override;
  void SetSize(float width, float height, float depth) override { size = {width, height, depth}; }

  plat::Vec3 position{0, 0, 0};  // top-left corner in camera space
  plat::Vec3 size{0, 0, 0};      // width, height in world units
  plat::Matrix localMatrix;      // translation by the position
  plat::Matrix worldMatrix;      // the matrix it is drawn with
  int depthTest = 0;
  int linearFilter = 0;
};
