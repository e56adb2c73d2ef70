// Fonts over FreeType and fontconfig, with a glyph atlas drawn through the graphics device.
#include "platform/Font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "platform/Encoding.h"
#include "platform/GfxDevice.h"

namespace plat {

namespace {

// Shared by every face that OpenFace opens. Stays null when FreeType could not start, and
// InitFreeType reports that state.
FT_Library g_library = nullptr;
FcConfig* g_config = nullptr;
std::string g_aliasFile;  // the face-alias file loaded into g_config

// Tries once per process. Later calls return the first outcome, so a failure prints its message a
// single time.
bool InitFreeType() {
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (FT_Init_FreeType(&g_library) != 0) {
      g_library = nullptr;
      std::fprintf(stderr, "fonts: FreeType could not start\n");
    }
  }
  return g_library != nullptr;
}

std::string ExecutableDir() {
  char buf[4096];
  // readlink writes no terminating zero, so the string below is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string path(buf, static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// A face file matched by fontconfig.
struct FaceMatch {
  std::string file;
  int index = 0;
  std::string family;
};

// Fills *out with the closest installed face, not necessarily the family asked for: fontconfig
// ranks what it has, so an unknown name normally still yields a file. Returns false only when the
// pattern cannot be made, nothing matches, or the match has no file name.
bool MatchFace(const std::string& familyUtf8, bool bold, bool italic, int pixelHeight,
               FaceMatch* out) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  if (!familyUtf8.empty())
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyUtf8.c_str()));
  // Among fonts of equal standing for the family, prefer those with Japanese glyphs.
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelHeight);
  // Both substitutions must run before FcFontMatch. The first applies the configuration's rules,
  // including the face aliases loaded by InitFontConfig, and the second fills in the properties
  // still unset.
  FcConfigSubstitute(g_config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(g_config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  FcChar8* file = nullptr;
  bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
  if (ok) {
    // The strings belong to the match pattern, so they are copied before it is destroyed below.
    out->file = reinterpret_cast<const char*>(file);
    FcChar8* family = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family)
      out->family = reinterpret_cast<const char*>(family);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &out->index) != FcResultMatch) out->index = 0;
  }
  FcPatternDestroy(match);
  return ok;
}

// Appends the code points of a UTF-8 string; malformed bytes become U+FFFD.
void DecodeUtf8(const std::string& s, std::vector<uint32_t>* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    const unsigned c = p[i];
    int extra = 0;
    uint32_t cp = 0;
    if (c < 0x80) cp = c;
    else if ((c & 0xE0) == 0xC0) cp = c & 0x1F, extra = 1;
    else if ((c & 0xF0) == 0xE0) cp = c & 0x0F, extra = 2;
    else if ((c & 0xF8) == 0xF0) cp = c & 0x07, extra = 3;
    else { out->push_back(0xFFFD); ++i; continue; }
    bool good = true;
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= n || (p[i + k] & 0xC0) != 0x80) { good = false; break; }
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // Skips only the lead byte, so a valid character that starts inside the broken sequence is
    // still decoded.
    if (!good) { out->push_back(0xFFFD); ++i; continue; }
    out->push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
}

// The width is fixed and the height doubles on demand from 64 to 1024 rows, so growing never moves
// a glyph that is already placed.
constexpr uint32_t kAtlasWidth = 1024;
constexpr uint32_t kAtlasMinHeight = 64;
constexpr uint32_t kAtlasMaxHeight = 1024;
// Empty texels kept to the right of and below each glyph, so that neighbours in the atlas do not
// touch.
constexpr int kPad = 1;

// The shear of a synthesised oblique, as FreeType's own oblique uses (about 12 degrees).
constexpr FT_Fixed kObliqueShear = 0x0366A;

}  // namespace

// In order of preference: the file beside the executable comes before the one in the source tree,
// and InitFontConfig stops at the first that loads.
std::vector<std::string> FontAliasCandidates() {
  std::vector<std::string> candidates;
  const std::string exeDir = ExecutableDir();
  if (!exeDir.empty()) candidates.push_back(exeDir + "/fonts/fonts.conf");
  candidates.push_back(std::string(TP_SOURCE_DIR) + "/platform/fonts/fonts.conf");
  return candidates;
}

std::string LoadedFontAliasFile() { return g_aliasFile; }

// Runs its work once and afterwards reports whether g_config was set. A missing alias file is not
// a failure: matching then goes by the system configuration alone.
bool InitFontConfig() {
  static bool tried = false;
  if (tried) return g_config != nullptr;
  tried = true;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) {
    std::fprintf(stderr, "fonts: fontconfig could not load its configuration\n");
    return false;
  }
  for (const std::string& path : FontAliasCandidates()) {
    // An unreadable candidate is passed over silently. One that is readable but does not parse
    // gets a message, and the next is tried.
    if (access(path.c_str(), R_OK) != 0) continue;
    if (FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(path.c_str()), FcTrue)) {
      g_aliasFile = path;
      break;
    }
    std::fprintf(stderr, "fonts: could not read the face aliases in %s\n", path.c_str());
  }
  if (g_aliasFile.empty())
    std::fprintf(stderr, "fonts: no face alias file (fonts/fonts.conf); using the system's choices\n");
  g_config = config;
  return true;
}

struct Font::Impl {
  struct Face {
    FT_Face face = nullptr;
    bool embolden = false;
    bool oblique = false;
    // Closes the face on every path, including the one in OpenFace where the size is refused after
    // the file was opened.
    ~Face() {
      if (face) FT_Done_Face(face);
    }
  };
  struct Glyph {
    int atlasX = 0, atlasY = 0, width = 0, height = 0;  // 0 width: nothing to draw
    int left = 0, top = 0;                              // bitmap offset from the pen, y up
    int advance = 0;
  };

  std::unique_ptr<Face> primary;
  std::unique_ptr<Face> fallback;  // for characters the primary face lacks
  bool fallbackTried = false;
  int pixelHeight = 0;
  bool bold = false, italic = false;
  FontMetrics metrics;
  std::string family, file;

  std::unordered_map<uint32_t, Glyph> glyphs;
  std::vector<uint8_t> atlas;
  uint32_t atlasHeight = 0;
  int shelfX = 0, shelfY = 0, shelfHeight = 0;
  uint64_t atlasVersion = 0;  // changes whenever texture coordinates of cached glyphs change
  bool atlasDirty = true;
  bool atlasFull = false;

  // The last layout, reused while text, rectangle and atlas stay the same.
  std::string lastText;
  Rect lastRect;
  // This value means that no layout can be reused. atlasVersion counts up from 0 and does not
  // reach it in practice.
  uint64_t lastVersion = ~0ull;
  int lastHeight = 0;
  std::vector<GlyphQuad> quads;
  std::string utf8;  // the text in UTF-8, on its way to code points
  std::vector<uint32_t> codepoints;

  // Drawing.
  std::unique_ptr<Texture> texture;
  GfxDevice* textureDevice = nullptr;
  std::vector<VertexScreenQuad> vertices;

  // Opens a matched file at pixelHeight and decides which styles must be synthesised. It reads
  // pixelHeight, bold and italic, so Create sets them first. On failure it returns null, with the
  // reason in *error if error is given.
  std::unique_ptr<Face> OpenFace(const FaceMatch& m, std::string* error) {
    auto f = std::make_unique<Face>();
    if (FT_New_Face(g_library, m.file.c_str(), m.index, &f->face) != 0) {
      f->face = nullptr;
      if (error) *error = "cannot open the font file " + m.file;
      return nullptr;
    }
    // Width 0 means the same as the height, so pixelHeight is the size of the em square and not of
    // the whole line.
    if (FT_Set_Pixel_Sizes(f->face, 0, static_cast<FT_UInt>(pixelHeight)) != 0) {
      if (error) *error = "the font " + m.file + " has no size " + std::to_string(pixelHeight);
      return nullptr;
    }
    // What the face file itself is (fontconfig's own configuration may already have
    // marked a match for synthesis, which this layer does itself).
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f->face, FT_SFNT_OS2));
    // FreeType marks an absent OS/2 table with version 0xFFFF, so its weight is read only when the
    // version is something else. A face of weight 600 or more counts as bold even without the
    // style flag, which keeps it from being thickened twice.
    const bool faceBold = (f->face->style_flags & FT_STYLE_FLAG_BOLD) ||
                          (os2 && os2->version != 0xFFFF && os2->usWeightClass >= 600);
    const bool faceItalic = (f->face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    f->embolden = bold && !faceBold;
    f->oblique = italic && !faceItalic;
    if (f->oblique) {
      // The matrix is in 16.16 fixed point and moves x by 0x366A / 0x10000, about 0.213, for each
      // unit of y. A point 20 pixels above the baseline shifts about 4.3 pixels right, and the
      // baseline stays put. The transform remains on the face and applies to each glyph loaded
      // later.
      FT_Matrix shear{0x10000, kObliqueShear, 0, 0x10000};
      FT_Set_Transform(f->face, &shear, nullptr);
    }
    return f;
  }

  // Scales font units by pixelHeight / units_per_EM, taking line heights from the OS/2 Windows
  // fields when present. With 1000 units per em, pixelHeight 24, usWinAscent 1000 and usWinDescent
  // 300, ascent is 24, descent is 7 (from 7.2), height is 31 and internalLeading is 7.
  void ComputeMetrics() {
    FT_Face face = primary->face;
    const FT_Size_Metrics& sm = face->size->metrics;
    const double ppem = pixelHeight;
    const double upem = face->units_per_EM > 0 ? face->units_per_EM : 1000.0;
    auto scale = [&](double units) { return static_cast<int>(std::lround(units * ppem / upem)); };
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    FontMetrics& m = metrics;
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
      m.ascent = scale(os2->usWinAscent);
      m.descent = scale(os2->usWinDescent);
      m.aveCharWidth = scale(os2->xAvgCharWidth);
      if (hhea) {
        // Only the part of the line gap that the Windows ascent and descent do not already cover
        // counts. With Line_Gap 100, a Windows height of 1300 and an hhea height of 1100, the gap
        // is 100 - 200 = -100, which the clamp turns into 0.
        const double gap = hhea->Line_Gap - ((os2->usWinAscent + os2->usWinDescent) -
                                             (hhea->Ascender - hhea->Descender));
        m.externalLeading = std::max(0, scale(gap));
      }
    } else {
      // These sizes are in 1/64 pixel and are rounded up: 17.25 pixels is 1104, and (1104 + 63) >>
      // 6 gives 18. The descender is negative below the baseline, hence the sign change.
      m.ascent = static_cast<int>((sm.ascender + 63) >> 6);
      m.descent = static_cast<int>((-sm.descender + 63) >> 6);
    }
    if (m.ascent + m.descent <= 0) m.ascent = pixelHeight, m.descent = 0;
    m.height = m.ascent + m.descent;
    m.charHeight = pixelHeight;
    m.internalLeading = std::max(0, m.height - pixelHeight);
    m.maxCharWidth = static_cast<int>((sm.max_advance + 63) >> 6);
    if (m.aveCharWidth <= 0) m.aveCharWidth = std::max(1, pixelHeight / 2);
    if (m.maxCharWidth <= 0) m.maxCharWidth = pixelHeight;
    // The weight and slant that were asked for, whether the face has them itself or OpenFace
    // synthesises them.
    m.weight = bold ? 700 : 400;
    m.italic = italic;
  }

  // Empties the cache and the atlas together, since cached glyphs hold positions in the old
  // pixels. Pointers from GetGlyph dangle after this. The new version also stops Layout from
  // reusing its last quads.
  void ResetAtlas() {
    glyphs.clear();
    atlasHeight = kAtlasMinHeight;
    atlas.assign(static_cast<size_t>(kAtlasWidth) * atlasHeight * 4, 0);
    // Every texel white: blending and filtering see white at coverage 0 too.
    for (size_t i = 0; i < atlas.size(); i += 4) atlas[i] = atlas[i + 1] = atlas[i + 2] = 255;
    shelfX = shelfY = shelfHeight = 0;
    ++atlasVersion;
    atlasDirty = true;
    atlasFull = false;
  }

  // Placed glyphs keep their texel rows, but v is a fraction of the height: row 32 is at 0.5 in an
  // atlas of 64 rows and at 0.25 in one of 128. The version therefore changes, and Layout repeats
  // its pass.
  bool GrowAtlas() {
    if (atlasHeight >= kAtlasMaxHeight) return false;
    const size_t oldSize = atlas.size();
    atlasHeight *= 2;
    atlas.resize(static_cast<size_t>(kAtlasWidth) * atlasHeight * 4, 0);
    for (size_t i = oldSize; i < atlas.size(); i += 4) atlas[i] = atlas[i + 1] = atlas[i + 2] = 255;
    ++atlasVersion;
    atlasDirty = true;
    return true;
  }

  // A place in the atlas for a w x h bitmap; false when the atlas is full.
  bool Allocate(int w, int h, int* x, int* y) {
    // Glyphs are packed left to right on shelves as tall as their tallest glyph. With shelfX at
    // 1000, a glyph 30 wide needs 31 texels with its padding and would end at 1031, past 1024, so
    // a new shelf starts below the current one.
    const int pw = w + kPad, ph = h + kPad;
    if (pw > static_cast<int>(kAtlasWidth) || ph > static_cast<int>(kAtlasMaxHeight)) return false;
    if (shelfX + pw > static_cast<int>(kAtlasWidth)) {
      shelfY += shelfHeight;
      shelfX = 0;
      shelfHeight = 0;
    }
    // One doubling may not be enough for a tall glyph, so this repeats until the shelf fits or the
    // height limit is reached.
    while (shelfY + ph > static_cast<int>(atlasHeight))
      if (!GrowAtlas()) return false;
    *x = shelfX;
    *y = shelfY;
    shelfX += pw;
    shelfHeight = std::max(shelfHeight, ph);
    return true;
  }

  Face* FallbackFace() {
    if (!fallbackTried) {
      // Set before the attempt, so a missing or unusable fallback is not searched for again with
      // every absent character. A match on the primary's own file is ignored because it could add
      // no characters.
      fallbackTried = true;
      FaceMatch m;
      if (MatchFace("sans-serif", bold, italic, pixelHeight, &m) && m.file != file)
        fallback = OpenFace(m, nullptr);
    }
    return fallback.get();
  }

  // The cached glyph of a character, rasterised on first use. Null when the atlas is full.
  const Glyph* GetGlyph(uint32_t cp) {
    auto it = glyphs.find(cp);
    if (it != glyphs.end()) return &it->second;
    Face* f = primary.get();
    FT_UInt index = FT_Get_Char_Index(f->face, cp);
    // Index 0 is the face's missing-character glyph. The fallback is used only if it really has
    // the character; otherwise the primary's missing-character glyph is drawn.
    if (index == 0) {
      if (Face* fb = FallbackFace()) {
        const FT_UInt other = FT_Get_Char_Index(fb->face, cp);
        if (other != 0) f = fb, index = other;
      }
    }
    Glyph g;
    FT_GlyphSlot slot = f->face->glyph;
    // Embedded bitmaps are refused so that an outline is loaded, which the shear and the
    // emboldening need.
    if (FT_Load_Glyph(f->face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0) {
      if (f->embolden) FT_GlyphSlot_Embolden(slot);
      // Read after the emboldening, which can widen the advance. It is rounded to the nearest
      // pixel: 12.5 pixels is 800 in 1/64 units, and (800 + 32) >> 6 gives 13.
      g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
      if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0 && slot->bitmap.width > 0 &&
          slot->bitmap.rows > 0) {
        const FT_Bitmap& bm = slot->bitmap;
        int x = 0, y = 0;
        if (!Allocate(static_cast<int>(bm.width), static_cast<int>(bm.rows), &x, &y)) {
          // The character is left out of the cache, so Layout can reset the atlas and have it
          // rasterised again.
          atlasFull = true;
          return nullptr;
        }
        g.atlasX = x;
        g.atlasY = y;
        g.width = static_cast<int>(bm.width);
        g.height = static_cast<int>(bm.rows);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        for (int row = 0; row < g.height; ++row) {
          // The slot's bitmap is overwritten by the next glyph loaded from this face, so it is
          // copied now. Rows are pitch bytes apart, which may differ from the width.
          const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
          uint8_t* dst = &atlas[(static_cast<size_t>(y + row) * kAtlasWidth + x) * 4];
          // Coverage goes into the fourth byte only, and the colour bytes stay white as ResetAtlas
          // and GrowAtlas left them.
          for (int col = 0; col < g.width; ++col) dst[col * 4 + 3] = src[col];
        }
        atlasDirty = true;
      }
    }
    // Blank and failed glyphs are cached too, with width 0, so they are not loaded again. A space
    // keeps its advance and moves the pen without making a quad.
    return &glyphs.emplace(cp, g).first->second;
  }

  // One pass of the layout; false when the atlas filled up on the way.
  bool LayoutPass(const Rect& rect, int* blockHeight) {
    quads.clear();
    const FontMetrics& m = metrics;
    const int tabWidth = std::max(1, 8 * m.aveCharWidth);
    const float invW = 1.0f / static_cast<float>(kAtlasWidth);
    // Taken once per pass. If GetGlyph grows the atlas midway, the v coordinates of this pass are
    // wrong, which Layout detects by the version.
    const float invH = 1.0f / static_cast<float>(atlasHeight);
    int penX = rect.left;
    int lineTop = rect.top;
    int lines = codepoints.empty() ? 0 : 1;
    const size_t n = codepoints.size();
    for (size_t i = 0; i < n; ++i) {
      const uint32_t cp = codepoints[i];
      if (cp == '\r' || cp == '\n') {
        // A CR LF pair is one break. "A", CR, LF, "B" makes two lines, while "A", LF makes one.
        if (cp == '\r' && i + 1 < n && codepoints[i + 1] == '\n') ++i;
        // A break at the very end of the text opens no further line.
        if (i + 1 < n) {
          ++lines;
          penX = rect.left;
          lineTop += m.height;
        }
        continue;
      }
      if (cp == '\t') {
        // Moves to the next stop, even when the pen is already on one. With an average width of 8
        // the stops are 64 apart, so offsets 64 and 70 both go to 128.
        penX = rect.left + ((penX - rect.left) / tabWidth + 1) * tabWidth;
        continue;
      }
      if (cp < 0x20 || cp == 0x7F) continue;
      // Nothing of this line can show: no wrapping, and the pen only moves right.
      if (penX >= rect.right || lineTop >= rect.bottom || lineTop + m.height <= rect.top) continue;
      const Glyph* g = GetGlyph(cp);
      if (!g) return false;
      if (g->width > 0) {
        const float x0 = static_cast<float>(penX + g->left);
        // lineTop + ascent is the baseline and g->top is measured upward from it. With lineTop
        // 100, ascent 24 and top 18, the glyph starts at y = 106.
        const float y0 = static_cast<float>(lineTop + m.ascent - g->top);
        const float x1 = x0 + static_cast<float>(g->width);
        const float y1 = y0 + static_cast<float>(g->height);
        const float cx0 = std::max(x0, static_cast<float>(rect.left));
        const float cy0 = std::max(y0, static_cast<float>(rect.top));
        const float cx1 = std::min(x1, static_cast<float>(rect.right));
        const float cy1 = std::min(y1, static_cast<float>(rect.bottom));
        if (cx0 < cx1 && cy0 < cy1) {
          // Texels map one to one onto pixels, so a cut moves the coordinates by as much.
          GlyphQuad q;
          q.left = cx0, q.top = cy0, q.right = cx1, q.bottom = cy1;
          // If the glyph begins 2 pixels left of the rectangle, cx0 - x0 is 2, and a glyph at
          // atlasX 200 is sampled from texel 202.
          q.u0 = (static_cast<float>(g->atlasX) + (cx0 - x0)) * invW;
          q.u1 = (static_cast<float>(g->atlasX) + (cx1 - x0)) * invW;
          q.v0 = (static_cast<float>(g->atlasY) + (cy0 - y0)) * invH;
          q.v1 = (static_cast<float>(g->atlasY) + (cy1 - y0)) * invH;
          quads.push_back(q);
        }
      }
      penX += g->advance;
    }
    *blockHeight = lines * m.height;
    return true;
  }

  int Layout(std::string_view text, const Rect& rect) {
    // The version check matters as much as the text and rectangle: another text may have grown or
    // reset the atlas since, leaving these quads pointing at the wrong texels.
    if (lastVersion == atlasVersion && text == lastText && rect.left == lastRect.left &&
        rect.top == lastRect.top && rect.right == lastRect.right && rect.bottom == lastRect.bottom)
      return lastHeight;
    // Decoding depends on the text alone, so a change of rectangle or atlas reuses the code
    // points.
    if (text != lastText) {
      codepoints.clear();
      Cp932ToUtf8(text, &utf8);
      DecodeUtf8(utf8, &codepoints);
      lastText.assign(text);
    }
    int height = 0;
    const uint64_t versionBefore = atlasVersion;
    bool done = LayoutPass(rect, &height);
    if (!done) {
      // The atlas is full of other texts' glyphs: start it afresh and lay this text out again.
      ResetAtlas();
      done = LayoutPass(rect, &height);
      if (!done) {
        // More distinct glyphs than the whole atlas holds: the ones that fit are drawn.
        std::fprintf(stderr, "fonts: a text has more glyphs than the atlas holds\n");
      }
    } else if (atlasVersion != versionBefore) {
      // The atlas grew on the way: earlier texture coordinates are stale.
      LayoutPass(rect, &height);
    }
    lastRect = rect;
    // An incomplete layout is never marked reusable, so the next call tries it again.
    lastVersion = done ? atlasVersion : ~0ull;
    lastHeight = height;
    return height;
  }
};

Font::Font() : impl_(std::make_unique<Impl>()) { ++liveCount_; }
Font::~Font() { --liveCount_; }

std::unique_ptr<Font> Font::Create(std::string_view faceNameCp932, int pixelHeight, bool bold,
                                   bool italic, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<Font> {
    if (error) *error = why;
    return nullptr;
  };
  if (pixelHeight <= 0) return fail("font height " + std::to_string(pixelHeight) + " is not positive");
  if (!InitFreeType()) return fail("FreeType could not start");
  if (!InitFontConfig()) return fail("fontconfig could not start");
  const std::string family = Cp932ToUtf8(faceNameCp932);
  FaceMatch match;
  if (!MatchFace(family, bold, italic, pixelHeight, &match))
    return fail("no installed font matches \"" + family + "\"");
  std::unique_ptr<Font> font(new Font());
  Impl& d = *font->impl_;
  // OpenFace reads these fields, ComputeMetrics needs the opened primary face, and ResetAtlas must
  // run before the first layout so that there is an atlas to place glyphs in.
  d.pixelHeight = pixelHeight;
  d.bold = bold;
  d.italic = italic;
  d.family = match.family;
  d.file = match.file;
  d.primary = d.OpenFace(match, error);
  if (!d.primary) return nullptr;
  d.ComputeMetrics();
  d.ResetAtlas();
  return font;
}

const FontMetrics& Font::Metrics() const { return impl_->metrics; }
const std::string& Font::FamilyUtf8() const { return impl_->family; }
const std::string& Font::FileUtf8() const { return impl_->file; }
uint32_t Font::AtlasWidth() const { return kAtlasWidth; }
uint32_t Font::AtlasHeight() const { return impl_->atlasHeight; }
const std::vector<uint8_t>& Font::AtlasPixels() const { return impl_->atlas; }
size_t Font::CachedGlyphCount() const { return impl_->glyphs.size(); }

int Font::Layout(std::string_view textCp932, const Rect& rect, std::vector<GlyphQuad>* quads) {
  const int height = impl_->Layout(textCp932, rect);
  // The quads are copied out because the next layout overwrites the internal list. Pass null when
  // only the height is wanted.
  if (quads) *quads = impl_->quads;
  return height;
}

int Font::Draw(GfxDevice& device, std::string_view textCp932, const Rect& rect, uint32_t argb) {
  Impl& d = *impl_;
  const int height = d.Layout(textCp932, rect);
  if (d.quads.empty()) return height;

  // A texture belongs to one device and has a fixed height, so a different device or an atlas that
  // changed height needs a new one, which starts without the pixels.
  if (!d.texture || d.textureDevice != &device || d.texture->Height() != d.atlasHeight) {
    d.texture = device.CreateTexture(kAtlasWidth, d.atlasHeight, 1);
    d.textureDevice = &device;
    d.atlasDirty = true;
    if (!d.texture) return height;
  }
  // Checked after the layout, which may just have rasterised new glyphs. The whole atlas is
  // uploaded, but only when something changed.
  if (d.atlasDirty) {
    d.texture->Upload(0, d.atlas.data());
    d.atlasDirty = false;
  }

  // Each quad becomes two triangles, so 10 glyphs give 60 vertices and 20 primitives.
  d.vertices.resize(d.quads.size() * 6);
  VertexScreenQuad* v = d.vertices.data();
  for (const GlyphQuad& q : d.quads) {
    const VertexScreenQuad tl{q.left, q.top, 0, 1, argb, q.u0, q.v0};
    const VertexScreenQuad tr{q.right, q.top, 0, 1, argb, q.u1, q.v0};
    const VertexScreenQuad bl{q.left, q.bottom, 0, 1, argb, q.u0, q.v1};
    const VertexScreenQuad br{q.right, q.bottom, 0, 1, argb, q.u1, q.v1};
    *v++ = tl, *v++ = tr, *v++ = bl;
    *v++ = tr, *v++ = br, *v++ = bl;
  }

  // The states this draw needs, and what they were, to put back afterwards.
  struct RS { RenderState state; uint32_t value, saved; };
  RS render[] = {
      {RenderState::ZEnable, 0, 0},
      {RenderState::AlphaBlendEnable, 1, 0},
      {RenderState::SrcBlend, kBlendSrcAlpha, 0},
      {RenderState::DestBlend, kBlendInvSrcAlpha, 0},
      {RenderState::CullMode, kCullNone, 0},
      {RenderState::FillMode, kFillSolid, 0},
  };
  struct SS { StageState state; uint32_t value, saved; };
  // Texture and vertex colour are multiplied. The atlas is white, so the colour comes from argb,
  // and the alpha is the coverage times that of argb: coverage 128 with alpha 255 blends at about
  // half. Point filtering suits texels that map one to one onto pixels.
  SS stage[] = {
      {StageState::ColorOp, kOpModulate, 0},   {StageState::ColorArg1, kArgTexture, 0},
      {StageState::ColorArg2, kArgDiffuse, 0}, {StageState::AlphaOp, kOpModulate, 0},
      {StageState::AlphaArg1, kArgTexture, 0}, {StageState::AlphaArg2, kArgDiffuse, 0},
      {StageState::MinFilter, kFilterPoint, 0}, {StageState::MagFilter, kFilterPoint, 0},
      {StageState::MipFilter, kFilterNone, 0},
  };
  // The old value is always recorded, but the device is called only for a difference. The
  // restoring loops below make the same comparison, so they undo just what was changed.
  for (RS& s : render) {
    s.saved = device.GetRenderState(s.state);
    if (s.saved != s.value) device.SetRenderState(s.state, s.value);
  }
  for (SS& s : stage) {
    s.saved = device.GetStageState(0, s.state);
    if (s.saved != s.value) device.SetStageState(0, s.state, s.value);
  }
  Texture* savedTexture = device.GetTexture(0);
  device.SetTexture(0, d.texture.get());
  device.SetVertexFormat(kFvfScreenQuad);
  device.DrawPrimitiveUP(static_cast<uint32_t>(d.quads.size() * 2), d.vertices.data(),
                         sizeof(VertexScreenQuad));
  device.SetTexture(0, savedTexture);
  for (const SS& s : stage)
    if (s.saved != s.value) device.SetStageState(0, s.state, s.saved);
  for (const RS& s : render)
    if (s.saved != s.value) device.SetRenderState(s.state, s.saved);
  return height;
}

}  // namespace plat
