// Decoding of the image files the game's textures come from: TGA, BMP, DDS, PNG and JPEG.
// The kind of a file is told by its content, never by its name. Every image comes out as
// rows of R, G, B, A bytes, top row first; a DDS file may bring its own smaller levels.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// One level of an image: width x height texels of 4 bytes each, top row first.
struct ImageLevel {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;
};

// Level 0 is the image itself; further levels (from a DDS file) halve the size each.
struct Image {
  std::vector<ImageLevel> levels;
  uint32_t Width() const { return levels.empty() ? 0 : levels[0].width; }
  uint32_t Height() const { return levels.empty() ? 0 : levels[0].height; }
};

enum class ImageKind { Unknown, Tga, Bmp, Dds, Png, Jpeg };

// Images wider or higher than this are refused.
constexpr uint32_t kMaxImageSide = 8192;
// Files longer than this are not read.
constexpr size_t kMaxImageFileBytes = 256u << 20;

// The kind of image the bytes hold (TGA, which has no signature, when its header is sound).
ImageKind DetectImageKind(const uint8_t* data, size_t size);

// Decodes a whole file held in memory. False (with a reason in *error when given) for a
// kind that is not known, a damaged or truncated file, or a side above maxSide.
bool DecodeImage(const uint8_t* data, size_t size, Image* out, std::string* error = nullptr,
                 uint32_t maxSide = kMaxImageSide);

// Reads and decodes the file of a game path (Shift-JIS, backslashes).
bool LoadImageFile(std::string_view cp932Path, Image* out, std::string* error = nullptr);

// Fills in the smaller levels down to 1 x 1 (each texel the average of the 2 x 2 above it,
// edges repeated on odd sides). Levels already present are kept; at most `maxLevels` in all
// (0 for the whole chain).
void BuildMipChain(Image* image, uint32_t maxLevels = 0);

// Number of levels of the full chain for a size: 1 + floor(log2(max(width, height))).
uint32_t FullMipCount(uint32_t width, uint32_t height);

}  // namespace plat
