// Text in an installed font: FreeType faces found through fontconfig, glyphs rasterised on
// demand into an RGBA8 atlas (white colour, coverage in alpha), text laid out top-left in a
// rectangle and drawn as screen quads through the graphics device.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Rect.h"

namespace plat {

class GfxDevice;

// The metrics of a font at its pixel size, all in whole pixels.
struct FontMetrics {
  int height = 0;           // line height: ascent + descent
  int charHeight = 0;       // the character (em) height asked for
  int ascent = 0;           // baseline below the top of a line
  int descent = 0;
  int internalLeading = 0;  // height minus the character (em) height
  int externalLeading = 0;
  int aveCharWidth = 0;     // a tab stop is eight of these
  int maxCharWidth = 0;
  int weight = 400;         // 400 normal, 700 bold (real or synthesised)
  bool italic = false;      // real or synthesised (oblique)
};

// One glyph of a laid-out text: its box in window pixels (already cut at the rectangle) and
// the matching part of the atlas as texture coordinates 0..1.
struct GlyphQuad {
  float left = 0, top = 0, right = 0, bottom = 0;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

class Font {
 public:
  // Loads the face that fontconfig matches for the name (Shift-JIS) at a character (em)
  // height in pixels. Bold and italic come from the family's own faces when fontconfig
  // finds them, else they are synthesised. On failure returns null with a reason in *error.
  static std::unique_ptr<Font> Create(std::string_view faceNameCp932, int pixelHeight, bool bold,
                                      bool italic, std::string* error);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const FontMetrics& Metrics() const;
  // The file and family the face came from (UTF-8), for diagnostics.
  const std::string& FamilyUtf8() const;
  const std::string& FileUtf8() const;

  // Lays the Shift-JIS text out from the rectangle's top-left corner: line breaks (CR, LF,
  // CR LF) start lines, tabs go to the next stop, no wrapping. Glyphs are cut at the
  // rectangle; those wholly outside are left out. Returns the height of the text block, the
  // line height times the number of lines.
  int Layout(std::string_view textCp932, const Rect& rect, std::vector<GlyphQuad>* quads);

  // Draws the text as Layout places it, in the packed ARGB colour; leaves the device's
  // states as it found them. Returns what Layout returns.
  int Draw(GfxDevice& device, std::string_view textCp932, const Rect& rect, uint32_t argb);

  // The glyph atlas: RGBA8 rows, top row first.
  uint32_t AtlasWidth() const;
  uint32_t AtlasHeight() const;
  const std::vector<uint8_t>& AtlasPixels() const;
  size_t CachedGlyphCount() const;

  // Fonts alive in the process (the tests' leak checks read it).
  static int LiveCount() { return liveCount_; }

 private:
  Font();
  inline static int liveCount_ = 0;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The face-name alias files in the order they are tried: "fonts/fonts.conf" beside the
// executable (the build copies it there), then the one in the source tree it was built from.
std::vector<std::string> FontAliasCandidates();
// Loads the first alias file of FontAliasCandidates that fontconfig reads into its
// configuration. Done once; Font::Create calls it. False (with a message on stderr) when
// fontconfig cannot start; without any alias file the system's choices stand.
bool InitFontConfig();
// The alias file InitFontConfig loaded; empty before it or when none could be read.
std::string LoadedFontAliasFile();

}  // namespace plat
