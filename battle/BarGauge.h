// The head-up display's CP bar: one screen rectangle 2 pixels wide per point of its value.
#pragma once
#include <memory>

#include "engine/TexturedObject.h"

class CBarGauge {
 public:
  CBarGauge();
  ~CBarGauge();
  CBarGauge(const CBarGauge&) = delete;
  CBarGauge& operator=(const CBarGauge&) = delete;

  int Init();
  // "TobrinaxGauge\Contents2.bmp" from the texture folder.
  int LoadTexture();
  // Places the bar with these arguments, then sizes it to 2 x value wide.
  int Place(float x, float y, float z, float width, float height, float depth, int alpha, int depthTest);
  // A maximum of 0 keeps the one there is; the bar is resized to the value.
  int SetValues(int maximum, int newValue);
  // Neither resizes the bar: the next Place or SetValues does.
  void SetMax(int maximum);
  void SetValue(int newValue);
  int Render();
  int Invalidate();
  void SetColor(int a, int r, int g, int b);
  void SetAlpha(int a);
  void AddAlpha(int step);

  std::unique_ptr<CScreenQuad> quad;
  int value = 10;
  int max = 10;

 private:
  void Resize();
};
