#include "platform/ImageDecoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "tests/support/ImageFiles.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

using testimg::Bytes;
using testimg::Rgba;

namespace {

bool Decode(const Bytes& file, plat::Image* image, std::string* error = nullptr) {
  return plat::DecodeImage(file.data(), file.size(), image, error);
}

// Compares level 0 with the expected texels; `opaque` expects alpha 255 everywhere.
void ExpectTexels(const plat::Image& image, const Rgba& want, bool opaque) {
  ASSERT_EQ(image.Width(), want.w);
  ASSERT_EQ(image.Height(), want.h);
  for (uint32_t y = 0; y < want.h; ++y)
    for (uint32_t x = 0; x < want.w; ++x) {
      const uint8_t* got = &image.levels[0].rgba[(y * want.w + x) * 4];
      const uint8_t* exp = want.At(x, y);
      for (int c = 0; c < 4; ++c) {
        const int e = (c == 3 && opaque) ? 255 : exp[c];
        ASSERT_EQ(got[c], e) << "texel (" << x << ", " << y << ") channel " << c;
      }
    }
}

void AppendWriter(void* context, void* data, int size) {
  auto* out = static_cast<Bytes*>(context);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

}  // namespace

TEST(ImageDecoder, TgaVariantsDecodeTopRowFirst) {
  // A 5 x 3 pattern plus a row of equal texels, so the run-length files hold both packet kinds.
  Rgba img = testimg::Pattern(5, 4);
  for (uint32_t x = 0; x < 5; ++x) std::memcpy(&img.px[(3 * 5 + x) * 4], img.At(0, 0), 4);
  struct Case { int bits; bool rle; bool top; };
  const Case cases[] = {{24, false, false}, {24, false, true}, {32, false, false}, {32, false, true},
                        {24, true, false},  {24, true, true},  {32, true, false},  {32, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, rle " << c.rle << ", top origin " << c.top);
    const Bytes file = testimg::Tga(img, c.bits, c.rle, c.top);
    EXPECT_EQ(plat::DetectImageKind(file.data(), file.size()), plat::ImageKind::Tga);
    plat::Image image;
    std::string error;
    ASSERT_TRUE(Decode(file, &image, &error)) << error;
    ExpectTexels(image, img, c.bits == 24);
  }
}

TEST(ImageDecoder, TgaGreyAndSixteenBit) {
  // 2 x 1 grey, top origin: 0x10, 0xF0.
  Bytes grey = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 8, 0x20, 0x10, 0xF0};
  plat::Image image;
  ASSERT_TRUE(Decode(grey, &image));
  EXPECT_EQ(image.levels[0].rgba, (Bytes{0x10, 0x10, 0x10, 255, 0xF0, 0xF0, 0xF0, 255}));
  // 1 x 1 of 16 bits with one alpha bit: pure red, then the same with the alpha bit clear.
  Bytes red16 = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 16, 0x21, 0x00, 0xFC};
  ASSERT_TRUE(Decode(red16, &image));
  EXPECT_EQ(image.levels[0].rgba, (Bytes{255, 0, 0, 255}));
  red16[19] = 0x7C;
  ASSERT_TRUE(Decode(red16, &image));
  EXPECT_EQ(image.levels[0].rgba, (Bytes{255, 0, 0, 0}));
}

TEST(ImageDecoder, BmpVariants) {
  const Rgba img = testimg::Pattern(3, 3);  // 3 texels a row: 24-bit rows need padding
  struct Case { int bits; bool topDown; };
  for (const Case& c : {Case{24, false}, Case{24, true}, Case{32, false}, Case{32, true}}) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, top-down " << c.topDown);
    const Bytes file = testimg::Bmp(img, c.bits, c.topDown);
    EXPECT_EQ(plat::DetectImageKind(file.data(), file.size()), plat::ImageKind::Bmp);
    plat::Image image;
    std::string error;
    ASSERT_TRUE(Decode(file, &image, &error)) << error;
    ExpectTexels(image, img, true);  // 32-bit BI_RGB has no alpha
  }
}

TEST(ImageDecoder, BmpPalettised) {
  const std::vector<Bytes> palette = {{0, 0, 0}, {255, 0, 0}, {0, 128, 255}};
  const Bytes indices = {1, 2, 0, 2, 1, 1};  // 3 x 2, top row first
  plat::Image image;
  std::string error;
  ASSERT_TRUE(Decode(testimg::Bmp8(3, 2, indices, palette), &image, &error)) << error;
  ASSERT_EQ(image.Width(), 3u);
  ASSERT_EQ(image.Height(), 2u);
  for (size_t i = 0; i < indices.size(); ++i) {
    const Bytes& c = palette[indices[i]];
    EXPECT_EQ(Bytes(image.levels[0].rgba.begin() + i * 4, image.levels[0].rgba.begin() + i * 4 + 4),
              (Bytes{c[0], c[1], c[2], 255}))
        << "texel " << i;
  }
}

TEST(ImageDecoder, BmpBadPalettesFail) {
  const std::vector<Bytes> palette = {{0, 0, 0}, {255, 0, 0}};
  plat::Image image;
  // An index beyond the two colours of the palette.
  EXPECT_FALSE(Decode(testimg::Bmp8(2, 1, {1, 5}, palette), &image));
  // A palette of more colours than eight bits can index.
  Bytes big = testimg::Bmp8(2, 1, {0, 1}, palette);
  big[46] = 0x01;
  big[47] = 0x01;  // 257 colours
  EXPECT_FALSE(Decode(big, &image));
  // A palette that runs past the end of the file.
  Bytes huge = testimg::Bmp8(2, 1, {0, 1}, palette);
  huge[46] = 0;
  huge[47] = 0;
  huge[48] = 0;
  huge[49] = 0;  // 0 means 256 colours, far more than the file holds
  huge.resize(14 + 40 + 8);
  EXPECT_FALSE(Decode(huge, &image));
}

TEST(ImageDecoder, DdsUncompressed) {
  const Rgba img = testimg::Pattern(3, 2);
  struct Case { uint32_t bits; bool alpha; };
  for (const Case& c : {Case{32, true}, Case{32, false}, Case{24, false}}) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, alpha " << c.alpha);
    Bytes file = testimg::DdsHeader(3, 2, 0, testimg::kDdpfRgb | (c.alpha ? testimg::kDdpfAlpha : 0), nullptr,
                                    c.bits, 0xFF0000, 0xFF00, 0xFF, c.alpha ? 0xFF000000 : 0);
    for (size_t i = 0; i < 6; ++i) {
      const uint8_t* p = &img.px[i * 4];
      file.insert(file.end(), {p[2], p[1], p[0]});
      if (c.bits == 32) file.push_back(p[3]);
    }
    EXPECT_EQ(plat::DetectImageKind(file.data(), file.size()), plat::ImageKind::Dds);
    plat::Image image;
    std::string error;
    ASSERT_TRUE(Decode(file, &image, &error)) << error;
    EXPECT_EQ(image.levels.size(), 1u);
    ExpectTexels(image, img, !c.alpha);
  }
}

TEST(ImageDecoder, DdsOwnMipLevels) {
  // 4 x 2 with three levels of its own, each level one flat colour.
  Bytes file = testimg::DdsHeader(4, 2, 3, testimg::kDdpfRgb | testimg::kDdpfAlpha, nullptr, 32, 0xFF0000, 0xFF00,
                                  0xFF, 0xFF000000);
  const uint32_t colours[3] = {0x80112233, 0xFF445566, 0x10778899};  // ARGB
  const uint32_t texels[3] = {8, 2, 1};
  for (int level = 0; level < 3; ++level)
    for (uint32_t t = 0; t < texels[level]; ++t) testimg::Put32(file, colours[level]);
  plat::Image image;
  std::string error;
  ASSERT_TRUE(Decode(file, &image, &error)) << error;
  ASSERT_EQ(image.levels.size(), 3u);
  const uint32_t sizes[3][2] = {{4, 2}, {2, 1}, {1, 1}};
  for (int level = 0; level < 3; ++level) {
    EXPECT_EQ(image.levels[level].width, sizes[level][0]);
    EXPECT_EQ(image.levels[level].height, sizes[level][1]);
    const uint32_t c = colours[level];
    EXPECT_EQ(Bytes(image.levels[level].rgba.begin(), image.levels[level].rgba.begin() + 4),
              (Bytes{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 24)}));
  }
  // Cut inside the last level: the file fails as a whole.
  file.pop_back();
  EXPECT_FALSE(Decode(file, &image));
}

TEST(ImageDecoder, DdsCompressedBlocks) {
  // Colour endpoints: red 0xF800 and blue 0x001F; index bits per texel, texel 0 in the low bits.
  // Texels 0..3 take indices 0, 1, 2, 3; the other texels index 0.
  const Bytes colorBlock4 = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x00, 0x00, 0x00};  // c0 > c1: four colours
  const Bytes colorBlock3 = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0x00, 0x00, 0x00};  // c0 <= c1: three + clear
  struct Case {
    const char* fourCc;
    Bytes block;
    Bytes texels0to3;  // RGBA of the first four texels
  };
  Bytes dxt3 = {0x10, 0xF2, 0, 0, 0, 0, 0, 0};  // alpha nibbles 0, 1, 2, 15 for texels 0..3
  dxt3.insert(dxt3.end(), colorBlock4.begin(), colorBlock4.end());
  // DXT5: a0 = 200, a1 = 100 (eight-step mode); texels 0..3 use alpha indices 0, 1, 2, 7.
  Bytes dxt5 = {200, 100, 0x88, 0x0E, 0, 0, 0, 0};
  dxt5.insert(dxt5.end(), colorBlock4.begin(), colorBlock4.end());
  const Case cases[] = {
      {"DXT1", colorBlock4, {255, 0, 0, 255, 0, 0, 255, 255, 170, 0, 85, 255, 85, 0, 170, 255}},
      {"DXT1", colorBlock3, {0, 0, 255, 255, 255, 0, 0, 255, 127, 0, 127, 255, 0, 0, 0, 0}},
      {"DXT3", dxt3, {255, 0, 0, 0, 0, 0, 255, 17, 170, 0, 85, 34, 85, 0, 170, 255}},
      {"DXT5", dxt5, {255, 0, 0, 200, 0, 0, 255, 100, 170, 0, 85, 185, 85, 0, 170, 114}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fourCc);
    Bytes file = testimg::DdsHeader(4, 4, 0, testimg::kDdpfFourCc, c.fourCc, 0, 0, 0, 0, 0);
    file.insert(file.end(), c.block.begin(), c.block.end());
    plat::Image image;
    std::string error;
    ASSERT_TRUE(Decode(file, &image, &error)) << error;
    ASSERT_EQ(image.Width(), 4u);
    EXPECT_EQ(Bytes(image.levels[0].rgba.begin(), image.levels[0].rgba.begin() + 16), c.texels0to3);
    // Texel 15 takes index 0 of both colour and alpha.
    EXPECT_EQ(Bytes(image.levels[0].rgba.begin() + 60, image.levels[0].rgba.end()),
              (Bytes{c.texels0to3[0], c.texels0to3[1], c.texels0to3[2], c.texels0to3[3]}));
  }
}

TEST(ImageDecoder, DdsCompressedOddSizeWithMips) {
  // 6 x 5 DXT1 with its three levels: 2 x 2 blocks, then 1 block (3 x 2), then 1 block (1 x 1).
  Bytes file = testimg::DdsHeader(6, 5, 3, testimg::kDdpfFourCc, "DXT1", 0, 0, 0, 0, 0);
  const Bytes green = {0xE0, 0x07, 0x00, 0x00, 0, 0, 0, 0};  // c0 = green, every index 0
  for (int block = 0; block < 6; ++block) file.insert(file.end(), green.begin(), green.end());
  plat::Image image;
  std::string error;
  ASSERT_TRUE(Decode(file, &image, &error)) << error;
  ASSERT_EQ(image.levels.size(), 3u);
  EXPECT_EQ(image.levels[1].width, 3u);
  EXPECT_EQ(image.levels[1].height, 2u);
  for (const plat::ImageLevel& level : image.levels)
    for (size_t i = 0; i < level.rgba.size(); i += 4)
      ASSERT_EQ(Bytes(level.rgba.begin() + i, level.rgba.begin() + i + 4), (Bytes{0, 255, 0, 255}));
}

TEST(ImageDecoder, PngAndJpegThroughStb) {
  const Rgba img = testimg::Pattern(4, 3);
  Bytes png;
  ASSERT_NE(stbi_write_png_to_func(AppendWriter, &png, 4, 3, 4, img.px.data(), 16), 0);
  EXPECT_EQ(plat::DetectImageKind(png.data(), png.size()), plat::ImageKind::Png);
  plat::Image image;
  std::string error;
  ASSERT_TRUE(Decode(png, &image, &error)) << error;
  ExpectTexels(image, img, false);

  // JPEG is lossy: a flat colour comes back close to itself and opaque.
  Bytes flat;
  for (int i = 0; i < 16 * 16; ++i) flat.insert(flat.end(), {200, 100, 50});
  Bytes jpeg;
  ASSERT_NE(stbi_write_jpg_to_func(AppendWriter, &jpeg, 16, 16, 3, flat.data(), 95), 0);
  EXPECT_EQ(plat::DetectImageKind(jpeg.data(), jpeg.size()), plat::ImageKind::Jpeg);
  ASSERT_TRUE(Decode(jpeg, &image, &error)) << error;
  ASSERT_EQ(image.Width(), 16u);
  const uint8_t* p = image.levels[0].rgba.data();
  EXPECT_NEAR(p[0], 200, 4);
  EXPECT_NEAR(p[1], 100, 4);
  EXPECT_NEAR(p[2], 50, 4);
  EXPECT_EQ(p[3], 255);
}

namespace {

// A small JPEG from stb_image_write, and ways to damage it: a segment inserted before the
// others (or before the end of the image, where a progressive file has segments between its
// scans) and one byte of a segment's payload changed.
Bytes SmallJpeg() {
  Bytes rgb;
  for (int i = 0; i < 8 * 8; ++i) rgb.insert(rgb.end(), {uint8_t(i * 4), 100, 50});
  Bytes jpeg;
  stbi_write_jpg_to_func(AppendWriter, &jpeg, 8, 8, 3, rgb.data(), 90);
  return jpeg;
}

Bytes WithSegment(Bytes jpeg, uint8_t marker, const Bytes& payload, bool atEnd = false) {
  Bytes seg = {0xFF, marker, uint8_t((payload.size() + 2) >> 8), uint8_t(payload.size() + 2)};
  seg.insert(seg.end(), payload.begin(), payload.end());
  jpeg.insert(atEnd ? jpeg.end() - 2 : jpeg.begin() + 2, seg.begin(), seg.end());
  return jpeg;
}

// A Huffman table of class 0, id 0 with `symbols` symbols, all of code length 16.
Bytes HuffmanTable(int symbols) {
  Bytes t(17 + size_t(symbols), 0);
  t[16] = uint8_t(symbols > 255 ? 255 : symbols);
  t[15] = uint8_t(symbols - t[16]);
  return t;
}

// Sets byte `at` of the payload (after the length) of the first segment with `marker`;
// at -2 and -1 it sets the length itself.
Bytes Patched(Bytes jpeg, uint8_t marker, int at, uint8_t value) {
  for (size_t pos = 2; pos + 4 <= jpeg.size();) {
    if (jpeg[pos + 1] == marker) {
      jpeg.at(pos + 4 + at) = value;
      return jpeg;
    }
    pos += 2 + size_t((jpeg[pos + 2] << 8) | jpeg[pos + 3]);
  }
  ADD_FAILURE() << "no segment " << int(marker);
  return jpeg;
}

}  // namespace

TEST(ImageDecoder, JpegHeadersAreCheckedBeforeStb) {
  const Bytes jpeg = SmallJpeg();
  plat::Image image;
  std::string error;
  ASSERT_TRUE(Decode(jpeg, &image, &error)) << error;
  // A full table of 256 symbols is sound (the file's own table replaces it).
  ASSERT_TRUE(Decode(WithSegment(jpeg, 0xC4, HuffmanTable(256)), &image, &error)) << error;

  struct Case { const char* what; Bytes file; };
  const Case cases[] = {
      // Found by fuzzing: a DHT of far more than 256 symbols whose length runs past the file.
      {"fuzzed DHT", {0xFF, 0xD8, 0xFF, 0xFF, 0xFF, 0xC4, 0x8D, 0x0B, 0x00, 0x00, 0x61, 0x00, 0x00, 0xF4,
                      0xFF, 0x60, 0xFF, 0xFF, 0xFF, 0x10, 0x10, 0xE8, 0xFF, 0xFF, 0xE8}},
      {"257 symbols", WithSegment(jpeg, 0xC4, HuffmanTable(257))},
      {"257 symbols between scans", WithSegment(jpeg, 0xC4, HuffmanTable(257), true)},
      {"DHT class 2", Patched(jpeg, 0xC4, 0, 0x20)},
      {"DHT id 4", Patched(jpeg, 0xC4, 0, 0x04)},
      {"DHT longer than the file", Patched(jpeg, 0xC4, -2, 0xFF)},
      {"DHT table cut by its length", Patched(Patched(jpeg, 0xC4, -2, 0), 0xC4, -1, 10)},
      {"DQT id 4", Patched(jpeg, 0xDB, 0, 0x04)},
      {"DQT precision 2", Patched(jpeg, 0xDB, 0, 0x20)},
      {"SOF precision 12", Patched(jpeg, 0xC0, 0, 12)},
      {"SOF no components", Patched(jpeg, 0xC0, 5, 0)},
      {"SOF 5 components", Patched(jpeg, 0xC0, 5, 5)},
      {"SOF horizontal sampling 5", Patched(jpeg, 0xC0, 7, 0x51)},
      {"SOF vertical sampling 0", Patched(jpeg, 0xC0, 7, 0x10)},
      {"SOF quantisation table 4", Patched(jpeg, 0xC0, 8, 4)},
      {"SOS Huffman table 4", Patched(jpeg, 0xDA, 2, 0x40)},
      {"stray byte between segments", [&] {  // after the first segment
         Bytes b = jpeg;
         b.insert(b.begin() + 4 + ((b[4] << 8) | b[5]), 0x00);
         return b;
       }()},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Decode(c.file, &image, &error)) << c.what;
    EXPECT_EQ(error.rfind("JPEG: ", 0), 0u) << c.what << ": " << error;
  }
}

TEST(ImageDecoder, PngChunksAreCheckedBeforeStb) {
  // Found by fuzzing: an IDAT of no bytes before any other made stb_image memcpy from null.
  const Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                     0, 0, 0, 0xA9, 0, 0, 0, 4, 8, 2, 0, 0, 0, 0x58, 0, 0, 0,
                     0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x78, 0x5E, 0, 0,
                     0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  plat::Image image;
  std::string error;
  EXPECT_FALSE(Decode(png, &image, &error));
  EXPECT_EQ(error, "PNG: empty first image data chunk");
  // An empty chunk of another kind before the data is fine.
  const Rgba img = testimg::Pattern(2, 2);
  Bytes good;
  ASSERT_NE(stbi_write_png_to_func(AppendWriter, &good, 2, 2, 4, img.px.data(), 8), 0);
  const Bytes text = {0, 0, 0, 0, 't', 'E', 'X', 't', 0x0F, 0x8C, 0x6F, 0x6A};
  good.insert(good.begin() + 33, text.begin(), text.end());
  ASSERT_TRUE(Decode(good, &image, &error)) << error;
  ExpectTexels(image, img, false);
  // Found by fuzzing: an IDAT declaring over a gigabyte made stb_image grow its buffer to
  // 2 GB before finding the file too short. Any chunk longer than the file is refused.
  Bytes huge = good;
  huge.insert(huge.begin() + 33, {0x40, 0, 0, 0, 'I', 'D', 'A', 'T', 0x78, 0x5E});
  EXPECT_FALSE(Decode(huge, &image, &error));
  EXPECT_EQ(error, "PNG: chunk runs past the end");
}

TEST(ImageDecoder, KindComesFromContentNotName) {
  struct Case { Bytes head; plat::ImageKind kind; };
  const Case cases[] = {
      {{'D', 'D', 'S', ' '}, plat::ImageKind::Dds},
      {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, plat::ImageKind::Png},
      {{0xFF, 0xD8, 0xFF, 0xE0}, plat::ImageKind::Jpeg},
      {{'B', 'M'}, plat::ImageKind::Bmp},
      {testimg::Tga(testimg::Pattern(1, 1), 24, false, false), plat::ImageKind::Tga},
      {{0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0}, plat::ImageKind::Unknown},  // type 7
      {{'G', 'I', 'F', '8', '9', 'a'}, plat::ImageKind::Unknown},
      {{}, plat::ImageKind::Unknown},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::DetectImageKind(c.head.data(), c.head.size()), c.kind);

  // A TGA saved under a ".bmp" name loads as what it is.
  const std::string path = std::string(TP_BINARY_DIR) + "/decoder_named_wrongly.bmp";
  const Rgba img = testimg::Pattern(2, 2);
  ASSERT_TRUE(testimg::WriteFile(path, testimg::Tga(img, 32, false, true)));
  plat::Image image;
  std::string error;
  ASSERT_TRUE(plat::LoadImageFile(path, &image, &error)) << error;
  ExpectTexels(image, img, false);
  EXPECT_FALSE(plat::LoadImageFile(std::string(TP_BINARY_DIR) + "/no_such_image.tga", &image, &error));
}

TEST(ImageDecoder, EveryTruncationFailsCleanly) {
  const Rgba img = testimg::Pattern(5, 4);
  Bytes dds = testimg::DdsHeader(4, 4, 0, testimg::kDdpfFourCc, "DXT5", 0, 0, 0, 0, 0);
  dds.resize(dds.size() + 16, 0x5A);
  const Bytes files[] = {testimg::Tga(img, 32, false, false), testimg::Tga(img, 24, true, false),
                         testimg::Bmp(img, 24, false), testimg::Bmp8(2, 2, {0, 1, 1, 0}, {{1, 2, 3}, {4, 5, 6}}),
                         dds};
  for (const Bytes& file : files) {
    plat::Image image;
    ASSERT_TRUE(Decode(file, &image));
    for (size_t n = 0; n < file.size(); ++n) EXPECT_FALSE(Decode(Bytes(file.begin(), file.begin() + n), &image)) << n;
  }
}

TEST(ImageDecoder, HugeDeclaredSizesFailWithoutAllocating) {
  plat::Image image;
  std::string error;
  // TGA of 65535 x 65535: above the side limit.
  Bytes tga = testimg::Tga(testimg::Pattern(1, 1), 24, false, false);
  tga[12] = tga[13] = tga[14] = tga[15] = 0xFF;
  EXPECT_FALSE(Decode(tga, &image, &error));
  // Run-length TGA of 8192 x 8192 from a few bytes: too little data for the texels it claims.
  Bytes rle = testimg::Tga(testimg::Pattern(1, 1), 24, true, false);
  rle[12] = 0x00; rle[13] = 0x20; rle[14] = 0x00; rle[15] = 0x20;
  EXPECT_FALSE(Decode(rle, &image, &error));
  // BMP with a height of INT32_MIN and with a width beyond the limit.
  Bytes bmp = testimg::Bmp(testimg::Pattern(1, 1), 24, false);
  bmp[22] = 0; bmp[23] = 0; bmp[24] = 0; bmp[25] = 0x80;
  EXPECT_FALSE(Decode(bmp, &image, &error));
  bmp = testimg::Bmp(testimg::Pattern(1, 1), 24, false);
  bmp[18] = 0x01; bmp[19] = 0x20;  // 8193
  EXPECT_FALSE(Decode(bmp, &image, &error));
  // DDS claiming 8192 x 8192 with a few bytes of data, and one claiming a billion mip levels.
  Bytes dds = testimg::DdsHeader(8192, 8192, 0, testimg::kDdpfFourCc, "DXT1", 0, 0, 0, 0, 0);
  dds.resize(dds.size() + 8);
  EXPECT_FALSE(Decode(dds, &image, &error));
  dds = testimg::DdsHeader(1, 1, 1000000000, testimg::kDdpfFourCc, "DXT1", 0, 0, 0, 0, 0);
  dds.resize(dds.size() + 8);
  ASSERT_TRUE(Decode(dds, &image, &error)) << error;  // a 1 x 1 image has one level whatever it says
  EXPECT_EQ(image.levels.size(), 1u);
  // A caller's own lower limit.
  const Bytes small = testimg::Tga(testimg::Pattern(8, 2), 24, false, false);
  EXPECT_FALSE(plat::DecodeImage(small.data(), small.size(), &image, &error, 4));
}

TEST(ImageDecoder, MipChainAveragesDownToOneTexel) {
  struct Case { uint32_t w, h, levels; };
  for (const Case& c : {Case{1, 1, 1}, Case{256, 256, 9}, Case{640, 480, 10}, Case{5, 1, 3}, Case{1, 8192, 14}})
    EXPECT_EQ(plat::FullMipCount(c.w, c.h), c.levels) << c.w << " x " << c.h;

  plat::Image image;
  image.levels.push_back({4, 2, {}});
  // Left 2 x 2 block black, right block white; alpha 0 and 200.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x)
    {
      const Bytes texel = x < 2 ? Bytes{0, 0, 0, 0} : Bytes{255, 255, 255, 200};
      image.levels[0].rgba.insert(image.levels[0].rgba.end(), texel.begin(), texel.end());
    }
  plat::BuildMipChain(&image);
  ASSERT_EQ(image.levels.size(), 3u);
  EXPECT_EQ(image.levels[1].rgba, (Bytes{0, 0, 0, 0, 255, 255, 255, 200}));
  EXPECT_EQ(image.levels[2].width, 1u);
  EXPECT_EQ(image.levels[2].rgba, (Bytes{128, 128, 128, 100}));
  // Odd sides repeat their edge; a limit stops the chain early.
  plat::Image odd;
  odd.levels.push_back({3, 1, {10, 10, 10, 10, 20, 20, 20, 20, 90, 90, 90, 90}});
  plat::BuildMipChain(&odd, 2);
  ASSERT_EQ(odd.levels.size(), 2u);
  EXPECT_EQ(odd.levels[1].rgba, (Bytes{15, 15, 15, 15}));
}
