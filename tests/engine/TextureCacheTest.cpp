/*
 * Drives the texture cache through quad drawables and its free functions on a recording device, so
 * that created textures, texel data and the bound texture can be checked without drawing. The
 * cache is one global shared by the drawables: a load files a texture under its bare name, and a
 * release also clears the pointer in the drawables that hold it. The fixture points the cache at
 * its own folder and device before a test writes its picture files. Teardown must make the cache
 * forget the device, which is a member of the fixture and dies with it.
 */
#include "engine/TextureCache.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "engine/TexturedObject.h"
#include "platform/Result.h"
#include "tests/support/RecordingDevice.h"
#include "tests/support/ImageFiles.h"

namespace {

class TextureCacheTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::string(TP_BINARY_DIR) + "/texture_cache_test/";
    std::string command = "mkdir -p '" + folder_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    InitTextureCache(folder_);
    CreateTextureCacheBuffers(&device_);
  }
  void TearDown() override {
    ReleaseTextureCache();
    ForgetTextureDevice();
  }
  void Write(const std::string& name, const testimg::Bytes& bytes) {
    ASSERT_TRUE(testimg::WriteFile(folder_ + name, bytes));
  }
  void Remove(const std::string& name) { std::remove((folder_ + name).c_str()); }

  std::string folder_;
  testdev::RecordingDevice device_;
};

TEST_F(TextureCacheTest, SharedBuffersExistFromCreateToRelease) {
  TextureCache& cache = g_textureCache;
  ASSERT_TRUE(cache.screenQuadBuffer && cache.worldQuadBuffer && cache.normalQuadBuffer && cache.quadIndexBuffer);
  // Each vertex buffer holds the four corners of one quad: 112 / 4 = 28 bytes a vertex here, then
  // 96 / 4 = 24 and 128 / 4 = 32. A change to a vertex layout has to change size and format
  // together.
  EXPECT_EQ(cache.screenQuadBuffer->Size(), 112u);
  EXPECT_EQ(cache.screenQuadBuffer->Format(), 0x144u);
  EXPECT_EQ(cache.worldQuadBuffer->Size(), 96u);
  EXPECT_EQ(cache.worldQuadBuffer->Format(), 0x142u);
  EXPECT_EQ(cache.normalQuadBuffer->Size(), 128u);
  EXPECT_EQ(cache.normalQuadBuffer->Format(), 0x112u);
  // Two triangles share the diagonal from corner 0 to corner 2, so the four corners of a quad have
  // to be stored in order around its edge.
  EXPECT_EQ(static_cast<testdev::RecordedIndexBuffer*>(cache.quadIndexBuffer.get())->data,
            (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
  EXPECT_EQ(cache.device, &device_);

  ReleaseTextureCache();
  EXPECT_FALSE(cache.screenQuadBuffer || cache.worldQuadBuffer || cache.normalQuadBuffer || cache.quadIndexBuffer);
  EXPECT_EQ(cache.device, &device_);  // the device stays until ForgetTextureDevice
  ForgetTextureDevice();
  EXPECT_EQ(cache.device, nullptr);
}

TEST_F(TextureCacheTest, NothingMeansNoTextureAndLeavesTheCacheAlone) {
  CScreenQuad quad;
  quad.SetTexture("Nothing");
  EXPECT_EQ(quad.texture, nullptr);
  EXPECT_EQ(quad.IsEmpty(), 1);
  EXPECT_EQ(quad.textureName, "Nothing");
  // The reserved name is kept in the drawable but makes no entry in the map, not even an empty
  // one.
  EXPECT_TRUE(g_textureCache.textures.empty());
}

TEST_F(TextureCacheTest, DrawablesOfOneNameShareOneTextureWithItsMipChain) {
  const testimg::Rgba img = testimg::Pattern(4, 2);
  Write("Shared.tga", testimg::Tga(img, 32, false, false));
  CScreenQuad a, b;
  a.LoadTexture("Shared.tga");
  b.SetTexture("Shared.tga");
  ASSERT_NE(a.texture, nullptr);
  EXPECT_EQ(a.texture, b.texture);
  EXPECT_EQ(a.IsEmpty(), 0);
  // LoadTexture and SetTexture lead to the same entry, so the second drawable takes the texture
  // the first one created.
  EXPECT_EQ(device_.texturesCreated, 1);
  ASSERT_EQ(g_textureCache.textures.count("Shared.tga"), 1u);  // under the bare name

  auto* texture = static_cast<testdev::RecordedTexture*>(a.texture);
  // Each level halves both sides, down to 1: 4 x 2, 2 x 1, 1 x 1. At 4 bytes a texel the last two
  // hold 8 and 4 bytes.
  ASSERT_EQ(texture->Levels(), 3u);
  EXPECT_EQ(texture->data[0], img.px);
  EXPECT_EQ(texture->data[1].size(), 2u * 1 * 4);
  EXPECT_EQ(texture->data[2].size(), 4u);

  // Cached: the file is not read again within the scene.
  Remove("Shared.tga");
  CScreenQuad c;
  c.SetTexture("Shared.tga");
  EXPECT_EQ(c.texture, a.texture);
}

TEST_F(TextureCacheTest, UnloadableFileGivesNoTextureAndIsTriedAgain) {
  const testimg::Bytes good = testimg::Tga(testimg::Pattern(2, 2), 24, false, false);
  for (const char* name : {"Missing.tga", "Corrupt.tga"}) {
    SCOPED_TRACE(name);
    // The loop ends by writing a good file under this name, which would still be there on the next
    // run.
    Remove(name);
    // 20 bytes reach just past the 18-byte TGA header, so the size can be read but most of the 2 x
    // 2 x 3 = 12 pixel bytes are absent.
    if (std::string(name) == "Corrupt.tga") Write(name, testimg::Bytes(good.begin(), good.begin() + 20));
    CScreenQuad quad;
    quad.SetTexture(name);
    EXPECT_EQ(quad.texture, nullptr);
    EXPECT_EQ(quad.IsEmpty(), 1);
    EXPECT_EQ(quad.textureName, name);
    EXPECT_EQ(g_textureCache.textures.count(name), 0u);
    // Starts as a non-null pointer that is never followed, so the null check below proves that
    // GetTexture wrote to it. For a file that fails to load, GetTexture still returns S_OK with a
    // null texture, while LoadTexture returns E_FAIL.
    plat::Texture* out = reinterpret_cast<plat::Texture*>(&quad);
    EXPECT_EQ(GetTexture(&out, name), S_OK);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(LoadTexture(name), E_FAIL);

    Write(name, good);
    // The failure left no entry behind, so the same name loads as soon as the file is good, with
    // no release in between.
    quad.SetTexture(name);
    EXPECT_NE(quad.texture, nullptr);
  }
}

TEST_F(TextureCacheTest, ReleasingTakesTheTextureFromItsDrawables) {
  Write("One.tga", testimg::Tga(testimg::Pattern(2, 2), 24, false, false));
  Write("Two.tga", testimg::Tga(testimg::Pattern(2, 2), 32, false, true));
  CScreenQuad one, two;
  one.SetTexture("One.tga");
  two.SetTexture("Two.tga");
  // Binds the texture to the device, so that the release below has to unbind it as well as clear
  // the drawable.
  device_.SetTexture(0, one.texture);

  EXPECT_EQ(ReleaseTexture("Three.tga"), E_FAIL);
  EXPECT_EQ(g_textureCache.textures.size(), 2u);

  EXPECT_EQ(ReleaseTexture("One.tga"), S_OK);
  EXPECT_EQ(one.texture, nullptr);
  EXPECT_NE(two.texture, nullptr);
  EXPECT_EQ(device_.GetTexture(0), nullptr);
  EXPECT_EQ(ReleaseTexture("One.tga"), E_FAIL);
  EXPECT_EQ(LoadTexture("One.tga"), S_OK);  // the script's reload of a picture
  // The release left this drawable's pointer null, so the name is set again after the reload.
  one.SetTexture("One.tga");
  EXPECT_NE(one.texture, nullptr);

  // The scene change empties everything; kept drawables show nothing until set again.
  ReleaseTextureCache();
  EXPECT_TRUE(g_textureCache.textures.empty());
  EXPECT_EQ(one.texture, nullptr);
  EXPECT_EQ(two.texture, nullptr);
  // Only the pointer is cleared: the name stays, so the drawable still knows what it showed.
  EXPECT_EQ(two.textureName, "Two.tga");
}

}  // namespace
