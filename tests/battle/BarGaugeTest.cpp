#include <gtest/gtest.h>

#include "battle/BarGauge.h"

namespace {

// The bar is 2 pixels wide per point of the value, whatever the maximum, and is resized only
// by Place and SetValues.
TEST(BarGauge, WidthFollowsTheValueAtPlaceAndSetValues) {
  CBarGauge gauge;
  EXPECT_EQ(gauge.value, 10);
  EXPECT_EQ(gauge.max, 10);
  gauge.SetMax(25);
  gauge.SetValue(0);
  gauge.Place(20, 500, 0.9f, 0, 30, 0, 255, 0);
  EXPECT_EQ(gauge.quad->size, plat::Vec3(0, 30, 0)) << "CP 0: nothing visible";
  EXPECT_EQ(gauge.quad->position, plat::Vec3(20, 500, 0.9f));
  EXPECT_EQ(gauge.quad->depthTest, 0);

  const struct { const char* op; int max, value; int maxAfter; float width; } steps[] = {
      {"SetValue", 0, 10, 25, 0},     // not resized yet
      {"SetValues", 25, 10, 25, 20},  // CP 10: 20 pixels
      {"SetValues", 0, 7, 25, 14},    // a maximum of 0 keeps the old one
      {"SetMax", 0, 7, 25, 14},
      {"SetMax", 5, 7, 5, 14},        // the maximum never changes the width
      {"SetValues", 5, 40, 5, 80},    // above the maximum: wider
      {"SetValue", 0, 3, 5, 80},
      {"Place", 0, 3, 5, 6},
  };
  for (const auto& s : steps) {
    const std::string op = s.op;
    if (op == "SetValue") gauge.SetValue(s.value);
    else if (op == "SetValues") gauge.SetValues(s.max, s.value);
    else if (op == "SetMax") gauge.SetMax(s.max);
    else gauge.Place(20, 500, 0.9f, 0, 30, 0, 255, 0);
    EXPECT_EQ(gauge.max, s.maxAfter) << op;
    EXPECT_EQ(gauge.quad->size.x, s.width) << op << " " << s.value;
    EXPECT_EQ(gauge.quad->size.y, 30) << op;
  }
}

TEST(BarGauge, ForwardsItsTextureAndColours) {
  CBarGauge gauge;
  EXPECT_EQ(gauge.Init(), 0);
  EXPECT_EQ(gauge.LoadTexture(), 0);
  EXPECT_EQ(gauge.quad->textureName, "TobrinaxGauge\\Contents2.bmp");
  gauge.SetColor(200, 10, 20, 30);
  EXPECT_EQ(gauge.quad->argb, 0xC80A141Eu);
  gauge.AddAlpha(100);
  EXPECT_EQ(gauge.quad->GetAlpha(), 255);
  gauge.SetAlpha(-4);
  EXPECT_EQ(gauge.quad->GetAlpha(), 0);
  EXPECT_EQ(gauge.Invalidate(), 0);
}

}  // namespace
