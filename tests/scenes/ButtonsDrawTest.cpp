// Buttons drawn through the one shared sprite, on the recording device.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/TextureCache.h"
#include "engine/TexturedObject.h"
#include "scenes/ButtonRecord.h"
#include "tests/support/RecordingDevice.h"
#include "tests/support/ImageFiles.h"

namespace {

// Shop buttons are drawn through a single sprite onto a device that records its draws, and the
// recorded vertices and texture names are compared with the button records. Textures are real
// files in a scratch folder, so they must be written before the first draw that names them. The
// texture cache is global and is given the address of the fixture's device, so it is released and
// made to forget that device before the fixture goes away.
class ButtonsDrawTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = "scratch/buttons" + std::to_string(::getpid());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ + "/Button");
    InitTextureCache("scratch\\buttons" + std::to_string(::getpid()) + "\\");
    CreateTextureCacheBuffers(&device_);
  }
  void TearDown() override {
    ReleaseTextureCache();
    ForgetTextureDevice();
    std::filesystem::remove_all(folder_);
  }
  // A one-texel 32-bit DDS under the texture folder.
  void WriteTexture(const std::string& name) {
    testimg::Bytes file = testimg::DdsHeader(1, 1, 0, testimg::kDdpfRgb | testimg::kDdpfAlpha, nullptr, 32,
                                             0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    // Under these masks the little-endian bytes read as blue 1, green 2, red 3 and alpha 255.
    file.insert(file.end(), {1, 2, 3, 255});
    ASSERT_TRUE(testimg::WriteFile(folder_ + "/" + name, file));
  }
  testdev::RecordingDevice device_;
  std::string folder_;
};

TEST_F(ButtonsDrawTest, EachButtonInNumberOrderAtItsPlaceWithItsTextureAndTheSpritesAlpha) {
  WriteTexture("Button/ArmsButton.dds");
  WriteTexture("Button/BodyButton.dds");
  WriteTexture("Button/CaterpillarButton.dds");
  WriteTexture("Button/ComeOutButton.dds");
  ButtonMap left, right;
  AddShopButtons(left, right);
  PressButton(left.at(2));

  CScreenQuad sprite;
  // The alpha of 128 is set once on the sprite, and each draw must keep it while position, size
  // and texture change from button to button.
  sprite.Place(0, 0, 1.0f, 0, 0, 0, 128, 0);
  DrawButtons(sprite, left);

  ASSERT_EQ(device_.draws.size(), 4u);
  const struct { float x, y; const char* texture; } want[] = {
      {50, 50, "Button\\ArmsButton.dds"},
      {52, 132, "Button\\BodyButton.dds"},  // pressed
      {50, 210, "Button\\CaterpillarButton.dds"},
      {50, 290, "Button\\ComeOutButton.dds"},
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(want[i].texture);
    const testdev::Draw& d = device_.draws[i];
    EXPECT_EQ(d.textureName, want[i].texture);
    const ScreenVertex topLeft = d.Vertex<ScreenVertex>(0);
    const ScreenVertex bottomRight = d.Vertex<ScreenVertex>(2);
    EXPECT_EQ(topLeft.x, want[i].x);
    EXPECT_EQ(topLeft.y, want[i].y);
    EXPECT_EQ(topLeft.z, 1.0f);
    // The drawn size comes from the button, 160 by 64, and not from the texture, which is a single
    // texel.
    EXPECT_EQ(bottomRight.x, want[i].x + 160);
    EXPECT_EQ(bottomRight.y, want[i].y + 64);
    EXPECT_EQ(topLeft.diffuse >> 24, 128u);
  }
  EXPECT_EQ(g_textureCache.textures.size(), 4u);

  // The selected button alone; nothing for none or the end.
  device_.draws.clear();
  DrawButton(sprite, left, ButtonSelection{});
  DrawButton(sprite, left, ButtonSelection{left.end()});
  EXPECT_TRUE(device_.draws.empty());
  DrawButton(sprite, left, ButtonSelection{left.find(3)});
  ASSERT_EQ(device_.draws.size(), 1u);
  EXPECT_EQ(device_.draws[0].textureName, "Button\\CaterpillarButton.dds");
}

}  // namespace
