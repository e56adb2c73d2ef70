// A non-negative number of up to five digits in window pixels, each digit a cell cut from
// one texture holding the ten digits side by side; leading zeros are hidden.
#pragma once
#include <vector>

#include "engine/TexturedObject.h"

struct DigitCell {
  int digit = 0;
  int visible = 0;
  plat::Vec3 position{0, 0, 0};  // x, y in pixels, z depth
  plat::Vec3 size{0, 0, 0};      // width, height in pixels
};

class CNumberDisplay : public CTexturedObject {
 public:
  CNumberDisplay() = default;
  CNumberDisplay(const CNumberDisplay&) = delete;
  CNumberDisplay& operator=(const CNumberDisplay&) = delete;
  ~CNumberDisplay() override;

  int Init() override;
  int LoadTexture(std::string name) override;
  int Place(float x, float y, float z, float width, float height, float depth, int alpha, int flag) override;
  int SetValue(int value) override;
  int Render() override;
  int InvalidateDeviceObjects() override;
  int DeleteDeviceObjects() override;
  void SetPosition(float x, float y, float z) override;
  void SetSize(float width, float height, float depth) override;

  int digitCount = 0;
  std::vector<FrameRect> digitRects;
  std::vector<DigitCell*> cells;  // owned, most significant first
  int lastValue = -1;
};
