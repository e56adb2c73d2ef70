/*
 * Draws a bar through one screen quad that it owns, with most calls passed straight on to that
 * quad. The stored value reaches the screen only through Resize, which Place and SetValues run as
 * their last step.
 */
#include "battle/BarGauge.h"

CBarGauge::CBarGauge() : quad(std::make_unique<CScreenQuad>()) {}

CBarGauge::~CBarGauge() { quad->DeleteDeviceObjects(); }

int CBarGauge::Init() { return quad->Init(); }

int CBarGauge::LoadTexture() { return quad->LoadTexture("TobrinaxGauge\\Contents2.bmp"); }

int CBarGauge::Place(float x, float y, float z, float width, float height, float depth, int alpha,
                     int depthTest) {
  // The width given here lasts only until Resize: with a value of 30, a width of 0 still ends as
  // 60.
  const int result = quad->Place(x, y, z, width, height, depth, alpha, depthTest);
  Resize();
  return result;
}

int CBarGauge::SetValues(int maximum, int newValue) {
  SetMax(maximum);
  value = newValue;
  Resize();
  return 0;
}

void CBarGauge::SetMax(int maximum) {
  if (maximum != 0) max = maximum;
}

void CBarGauge::SetValue(int newValue) { value = newValue; }

int CBarGauge::Render() { return quad->Render(); }

int CBarGauge::Invalidate() { return quad->InvalidateDeviceObjects(); }

void CBarGauge::SetColor(int a, int r, int g, int b) { quad->SetColor(a, r, g, b); }

void CBarGauge::SetAlpha(int a) { quad->SetAlpha(a); }

void CBarGauge::AddAlpha(int step) { quad->AddAlpha(step); }

// The width follows the value alone, whatever the maximum.
void CBarGauge::Resize() {
  // Height and depth are read back because SetSize replaces all three.
  const plat::Vec3 size = quad->GetSize();
  quad->SetSize(static_cast<float>(2 * value), size.y, size.z);
}
