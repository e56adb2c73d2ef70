/*
 * Checks the text object's colour arithmetic, point sizes, font lifetime, clipping and face name
 * limit against a recording device, so no window is needed. Colour and face name can be tested on
 * a bare object, but a font exists only between InitDeviceObjects and InvalidateDeviceObjects.
 * Drawing tests therefore initialise first, set text and colour, then read the recorded vertices.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/TextFont.h"
#include "platform/Result.h"
#include "tests/support/RecordingDevice.h"

TEST(TextFont, ColourIsClampedAndPacked) {
  CTextFont t("ＭＳ ゴシック", 16, TextStyle::Bold);
  // Never coloured: opaque white.
  EXPECT_EQ(0xFFFFFFFFu, t.argb);
  EXPECT_EQ(255, t.GetAlpha());
  t.SubAlpha(55);
  EXPECT_EQ(200, t.GetAlpha());
  // Alpha sits in the top byte: 255 - 55 = 200, which is 0xC8.
  EXPECT_EQ(0xC8FFFFFFu, t.argb);

  // Each channel is clamped before packing: 300 becomes 0xFF, -5 becomes 0x00 and 128 is 0x80.
  EXPECT_EQ(0xFFFF0080u, t.SetColor(300, -5, 128, 255));
  EXPECT_EQ(255, t.red);
  EXPECT_EQ(0, t.green);
  EXPECT_EQ(128, t.blue);
  EXPECT_EQ(255, t.alpha);
  EXPECT_EQ(0xFFFF0080u, t.argb);

  struct Case { int set; int expected; };
  const Case alphas[] = {{999, 255}, {-3, 0}, {128, 128}, {0, 0}, {255, 255}};
  for (const auto& c : alphas) {
    t.SetAlpha(c.set);
    EXPECT_EQ(c.expected, t.GetAlpha()) << c.set;
    // Only the top byte may change; alpha 128 gives 0x80FF0080 with the earlier colour intact.
    EXPECT_EQ(static_cast<uint32_t>(c.expected) << 24 | 0xFF0080u, t.argb) << c.set;
  }
  t.SetAlpha(250);
  t.AddAlpha(10);
  EXPECT_EQ(255, t.GetAlpha());
  t.SubAlpha(300);
  EXPECT_EQ(0, t.GetAlpha());
}

TEST(TextFont, PointsToPixelsAt96Dpi) {
  struct Case { int points; int pixels; };
  // Pixels are points * 96 / 72, rounded to nearest: 16 gives 21.33 and so 21, while 14 gives
  // 18.67 and so 19, which truncation would miss.
  const Case cases[] = {{16, 21}, {14, 19}, {12, 16}, {9, 12}, {3, 4}};
  for (const auto& c : cases) EXPECT_EQ(c.pixels, CTextFont::PixelHeight(c.points, 1.0f)) << c.points;
}

TEST(TextFont, BoldItalicFontAtTheRightSize) {
  CTextFont t("ＭＳ ゴシック", 16, TextStyle::Bold | TextStyle::Italic);
  testdev::RecordingDevice dev;
  EXPECT_EQ(0, t.OneTimeInit());
  ASSERT_EQ(S_OK, t.InitDeviceObjects(&dev));
  EXPECT_EQ(1.0f, t.scale);
  EXPECT_EQ(700, t.metrics.weight);
  EXPECT_TRUE(t.metrics.italic);
  EXPECT_EQ(21, t.metrics.charHeight);
  EXPECT_EQ(21, t.metrics.height - t.metrics.internalLeading);
  EXPECT_EQ(S_OK, t.InvalidateDeviceObjects());
  EXPECT_EQ(nullptr, t.font);
  // A device again after the invalidation.
  EXPECT_EQ(S_OK, t.InitDeviceObjects(&dev));
  EXPECT_NE(nullptr, t.font);
  t.InvalidateDeviceObjects();
}

TEST(TextFont, NoFontIsAFailureNotACrash) {
  // A size of 0 points gives no usable pixel height, so font creation fails.
  CTextFont t("ＭＳ ゴシック", 0, 0);
  testdev::RecordingDevice dev;
  EXPECT_EQ(E_FAIL, t.InitDeviceObjects(&dev));
  EXPECT_EQ(nullptr, t.font);
  t.SetText("文字");
  EXPECT_EQ(0, t.Draw(nullptr));
  EXPECT_TRUE(dev.draws.empty());
}

TEST(TextFont, EmptyTextDrawsNothingEvenWithoutAFont) {
  CTextFont t("ＭＳ ゴシック", 16, 1);
  // Draws once with no font and, further down, once with a font, so that both cases return 0 for
  // empty text.
  EXPECT_EQ(0, t.Draw(nullptr));
  testdev::RecordingDevice dev;
  ASSERT_EQ(S_OK, t.InitDeviceObjects(&dev));
  EXPECT_EQ(0, t.Draw(nullptr));
  EXPECT_TRUE(dev.draws.empty());
  t.InvalidateDeviceObjects();
}

// Without a rectangle the text is drawn from its position over 800x600 pixels: a long text
// many lines high is cut at left + 800 and top + 600 of the truncated position.
TEST(TextFont, DrawWithoutRectangleUsesThePosition) {
  CTextFont t("ＭＳ ゴシック", 16, TextStyle::Bold);
  testdev::RecordingDevice dev;
  ASSERT_EQ(S_OK, t.InitDeviceObjects(&dev));
  std::string line(120, 'W');
  std::string text;
  for (int i = 0; i < 40; ++i) text += line + "\n";
  text += line;
  t.SetText(text);
  t.SetPosition(100.7f, 20.2f);
  t.SetColor(10, 20, 30, 40);
  const int h = t.Draw(nullptr);
  // Forty lines ending in a break plus one without make 41, and the height counts those below the
  // cut too.
  EXPECT_EQ(41 * t.metrics.height, h);
  ASSERT_EQ(dev.draws.size(), 1u);
  // 40, 10, 20, 30 in hexadecimal are 28, 0A, 14, 1E, in the order alpha, red, green, blue.
  for (const auto& v : dev.ScreenVertices()) EXPECT_EQ(0x280A141Eu, v.diffuse);
  const testdev::ScreenBox box = dev.draws[0].ScreenRect();
  EXPECT_GE(box.left, 100.0f);
  EXPECT_LT(box.left, 104.0f);
  // 100.7 is truncated to 100 and 20.2 to 20, which puts the cuts at 900 and 620.
  EXPECT_EQ(900.0f, box.right);
  EXPECT_GE(box.top, 20.0f);
  EXPECT_EQ(620.0f, box.bottom);

  // A rectangle given by the caller wins over the position.
  dev.draws.clear();
  const plat::Rect r{300, 300, 350, 330};
  EXPECT_EQ(h, t.Draw(&r));
  for (const auto& v : dev.ScreenVertices()) {
    EXPECT_GE(v.x, 300.0f);
    EXPECT_LE(v.x, 350.0f);
    EXPECT_GE(v.y, 300.0f);
    EXPECT_LE(v.y, 330.0f);
  }
  t.InvalidateDeviceObjects();
}

TEST(TextFont, LongFaceNamesAreCutToTheField) {
  std::string longName(100, 'A');
  CTextFont t(longName.c_str(), 16, 0);
  EXPECT_EQ(std::string(79, 'A'), t.faceName);
  // A two-byte character is not split at the cut.
  std::string sjis(78, 'A');
  sjis += "漢";
  CTextFont u(sjis.c_str(), 16, 0);
  // The 78 letters plus two bytes make 80, one more than the 79 that fit, so the whole character
  // is dropped.
  EXPECT_EQ(std::string(78, 'A'), u.faceName);
}
