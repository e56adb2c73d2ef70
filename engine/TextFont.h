// One text in one font at one window position, with its colour and alpha.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Font.h"
#include "platform/Rect.h"

namespace plat {
class GfxDevice;
}

// Style flags of a text font.
struct TextStyle {
  static constexpr int Bold = 1;
  static constexpr int Italic = 2;
};

class CTextFont {
 public:
  // faceName is Shift-JIS (at most 79 bytes are kept); height in points; style TextStyle flags.
  CTextFont(const char* faceName, int height, int style);
  ~CTextFont();
  CTextFont(const CTextFont&) = delete;
  CTextFont& operator=(const CTextFont&) = delete;

  int OneTimeInit() { return 0; }
  // Makes the font at the screen's 96 pixels per inch; E_FAIL when no font can be made.
  int InitDeviceObjects(plat::GfxDevice* device);
  int InvalidateDeviceObjects();
  int DeleteDeviceObjects();

  // The text's storage is reused: setting a text no longer than the last allocates nothing.
  void SetText(const std::string& newText) { text = newText; }
  void SetText(std::string&& newText) { text = std::move(newText); }
  void SetPosition(float newX, float newY) { x = newX, y = newY; }
  // Each value clamped to 0-255; returns the packed ARGB colour.
  uint32_t SetColor(int r, int g, int b, int a);
  void SetAlpha(int a);
  void AddAlpha(int step) { SetAlpha(alpha + step); }
  void SubAlpha(int step) { SetAlpha(alpha - step); }
  int GetAlpha() const { return alpha; }

  // Draws the text top-left in the rectangle (clipped to it), or, with none, from the
  // position over 800x600 pixels. Returns the height of the drawn text block; 0 for an
  // empty text or when there is no font to draw with.
  int Draw(const plat::Rect* rect);

  // Character height in pixels for a height in points: MulDiv(points, 96 * scale, 72).
  static int PixelHeight(int points, float scale);
  // Text objects alive in the process (the tests' leak checks read it).
  static int LiveCount() { return liveCount_; }

  plat::GfxDevice* device = nullptr;
  std::unique_ptr<plat::Font> font;
  char faceName[80] = {};
  int height = 0;
  int style = 0;
  float scale = 1.0f;
  plat::FontMetrics metrics;
  float x = 0, y = 0;
  std::string text;
  uint32_t argb = 0xFFFFFFFFu;
  int red = 255, green = 255, blue = 255, alpha = 255;

 private:
  inline static int liveCount_ = 0;
};
