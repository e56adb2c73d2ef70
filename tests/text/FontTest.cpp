#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/D3D8Application.h"
#include "platform/Font.h"
#include "tests/support/RecordingDevice.h"

using plat::Font;
using plat::GlyphQuad;
using plat::Rect;

namespace {

std::unique_ptr<Font> Make(const char* face, int px, bool bold = false, bool italic = false) {
  std::string error;
  auto f = Font::Create(face, px, bold, italic, &error);
  EXPECT_TRUE(f) << error;
  return f;
}

const Rect kScreen{0, 0, 800, 600};

// The total alpha under a quad's texture coordinates.
long Coverage(const Font& font, const GlyphQuad& q) {
  const auto& px = font.AtlasPixels();
  const int x0 = static_cast<int>(q.u0 * font.AtlasWidth() + 0.5f);
  const int x1 = static_cast<int>(q.u1 * font.AtlasWidth() + 0.5f);
  const int y0 = static_cast<int>(q.v0 * font.AtlasHeight() + 0.5f);
  const int y1 = static_cast<int>(q.v1 * font.AtlasHeight() + 0.5f);
  long sum = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) sum += px[(static_cast<size_t>(y) * font.AtlasWidth() + x) * 4 + 3];
  return sum;
}

long TotalCoverage(Font& font, const std::string& text) {
  std::vector<GlyphQuad> quads;
  font.Layout(text, kScreen, &quads);
  long sum = 0;
  for (const auto& q : quads) sum += Coverage(font, q);
  return sum;
}

}  // namespace

// The game's face names reach installed fonts through the alias file.
TEST(Font, FaceNamesMapToInstalledFonts) {
  struct Case { const char* face; const char* family; };
  const Case cases[] = {
      {"ＭＳ ゴシック", "IPAGothic"},
      {"ＭＳ Ｐゴシック", "IPAPGothic"},
      {"Arial", "Liberation Sans"},
  };
  for (const auto& c : cases) {
    auto f = Make(c.face, 21);
    ASSERT_TRUE(f);
    EXPECT_EQ(c.family, f->FamilyUtf8()) << f->FileUtf8();
  }
}

// The alias file beside the executable comes first, the source tree's last. The build puts
// the game's copy beside the game; the test programs have none beside them.
TEST(Font, AliasFileBesideTheExecutableFirstThenTheSourceTree) {
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  const std::string exePath(exe, size_t(n));
  const std::string exeDir = exePath.substr(0, exePath.rfind('/'));
  const std::string source = std::string(TP_SOURCE_DIR) + "/platform/fonts/fonts.conf";
  EXPECT_EQ(plat::FontAliasCandidates(), (std::vector<std::string>{exeDir + "/fonts/fonts.conf", source}));
  ASSERT_TRUE(plat::InitFontConfig());
  EXPECT_EQ(plat::LoadedFontAliasFile(), source);

  auto contents = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  };
  const std::string copy = std::string(TP_BINARY_DIR) + "/fonts/fonts.conf";
  EXPECT_FALSE(contents(copy).empty()) << copy;
  EXPECT_EQ(contents(copy), contents(source)) << "the game's copy beside it";
}

TEST(Font, AnyOtherFaceStillDrawsJapanese) {
  auto f = Make("存在しない書体", 21);
  ASSERT_TRUE(f);
  EXPECT_GT(TotalCoverage(*f, "あ漢"), 0) << f->FamilyUtf8();
  // A Latin face borrows the characters it lacks from a Japanese one.
  auto arial = Make("Arial", 21);
  ASSERT_TRUE(arial);
  std::vector<GlyphQuad> quads;
  arial->Layout("あ", kScreen, &quads);
  ASSERT_EQ(1u, quads.size());
  EXPECT_GT(Coverage(*arial, quads[0]), 0);
}

TEST(Font, BadHeightIsAClearFailure) {
  std::string error;
  EXPECT_FALSE(Font::Create("Arial", 0, false, false, &error));
  EXPECT_FALSE(error.empty());
}

TEST(Font, MetricsFollowThePixelHeight) {
  auto f = Make("ＭＳ ゴシック", 21);
  ASSERT_TRUE(f);
  const auto& m = f->Metrics();
  EXPECT_EQ(21, m.charHeight);
  EXPECT_EQ(m.ascent + m.descent, m.height);
  EXPECT_GE(m.height, 21);
  EXPECT_LE(m.height, 27);
  EXPECT_GT(m.aveCharWidth, 0);
  EXPECT_EQ(400, m.weight);
  EXPECT_FALSE(m.italic);
}

// IPAGothic has no bold or italic face: both are synthesised. Liberation Sans has a real bold.
TEST(Font, BoldAndItalicRealOrSynthesised) {
  auto regular = Make("ＭＳ ゴシック", 21);
  auto bold = Make("ＭＳ ゴシック", 21, true);
  auto italic = Make("ＭＳ ゴシック", 21, false, true);
  ASSERT_TRUE(regular && bold && italic);
  EXPECT_EQ(700, bold->Metrics().weight);
  EXPECT_TRUE(italic->Metrics().italic);
  const std::string text = "ABCあいう";
  EXPECT_GT(TotalCoverage(*bold, text), TotalCoverage(*regular, text) * 11 / 10);

  // The oblique leans right: the top row of an "l" sits further right than in the upright.
  std::vector<GlyphQuad> up, lean;
  regular->Layout("l", kScreen, &up);
  italic->Layout("l", kScreen, &lean);
  ASSERT_EQ(1u, up.size());
  ASSERT_EQ(1u, lean.size());
  EXPECT_GT(lean[0].right - lean[0].left, up[0].right - up[0].left);

  auto arialBold = Make("Arial", 21, true);
  ASSERT_TRUE(arialBold);
  EXPECT_NE(std::string::npos, arialBold->FileUtf8().find("Bold")) << arialBold->FileUtf8();
}

TEST(Font, LinesTabsAndBlockHeight) {
  auto f = Make("ＭＳ ゴシック", 21);
  ASSERT_TRUE(f);
  const int line = f->Metrics().height;
  struct Case { std::string text; int lines; };
  const Case cases[] = {
      {"A", 1},
      {"A\nB", 2},
      {"A\r\nB", 2},
      {"A\rB", 2},
      {"A\n\nB", 3},
      {"A\n", 1},  // a break at the very end opens no line
      {"A\n\n", 2},
      {"\t", 1},
  };
  for (const auto& c : cases) {
    std::vector<GlyphQuad> quads;
    EXPECT_EQ(c.lines * line, f->Layout(c.text, kScreen, &quads)) << c.text;
  }
  EXPECT_EQ(0, f->Layout("", kScreen, nullptr));

  // B of the second line starts one line lower than the A above it.
  std::vector<GlyphQuad> one, two;
  f->Layout("B", Rect{10, 20, 800, 600}, &one);
  f->Layout("A\nB", Rect{10, 20, 800, 600}, &two);
  ASSERT_EQ(1u, one.size());
  ASSERT_EQ(2u, two.size());
  EXPECT_FLOAT_EQ(one[0].top + line, two[1].top);
  EXPECT_FLOAT_EQ(one[0].left, two[1].left);

  // A tab moves the pen to the next stop of eight average widths from the left edge.
  std::vector<GlyphQuad> tabbed, tabbed2;
  f->Layout("\tB", Rect{10, 20, 800, 600}, &tabbed);
  f->Layout("AB\tB", Rect{10, 20, 800, 600}, &tabbed2);
  ASSERT_EQ(1u, tabbed.size());
  ASSERT_EQ(3u, tabbed2.size());
  EXPECT_FLOAT_EQ(one[0].left + 8 * f->Metrics().aveCharWidth, tabbed[0].left);
  EXPECT_FLOAT_EQ(tabbed[0].left, tabbed2[2].left);
}

TEST(Font, GlyphsAreCutAtTheRectangle) {
  auto f = Make("ＭＳ ゴシック", 21);
  ASSERT_TRUE(f);
  const std::string text = "漢字かなカナABC\n漢字かなカナABC\n漢字かなカナABC";
  std::vector<GlyphQuad> full, cut;
  f->Layout(text, Rect{0, 0, 800, 600}, &full);
  const Rect r{30, 10, 95, 40};
  const int height = f->Layout(text, r, &cut);
  EXPECT_EQ(3 * f->Metrics().height, height);  // the whole block, drawn or not
  ASSERT_FALSE(cut.empty());
  EXPECT_LT(cut.size(), full.size());
  const float texelU = 1.0f / f->AtlasWidth(), texelV = 1.0f / f->AtlasHeight();
  bool touchesEdge = false;
  for (const auto& q : cut) {
    EXPECT_GE(q.left, r.left);
    EXPECT_GE(q.top, r.top);
    EXPECT_LE(q.right, r.right);
    EXPECT_LE(q.bottom, r.bottom);
    EXPECT_LT(q.left, q.right);
    EXPECT_LT(q.top, q.bottom);
    // One texel per pixel, also for cut glyphs.
    EXPECT_NEAR((q.right - q.left) * texelU, q.u1 - q.u0, 1e-6f);
    EXPECT_NEAR((q.bottom - q.top) * texelV, q.v1 - q.v0, 1e-6f);
    touchesEdge = touchesEdge || q.right == r.right || q.top == r.top || q.bottom == r.bottom;
  }
  EXPECT_TRUE(touchesEdge);
  std::vector<GlyphQuad> none;
  f->Layout(text, Rect{100, 100, 100, 200}, &none);
  EXPECT_TRUE(none.empty());
}

// A typewriter shows longer and longer prefixes: after the first full text, no glyph is
// rasterised again.
TEST(Font, GlyphsAreCachedAcrossChangingTexts) {
  auto f = Make("ＭＳ ゴシック", 21);
  ASSERT_TRUE(f);
  const std::string text = "トブリナクスシティへようこそ。";
  f->Layout(text, kScreen, nullptr);
  const size_t cached = f->CachedGlyphCount();
  for (size_t n = 2; n <= text.size(); n += 2) f->Layout(text.substr(0, n), kScreen, nullptr);
  EXPECT_EQ(cached, f->CachedGlyphCount());
}

// More distinct glyphs than the atlas holds: it starts afresh and the text drawn last is
// still right.
TEST(Font, AFullAtlasStartsAgain) {
  auto f = Make("ＭＳ ゴシック", 120);
  ASSERT_TRUE(f);
  std::string all;
  // Kanji rows of Shift-JIS level 1, two bytes each: lead 0x88-0x98, trail 0x9F-0xFC.
  for (int lead = 0x89; lead <= 0x8F; ++lead) {
    std::string chunk;
    for (int trail = 0xA0; trail < 0xA0 + 40; ++trail) {
      chunk += static_cast<char>(lead);
      chunk += static_cast<char>(trail);
    }
    f->Layout(chunk, Rect{0, 0, 100000, 600}, nullptr);
  }
  const std::string last = "漢字";
  std::vector<GlyphQuad> quads;
  f->Layout(last, kScreen, &quads);
  ASSERT_EQ(2u, quads.size());
  for (const auto& q : quads) {
    EXPECT_GT(Coverage(*f, q), 0);
    EXPECT_LE(q.v1, 1.0f);
  }
}

TEST(FontDraw, DrawsModulatedScreenQuadsAndRestoresTheDevice) {
  auto f = Make("ＭＳ ゴシック", 21);
  ASSERT_TRUE(f);
  testdev::RecordingDevice dev;
  CD3D8Application::SetDefaultStates(dev);  // as the game draws
  const testdev::RenderStates before = dev.render;
  const testdev::StageStates stageBefore = dev.stages[0];
  const std::unique_ptr<plat::Texture> other = dev.CreateTexture(4, 4, 1);
  dev.SetTexture(0, other.get());

  const int h = f->Draw(dev, "AB\nC", Rect{10, 10, 300, 300}, 0x80FF2040u);
  EXPECT_EQ(2 * f->Metrics().height, h);
  ASSERT_EQ(1u, dev.draws.size());
  const testdev::Draw& d = dev.draws[0];
  EXPECT_EQ(plat::kFvfScreenQuad, d.fvf);
  EXPECT_EQ(sizeof(plat::VertexScreenQuad), d.stride);
  EXPECT_EQ(0u, d.Render(plat::RenderState::ZEnable));
  EXPECT_EQ(1u, d.Render(plat::RenderState::AlphaBlendEnable));
  EXPECT_EQ(plat::kOpModulate, d.Stage(plat::StageState::ColorOp));
  EXPECT_EQ(plat::kOpModulate, d.Stage(plat::StageState::AlphaOp));
  ASSERT_EQ(18u, d.VertexCount());  // three glyphs, two triangles each
  for (const auto& v : d.Vertices<plat::VertexScreenQuad>()) {
    EXPECT_EQ(0x80FF2040u, v.diffuse);
    EXPECT_EQ(1.0f, v.rhw);
  }
  // The atlas: one level, white, coverage in alpha.
  ASSERT_NE(nullptr, d.texture);
  EXPECT_EQ("", d.textureName) << "no cached texture";
  EXPECT_EQ(1u, d.texture->Levels());
  const auto& texels = static_cast<const testdev::RecordedTexture*>(d.texture)->data[0];
  bool allWhite = true, someAlpha = false;
  for (size_t i = 0; i < texels.size(); i += 4) {
    allWhite = allWhite && texels[i] == 255 && texels[i + 1] == 255 && texels[i + 2] == 255;
    someAlpha = someAlpha || texels[i + 3] > 200;
  }
  EXPECT_TRUE(allWhite);
  EXPECT_TRUE(someAlpha);

  // Everything as it was.
  EXPECT_EQ(before, dev.render);
  EXPECT_EQ(stageBefore, dev.stages[0]);
  EXPECT_EQ(other.get(), dev.GetTexture(0));

  // The same text again: no new texture, no upload.
  const int uploads = dev.uploads, created = dev.texturesCreated;
  dev.keepAllFrames = true;
  f->Draw(dev, "AB\nC", Rect{10, 10, 300, 300}, 0xFFFFFFFFu);
  f->Draw(dev, "CBA", Rect{10, 10, 300, 300}, 0xFFFFFFFFu);
  EXPECT_EQ(created, dev.texturesCreated);
  EXPECT_EQ(uploads, dev.uploads);
  EXPECT_EQ(3u, dev.draws.size());
}

TEST(FontDraw, NothingVisibleDrawsNothing) {
  auto f = Make("ＭＳ ゴシック", 21);
  ASSERT_TRUE(f);
  testdev::RecordingDevice dev;
  EXPECT_EQ(f->Metrics().height, f->Draw(dev, "   ", kScreen, 0xFFFFFFFFu));
  EXPECT_TRUE(dev.draws.empty());
  EXPECT_EQ(f->Metrics().height, f->Draw(dev, "ABC", Rect{200, 0, 200, 600}, 0xFFFFFFFFu));
  EXPECT_TRUE(dev.draws.empty());
}
