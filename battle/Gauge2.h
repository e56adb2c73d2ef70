// The small HP bar drawn above each target the player has locked: a frame image and a
// contents image whose width shows value / max. The two images are shared by all gauges.
#pragma once
#include <memory>

#include "engine/TexturedObject.h"

class CGauge2 {
 public:
  static constexpr float kContainerWidth = 104, kContainerHeight = 16;
  static constexpr float kContentsWidth = 100, kContentsHeight = 12;

  // Makes or releases the shared frame and contents images.
  static int LoadImages();
  static int ReleaseImages();
  static CScreenQuad* ContainerImage();
  static CScreenQuad* ContentsImage();

  // A maximum of 0 keeps the one there is.
  void SetMax(int m);
  // A negative value shows as 0; without a positive maximum the bar has no width.
  void SetValue(int v);
  // The frame's top-left corner; the contents sit 2 pixels in.
  void SetPosition(float x, float y, float z);
  void SetAlpha(int a);
  int Render();

  int max = 0;
  int value = 0;
};
