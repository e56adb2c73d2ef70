/*
 * Draws a string in a chosen face, size, style and colour. The constructor only records the face,
 * point height and style; InitDeviceObjects creates the font in pixels, and Draw passes it the
 * text with the packed colour. Draw needs both the font and the device. InvalidateDeviceObjects
 * drops the first and DeleteDeviceObjects the second, and after either one Draw returns 0 until
 * InitDeviceObjects has succeeded again.
 */
#include "engine/TextFont.h"

#include <cstdio>
#include <cstring>

#include "platform/Encoding.h"
#include "platform/Result.h"

namespace {

constexpr int kPixelsPerInch = 96;

int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// a * b / c rounded to the nearest integer, halves away from zero; -1 when c is 0.
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  // The product is formed in 64 bits because it can exceed an int. The sign is set aside since
  // integer division truncates toward zero: -7 * 1 / 2 becomes (7 + 1) / 2 = 4, then -4.
  const long long p = static_cast<long long>(a) * b;
  const bool negative = (p < 0) != (c < 0);
  const long long ap = p < 0 ? -p : p;
  const long long ac = c < 0 ? -static_cast<long long>(c) : c;
  const long long q = (ap + ac / 2) / ac;
  return static_cast<int>(negative ? -q : q);
}

}  // namespace

CTextFont::CTextFont(const char* name, int pointHeight, int styleFlags)
    : height(pointHeight), style(styleFlags) {
  ++liveCount_;
  // Kept to the field's size without splitting a two-byte character.
  size_t n = name ? std::strlen(name) : 0;
  if (n > sizeof faceName - 1) {
    // cut remembers the end of the last whole character that fits. With 7 usable bytes and four
    // two-byte characters, the walk stops at 6 rather than keep half of the fourth.
    size_t cut = 0;
    for (size_t i = 0; i < sizeof faceName - 1;) {
      const size_t step = plat::IsLeadByte(static_cast<unsigned char>(name[i])) ? 2 : 1;
      if (i + step > sizeof faceName - 1) break;
      i += step;
      cut = i;
    }
    n = cut;
  }
  if (n) std::memcpy(faceName, name, n);
  faceName[n] = '\0';
}

CTextFont::~CTextFont() {
  DeleteDeviceObjects();
  --liveCount_;
}

int CTextFont::PixelHeight(int points, float fontScale) {
  // A point is 1/72 inch, so 14 points at scale 1 give 14 * 96 / 72 = 18.67, rounded to 19 pixels.
  return MulDiv(points, static_cast<int>(kPixelsPerInch * fontScale), 72);
}

int CTextFont::InitDeviceObjects(plat::GfxDevice* newDevice) {
  device = newDevice;
  scale = 1.0f;
  const int pixels = PixelHeight(height, scale);
  std::string error;
  font = plat::Font::Create(faceName, pixels, (style & TextStyle::Bold) != 0,
                            (style & TextStyle::Italic) != 0, &error);
  if (!font) {
    const std::string face = plat::Cp932ToUtf8(faceName);
    std::fprintf(stderr, "CTextFont: no font for \"%s\" at %d px: %s\n", face.c_str(), pixels,
                 error.c_str());
    return E_FAIL;
  }
  metrics = font->Metrics();
  return S_OK;
}

int CTextFont::InvalidateDeviceObjects() {
  font.reset();
  return S_OK;
}

int CTextFont::DeleteDeviceObjects() {
  device = nullptr;
  return S_OK;
}

uint32_t CTextFont::SetColor(int r, int g, int b, int a) {
  // Clamping comes before packing so that no channel spills into its neighbour's bits; red 255,
  // green 128, blue 0, alpha 255 pack to 0xFFFF8000.
  red = Clamp255(r);
  green = Clamp255(g);
  blue = Clamp255(b);
  alpha = Clamp255(a);
  argb = static_cast<uint32_t>(alpha) << 24 | static_cast<uint32_t>(red) << 16 |
         static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue);
  return argb;
}

// Going through SetColor rebuilds argb, the value that Draw uses.
void CTextFont::SetAlpha(int a) { SetColor(red, green, blue, a); }

int CTextFont::Draw(const plat::Rect* rect) {
  if (text.empty()) return 0;
  if (!font || !device) return 0;
  plat::Rect r;
  if (rect) {
    r = *rect;
  } else {
    // Without a rectangle the text gets an 800 by 600 box starting at x, y.
    r.left = static_cast<int>(x);
    r.top = static_cast<int>(y);
    r.right = static_cast<int>(x + 800.0f);
    r.bottom = static_cast<int>(y + 600.0f);
  }
  return font->Draw(*device, text, r, argb);
}
