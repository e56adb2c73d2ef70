/*
 * Draws value bars with one pair of images held in a function-local static, which every gauge
 * resizes, moves and fades in turn. A gauge object holds only its max and value; position, width
 * and alpha live on the shared images until another gauge overwrites them. Several gauges must
 * therefore be set up and rendered one after another, not all set first. While no images are
 * loaded, the setters and Render skip the drawing work.
 */
#include "battle/Gauge2.h"

namespace {

struct GaugeImages {
  std::unique_ptr<CScreenQuad> container, contents;
};

GaugeImages& Images() {
  static GaugeImages images;
  return images;
}

std::unique_ptr<CScreenQuad> MakeImage(const char* file) {
  auto image = std::make_unique<CScreenQuad>();
  image->Init();
  image->LoadTexture(file);
  return image;
}

// The null check lets this run before any load and twice in a row.
void Release(std::unique_ptr<CScreenQuad>& image) {
  if (!image) return;
  image->InvalidateDeviceObjects();
  image.reset();
}

}  // namespace

int CGauge2::LoadImages() {
  ReleaseImages();
  GaugeImages& images = Images();
  images.container = MakeImage("CGauge2\\Container.tga");
  images.container->SetSize(kContainerWidth, kContainerHeight, 0);
  images.contents = MakeImage("CGauge2\\Contents.tga");
  return 0;
}

int CGauge2::ReleaseImages() {
  Release(Images().container);
  Release(Images().contents);
  return 0;
}

CScreenQuad* CGauge2::ContainerImage() { return Images().container.get(); }
CScreenQuad* CGauge2::ContentsImage() { return Images().contents.get(); }

void CGauge2::SetMax(int m) {
  if (m != 0) max = m;
}

// The width is worked out here and not in SetMax, so a new maximum shows only after the next
// SetValue. With max 120, a value of 30 gives 30 / 120 * 100 = 25 pixels.
void CGauge2::SetValue(int v) {
  value = v < 0 ? 0 : v;
  // A maximum never set (0) or below 0 gives no bar rather than an undefined or negative one.
  const float width =
      max > 0 ? static_cast<float>(value) / static_cast<float>(max) * kContentsWidth : 0.0f;
  if (CScreenQuad* contents = ContentsImage()) contents->SetSize(width, kContentsHeight, 0);
}

void CGauge2::SetPosition(float x, float y, float z) {
  if (CScreenQuad* container = ContainerImage()) container->SetPosition(x, y, z);
  if (CScreenQuad* contents = ContentsImage())
    contents->SetPosition(x + (kContainerWidth - kContentsWidth) * 0.5f,
                          y + (kContainerHeight - kContentsHeight) * 0.5f, z);
}

void CGauge2::SetAlpha(int a) {
  if (CScreenQuad* container = ContainerImage()) container->SetAlpha(a);
  if (CScreenQuad* contents = ContentsImage()) contents->SetAlpha(a);
}

int CGauge2::Render() {
  if (CScreenQuad* container = ContainerImage()) container->Render();
  if (CScreenQuad* contents = ContentsImage()) contents->Render();
  return 0;
}
