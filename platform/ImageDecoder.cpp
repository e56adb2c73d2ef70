/*
 * Turns the bytes of a TGA, BMP, DDS, PNG or JPEG image into RGBA8 pixel levels. DecodeImage picks
 * the format from the leading bytes: TGA, BMP and DDS are decoded by hand here, while PNG and JPEG
 * first pass a structure check and then go to stb_image. Each decoder tests the side limits before
 * it allocates pixels, and failures go through Fail, which fills the optional error text.
 * LoadImageFile reads a game file and feeds its bytes to DecodeImage. BuildMipChain is a separate
 * step on an already decoded image, adding the smaller levels it lacks.
 */
#include "platform/ImageDecoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/Encoding.h"

#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
// stb_image reads these macros while it is being included, so they must stay above the include.
// This one makes stb itself refuse a side over 8192, apart from the limit DecodeWithStb applies.
#define STBI_MAX_DIMENSIONS 8192
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace plat {
namespace {

// Returns false in all cases so that a decoder can report and leave in one statement; a null error
// pointer just drops the reason.
bool Fail(std::string* error, const char* reason) {
  if (error) *error = reason;
  return false;
}

// Built byte by byte, so the pointer needs no alignment and the host's byte order does not matter.
// The caller must have checked that the bytes are there.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Takes 64-bit values so that a negative signed size, converted on the call, becomes huge and
// fails the upper limit. Zero sides fail too, which lets the decoders divide by row sizes later.
bool SideOk(uint64_t width, uint64_t height, uint32_t maxSide) {
  return width > 0 && height > 0 && width <= maxSide && height <= maxSide;
}

// The product is widened to size_t before multiplying, so large sides do not wrap in 32 bits. The
// pixels start as transparent black.
ImageLevel NewLevel(uint32_t width, uint32_t height) {
  ImageLevel level;
  level.width = width;
  level.height = height;
  level.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
  return level;
}

// A channel of a packed pixel by its bit mask, widened to 8 bits; `absent` when the mask is 0.
struct MaskChannel {
  // Zero means the image has no such channel.
  uint32_t mask = 0;
  // Number of zero bits below the mask's lowest set bit.
  int shift = 0;
  // Largest value the shifted channel can hold, the divisor in Get.
  uint32_t maxValue = 0;
  // The early return is needed because the loop below would find no set bit in a zero mask and
  // shift past the width of the word. For 0x7C00 it stops at shift 10 with maxValue 31.
  explicit MaskChannel(uint32_t m = 0) : mask(m) {
    if (mask == 0) return;
    while (((mask >> shift) & 1u) == 0) ++shift;
    maxValue = mask >> shift;
  }
  // Scales to 0..255 with rounding: under mask 0x7C00 a field of 16 gives (16 * 255 + 15) / 31 =
  // 132, and 31 gives 255. The product is 64-bit because a mask may cover the whole 32-bit pixel.
  uint8_t Get(uint32_t pixel, uint8_t absent) const {
    if (mask == 0) return absent;
    const uint64_t v = (pixel & mask) >> shift;
    return static_cast<uint8_t>((v * 255 + maxValue / 2) / maxValue);
  }
};

// ---- TGA -------------------------------------------------------------------------------

struct TgaHeader {
  // imageType is 1, 2 or 3 for plain mapped, true-colour and grey data, and 9, 10 or 11 for the
  // same kinds run-length packed.
  uint8_t idLength, colorMapType, imageType;
  // mapFirst is the index value that the first stored map entry answers to, not an offset into the
  // file.
  uint16_t mapFirst, mapLength;
  uint8_t mapEntryBits;
  uint16_t width, height;
  // In descriptor the low four bits count the alpha bits, 0x10 puts the first column at the right
  // and 0x20 puts the first row at the top.
  uint8_t bits, descriptor;
};

// Needs 18 readable bytes. The fields are picked out one at a time because the file packs them
// without the padding the struct may have; bytes 8 to 11, the image's screen position, are
// skipped.
TgaHeader ReadTgaHeader(const uint8_t* p) {
  TgaHeader h;
  h.idLength = p[0];
  h.colorMapType = p[1];
  h.imageType = p[2];
  h.mapFirst = Le16(p + 3);
  h.mapLength = Le16(p + 5);
  h.mapEntryBits = p[7];
  h.width = Le16(p + 12);
  h.height = Le16(p + 14);
  h.bits = p[16];
  h.descriptor = p[17];
  return h;
}

// Serves both DecodeTga and DetectImageKind. TGA has no signature at its start, so this
// plausibility test is what tells a TGA from unknown data; loosening it makes more foreign files
// pass as TGA.
bool TgaHeaderSound(const TgaHeader& h) {
  if (h.colorMapType > 1 || (h.descriptor & 0xC0) != 0 || h.width == 0 || h.height == 0) return false;
  switch (h.imageType) {
    case 1: case 9:  // colour-mapped
      // Indices must be 8 bits wide, since the decoder reads just one byte per index.
      return h.colorMapType == 1 && h.bits == 8 && h.mapLength > 0 &&
             (h.mapEntryBits == 15 || h.mapEntryBits == 16 || h.mapEntryBits == 24 ||
              h.mapEntryBits == 32);
    case 2: case 10:  // true colour
      return h.bits == 15 || h.bits == 16 || h.bits == 24 || h.bits == 32;
    case 3: case 11:  // grey
      return h.bits == 8;
    default:
      return false;
  }
}

// One true-colour or grey TGA value of `bytes` bytes as RGBA.
void TgaTexel(const uint8_t* p, int bytes, bool grey, bool alpha16, uint8_t* out) {
  // Grey values are copied to all three colours and are opaque.
  if (grey) {
    out[0] = out[1] = out[2] = p[0];
    out[3] = 255;
  } else if (bytes == 2) {
    // Five bits per colour, widened by repeating the top bits in the low ones so that the full
    // range is reached: 31 becomes 248 | 7 = 255 and 16 becomes 128 | 4 = 132.
    const uint16_t v = Le16(p);
    const uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
    out[0] = static_cast<uint8_t>((r << 3) | (r >> 2));
    out[1] = static_cast<uint8_t>((g << 3) | (g >> 2));
    out[2] = static_cast<uint8_t>((b << 3) | (b >> 2));
    // The top bit counts as alpha only when the header declares alpha bits; otherwise it may be
    // zero throughout and would make the image vanish.
    out[3] = (!alpha16 || (v & 0x8000)) ? 255 : 0;
  } else {
    // Longer values are stored blue first, then green, red and, with four bytes, alpha.
    out[0] = p[2];
    out[1] = p[1];
    out[2] = p[0];
    out[3] = bytes == 4 ? p[3] : 255;
  }
}

// Works in order through header, colour map, size check, texels in file order and final placement;
// pos is the read position that all these steps share. *out is changed only at the end, so a
// failed decode leaves it as it was.
bool DecodeTga(const uint8_t* data, size_t size, Image* out, std::string* error, uint32_t maxSide) {
  if (size < 18) return Fail(error, "TGA: truncated header");
  const TgaHeader h = ReadTgaHeader(data);
  if (!TgaHeaderSound(h)) return Fail(error, "TGA: unsupported or damaged header");
  if (!SideOk(h.width, h.height, maxSide)) return Fail(error, "TGA: image too large");
  // The image identification field follows the 18-byte header and is skipped unread. Its length is
  // not tested here, so pos may already lie past the end.
  size_t pos = 18 + static_cast<size_t>(h.idLength);

  const bool mapped = h.imageType == 1 || h.imageType == 9;
  const bool grey = h.imageType == 3 || h.imageType == 11;
  // The run-length types are the plain ones plus 8.
  const bool rle = h.imageType >= 9;

  // The colour map, when the file has one (skipped for true-colour images).
  std::vector<uint8_t> palette;
  if (h.colorMapType == 1) {
    // Rounds up to whole bytes, so a 15-bit entry takes 2.
    const int entryBytes = (h.mapEntryBits + 7) / 8;
    const size_t mapBytes = static_cast<size_t>(h.mapLength) * entryBytes;
    if (pos + mapBytes > size) return Fail(error, "TGA: truncated colour map");
    if (mapped) {
      // Entries are converted to RGBA once here, so a mapped texel later is a plain four-byte
      // copy.
      palette.resize(static_cast<size_t>(h.mapLength) * 4);
      for (size_t i = 0; i < h.mapLength; ++i)
        TgaTexel(data + pos + i * entryBytes, entryBytes, false, h.mapEntryBits == 16 && (h.descriptor & 0x0F) != 0,
                 &palette[i * 4]);
    }
    // Moves past the map even for an image that does not use it, because the texels start after
    // it.
    pos += mapBytes;
  }

  const int bytes = (h.bits + 7) / 8;
  const size_t texels = static_cast<size_t>(h.width) * h.height;
  // Enough input must be there before anything is allocated: every texel of an uncompressed
  // file, and at least one packet per 128 texels of a run-length file.
  const size_t needed = rle ? (texels + 127) / 128 * (1 + static_cast<size_t>(bytes)) : texels * bytes;
  // pos is compared first because size - pos would wrap around to a huge number if the
  // identification field ran past the end.
  if (pos > size || size - pos < needed) return Fail(error, "TGA: truncated image data");

  const bool alpha16 = (h.descriptor & 0x0F) != 0;
  // Decodes one stored value into four bytes; the sole failure is a mapped index with no entry in
  // the map.
  auto texel = [&](const uint8_t* p, uint8_t* dst) -> bool {
    if (!mapped) {
      TgaTexel(p, bytes, grey, alpha16, dst);
      return true;
    }
    // Signed on purpose: with mapFirst 16, a stored index of 3 gives -13 and is refused, while 18
    // picks entry 2.
    const int index = p[0] - h.mapFirst;
    if (index < 0 || index >= h.mapLength) return false;
    std::memcpy(dst, &palette[static_cast<size_t>(index) * 4], 4);
    return true;
  };

  // Texels in file order into a scratch buffer, then placed by the origin bits.
  std::vector<uint8_t> linear(texels * 4);
  if (!rle) {
    for (size_t i = 0; i < texels; ++i)
      if (!texel(data + pos + i * bytes, &linear[i * 4])) return Fail(error, "TGA: colour index outside the map");
  } else {
    size_t i = 0;
    while (i < texels) {
      if (pos >= size) return Fail(error, "TGA: truncated run-length data");
      // The top bit tells a repeated value from literal ones, and the low seven bits hold the
      // count less one: 0x83 repeats the next value 4 times, 0x03 is followed by 4 separate
      // values.
      const uint8_t packet = data[pos++];
      // A packet that runs past the last texel is cut to what is left, so the writes stay inside
      // linear. Packets may cross row ends, as the rows are contiguous there. The count is at
      // least 1, so the loop always advances.
      const size_t count = std::min<size_t>((packet & 0x7F) + 1, texels - i);
      if (packet & 0x80) {
        if (size - pos < static_cast<size_t>(bytes)) return Fail(error, "TGA: truncated run-length data");
        // A repeated value is decoded once and then copied as RGBA.
        uint8_t value[4];
        if (!texel(data + pos, value)) return Fail(error, "TGA: colour index outside the map");
        pos += bytes;
        for (size_t k = 0; k < count; ++k) std::memcpy(&linear[(i + k) * 4], value, 4);
      } else {
        // Checks the whole literal packet at once, by dividing the bytes left rather than testing
        // before each value.
        if ((size - pos) / bytes < count) return Fail(error, "TGA: truncated run-length data");
        for (size_t k = 0; k < count; ++k, pos += bytes)
          if (!texel(data + pos, &linear[(i + k) * 4])) return Fail(error, "TGA: colour index outside the map");
      }
      i += count;
    }
  }

  // Without the top bit the first stored row is the bottom one: in an image 4 high, row 0 goes to
  // row 3. The right bit mirrors columns in the same way.
  const bool topOrigin = (h.descriptor & 0x20) != 0;
  const bool rightOrigin = (h.descriptor & 0x10) != 0;
  ImageLevel level = NewLevel(h.width, h.height);
  for (uint32_t row = 0; row < h.height; ++row) {
    const uint32_t dstRow = topOrigin ? row : h.height - 1 - row;
    for (uint32_t col = 0; col < h.width; ++col) {
      const uint32_t dstCol = rightOrigin ? h.width - 1 - col : col;
      std::memcpy(&level.rgba[(static_cast<size_t>(dstRow) * h.width + dstCol) * 4],
                  &linear[(static_cast<size_t>(row) * h.width + col) * 4], 4);
    }
  }
  out->levels.clear();
  out->levels.push_back(std::move(level));
  return true;
}

// ---- BMP -------------------------------------------------------------------------------

bool DecodeBmp(const uint8_t* data, size_t size, Image* out, std::string* error, uint32_t maxSide) {
  // 26 bytes are the 14-byte file header plus the smallest info header, 12 bytes; this covers the
  // reads up to the 12-byte branch.
  if (size < 26) return Fail(error, "BMP: truncated header");
  const uint32_t pixelOffset = Le32(data + 10);
  const uint32_t infoSize = Le32(data + 14);
  // 64-bit so that negating the smallest 32-bit height, -2147483648, does not overflow.
  int64_t width, height;
  uint32_t bitCount, compression = 0, colorsUsed = 0;
  int paletteEntryBytes = 4;
  // The old short header has unsigned 16-bit sizes, no compression field and palette entries of
  // three bytes.
  if (infoSize == 12) {
    width = Le16(data + 18);
    height = Le16(data + 20);
    bitCount = Le16(data + 24);
    paletteEntryBytes = 3;
  } else if (infoSize >= 40 && infoSize <= 124) {
    // Must come before the reads below, which reach byte 50, beyond the 26 already assured.
    if (size < 14 + static_cast<size_t>(infoSize)) return Fail(error, "BMP: truncated header");
    width = static_cast<int32_t>(Le32(data + 18));
    height = static_cast<int32_t>(Le32(data + 22));
    bitCount = Le16(data + 28);
    compression = Le32(data + 30);
    colorsUsed = Le32(data + 46);
  } else {
    return Fail(error, "BMP: unknown header");
  }
  // A negative height marks rows stored top first: -480 means 480 rows in top-down order.
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (!SideOk(width, height, maxSide)) return Fail(error, "BMP: bad or too large size");

  // Channel masks: fixed for BI_RGB, from the header (or just after it) for BI_BITFIELDS.
  MaskChannel red, green, blue, alpha;
  if (compression == 3) {
    if (bitCount != 16 && bitCount != 32) return Fail(error, "BMP: bit fields need 16 or 32 bits");
    // The three masks are at the same offset whether they follow a 40-byte header or are part of a
    // longer one, so 66 bytes suffice for both.
    if (size < 14 + 40 + 12) return Fail(error, "BMP: truncated bit fields");
    red = MaskChannel(Le32(data + 54));
    green = MaskChannel(Le32(data + 58));
    blue = MaskChannel(Le32(data + 62));
    // Headers of 56 bytes and more also hold an alpha mask; the header length check above already
    // covers its bytes. Without it alpha stays an empty channel and reads as opaque.
    if (infoSize >= 56) alpha = MaskChannel(Le32(data + 66));
  } else if (compression == 0) {
    if (bitCount == 16) {
      // Uncompressed 16-bit pixels have five bits per colour with the top bit unused.
      red = MaskChannel(0x7C00); green = MaskChannel(0x03E0); blue = MaskChannel(0x001F);
    } else if (bitCount == 24 || bitCount == 32) {
      // The fourth byte of a 32-bit BI_RGB pixel is unused: those images are opaque.
      red = MaskChannel(0xFF0000); green = MaskChannel(0xFF00); blue = MaskChannel(0xFF);
    } else if (bitCount != 1 && bitCount != 4 && bitCount != 8) {
      return Fail(error, "BMP: unsupported bit count");
    }
  } else {
    return Fail(error, "BMP: unsupported compression");
  }

  // The palette of an indexed image follows the header.
  std::vector<uint8_t> palette;
  // Just 1, 4 and 8 bits can arrive here, as the checks above refuse the other small depths.
  if (bitCount <= 8) {
    const uint32_t maxColors = 1u << bitCount;
    // Zero colours used stands for a full palette, 16 entries at 4 bits. A shorter palette is
    // accepted, which is why indices are checked again per pixel.
    const uint32_t count = colorsUsed == 0 ? maxColors : colorsUsed;
    if (count > maxColors) return Fail(error, "BMP: palette larger than the bit count allows");
    const size_t palettePos = 14 + static_cast<size_t>(infoSize);
    if (palettePos + static_cast<size_t>(count) * paletteEntryBytes > size)
      return Fail(error, "BMP: truncated palette");
    palette.resize(static_cast<size_t>(count) * 4);
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* p = data + palettePos + static_cast<size_t>(i) * paletteEntryBytes;
      // Entries are stored blue, green, red; a fourth byte, if there is one, is ignored and the
      // colour is made opaque.
      palette[i * 4 + 0] = p[2];
      palette[i * 4 + 1] = p[1];
      palette[i * 4 + 2] = p[0];
      palette[i * 4 + 3] = 255;
    }
  }

  // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits are 72 bits, so (72 + 31) / 32 *
  // 4 = 12 bytes. Width and bit count are both non-zero by now, so the stride can serve as a
  // divisor below.
  const size_t stride = (static_cast<size_t>(width) * bitCount + 31) / 32 * 4;
  if (pixelOffset > size || (size - pixelOffset) / stride < static_cast<size_t>(height))
    return Fail(error, "BMP: truncated pixel data");

  ImageLevel level = NewLevel(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
  const uint32_t entries = static_cast<uint32_t>(palette.size() / 4);
  for (int64_t row = 0; row < height; ++row) {
    const uint8_t* src = data + pixelOffset + static_cast<size_t>(row) * stride;
    // Ordinary files store the bottom row first, so the rows are flipped unless the height was
    // negative.
    const int64_t dstRow = topDown ? row : height - 1 - row;
    uint8_t* dst = &level.rgba[static_cast<size_t>(dstRow) * width * 4];
    for (int64_t col = 0; col < width; ++col, dst += 4) {
      if (bitCount <= 8) {
        const size_t bit = static_cast<size_t>(col) * bitCount;
        // The leftmost pixel sits in the highest bits of its byte. At 4 bits, column 0 shifts by 8
        // - 4 - 0 = 4 and column 1 by 8 - 4 - 4 = 0.
        const uint32_t index = (src[bit / 8] >> (8 - bitCount - bit % 8)) & ((1u << bitCount) - 1);
        if (index >= entries) return Fail(error, "BMP: colour index outside the palette");
        std::memcpy(dst, &palette[index * 4], 4);
        continue;
      }
      uint32_t pixel;
      if (bitCount == 16) pixel = Le16(src + col * 2);
      else if (bitCount == 24) pixel = src[col * 3] | (src[col * 3 + 1] << 8) | (src[col * 3 + 2] << 16);
      else pixel = Le32(src + col * 4);
      // The masks say where each colour lies in the assembled little-endian pixel. A missing
      // colour reads as 0 and a missing alpha as 255.
      dst[0] = red.Get(pixel, 0);
      dst[1] = green.Get(pixel, 0);
      dst[2] = blue.Get(pixel, 0);
      dst[3] = alpha.Get(pixel, 255);
    }
  }
  out->levels.clear();
  out->levels.push_back(std::move(level));
  return true;
}

// ---- DDS -------------------------------------------------------------------------------

constexpr uint32_t kDdsMipCount = 0x20000;
constexpr uint32_t kDdpfAlpha = 0x1, kDdpfFourCc = 0x4, kDdpfRgb = 0x40;
constexpr uint32_t kDdsCubeMap = 0x200, kDdsVolume = 0x200000;

// Puts the first character in the lowest byte, so the result compares equal to Le32 of the same
// four characters in the file.
constexpr uint32_t FourCc(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

// Green has six bits and so repeats its top two, where red and blue repeat their top three: 63
// becomes 252 | 3 = 255 and 32 becomes 128 | 2 = 130.
void Color565(uint16_t c, uint8_t* out) {
  const uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
  out[0] = static_cast<uint8_t>((r << 3) | (r >> 2));
  out[1] = static_cast<uint8_t>((g << 2) | (g >> 4));
  out[2] = static_cast<uint8_t>((b << 3) | (b >> 2));
  out[3] = 255;
}

// The 16 texels of a colour block; `threeColor` allows the 1-bit-alpha mode of DXT1.
void ColorBlock(const uint8_t* p, bool threeColor, uint8_t texels[16][4]) {
  // A block is two 5-6-5 end colours followed by sixteen 2-bit choices among four colours.
  const uint16_t c0 = Le16(p), c1 = Le16(p + 2);
  uint8_t colors[4][4];
  Color565(c0, colors[0]);
  Color565(c1, colors[1]);
  // The order of the end colours selects the mode. With c0 above c1, or in formats that carry
  // their own alpha, two colours are interpolated at thirds: ends of 255 and 0 give 170 and 85.
  // Otherwise the third colour is the mean and the fourth is transparent black. The raw 16-bit
  // values must be compared, not the widened ones.
  if (c0 > c1 || !threeColor) {
    for (int k = 0; k < 3; ++k) {
      colors[2][k] = static_cast<uint8_t>((2 * colors[0][k] + colors[1][k]) / 3);
      colors[3][k] = static_cast<uint8_t>((colors[0][k] + 2 * colors[1][k]) / 3);
    }
    colors[2][3] = colors[3][3] = 255;
  } else {
    for (int k = 0; k < 3; ++k) colors[2][k] = static_cast<uint8_t>((colors[0][k] + colors[1][k]) / 2);
    colors[2][3] = 255;
    colors[3][0] = colors[3][1] = colors[3][2] = colors[3][3] = 0;
  }
  const uint32_t bits = Le32(p + 4);
  // Texel 0 uses the lowest two bits, and the texels run row by row through the 4x4 block.
  for (int i = 0; i < 16; ++i) std::memcpy(texels[i], colors[(bits >> (2 * i)) & 3], 4);
}

// Reads 8 bytes for format 1 and 16 for the others, where 8 bytes of alpha precede the colour
// block. The colours must be decoded first: ColorBlock also writes an alpha of 255, which the code
// after it replaces.
void DecodeDxtBlock(const uint8_t* p, int format, uint8_t texels[16][4]) {
  if (format == 1) {
    ColorBlock(p, true, texels);
    return;
  }
  ColorBlock(p + 8, false, texels);
  if (format == 3) {
    for (int i = 0; i < 16; ++i) {
      // Format 3 stores four bits of alpha per texel, low half of each byte first. Multiplying by
      // 17 spreads them over the full range: 8 becomes 136 and 15 becomes 255.
      const uint8_t nibble = (p[i / 2] >> (4 * (i % 2))) & 15;
      texels[i][3] = static_cast<uint8_t>(nibble * 17);
    }
    return;
  }
  const uint32_t a0 = p[0], a1 = p[1];
  uint8_t alphas[8] = {static_cast<uint8_t>(a0), static_cast<uint8_t>(a1)};
  // Again the order of the ends selects the mode. A larger first value gives six steps between
  // them: 255 and 0 make the first step 6 * 255 / 7 = 218. Otherwise there are four steps plus
  // fixed values of 0 and 255: ends 0 and 255 make the first step 51.
  if (a0 > a1) {
    for (int k = 1; k < 7; ++k) alphas[k + 1] = static_cast<uint8_t>(((7 - k) * a0 + k * a1) / 7);
  } else {
    for (int k = 1; k < 5; ++k) alphas[k + 1] = static_cast<uint8_t>(((5 - k) * a0 + k * a1) / 5);
    alphas[6] = 0;
    alphas[7] = 255;
  }
  // Sixteen 3-bit choices fill 48 bits and cross byte boundaries, so the six bytes are joined into
  // one 64-bit number first.
  uint64_t bits = 0;
  for (int k = 0; k < 6; ++k) bits |= static_cast<uint64_t>(p[2 + k]) << (8 * k);
  for (int i = 0; i < 16; ++i) texels[i][3] = alphas[(bits >> (3 * i)) & 7];
}

// Settles the pixel format and level count, proves that the data for all levels is present, and
// then decodes them largest first. None of its error returns comes after *out is cleared.
bool DecodeDds(const uint8_t* data, size_t size, Image* out, std::string* error, uint32_t maxSide) {
  if (size < 128) return Fail(error, "DDS: truncated header");
  // The first 128 bytes are the signature and a 124-byte header, which contains a 32-byte pixel
  // format; both structures state their own size.
  if (Le32(data + 4) != 124 || Le32(data + 76) != 32) return Fail(error, "DDS: bad header sizes");
  const uint32_t flags = Le32(data + 8);
  const uint32_t height = Le32(data + 12);
  const uint32_t width = Le32(data + 16);
  const uint32_t pfFlags = Le32(data + 80);
  const uint32_t fourCc = Le32(data + 84);
  const uint32_t bitCount = Le32(data + 88);
  const uint32_t caps2 = Le32(data + 112);
  if (!SideOk(width, height, maxSide)) return Fail(error, "DDS: bad or too large size");
  if (caps2 & (kDdsCubeMap | kDdsVolume)) return Fail(error, "DDS: cube maps and volumes are not textures");

  int dxt = 0;  // 1, 3 or 5; 0 for uncompressed
  if (pfFlags & kDdpfFourCc) {
    // DXT2 and DXT4 share the block layouts of DXT3 and DXT5 but stand for colours already
    // multiplied by alpha; the colours are kept as stored.
    if (fourCc == FourCc('D', 'X', 'T', '1')) dxt = 1;
    else if (fourCc == FourCc('D', 'X', 'T', '2') || fourCc == FourCc('D', 'X', 'T', '3')) dxt = 3;
    else if (fourCc == FourCc('D', 'X', 'T', '4') || fourCc == FourCc('D', 'X', 'T', '5')) dxt = 5;
    else return Fail(error, "DDS: unsupported compression");
  } else if (!(pfFlags & kDdpfRgb) || (bitCount != 24 && bitCount != 32)) {
    return Fail(error, "DDS: unsupported pixel format");
  }

  // The stored level count is used only if its flag is set, and is capped at the full chain, so a
  // wild number cannot repeat 1x1 levels: 256x64 allows 9.
  uint32_t levels = 1;
  if ((flags & kDdsMipCount) && Le32(data + 28) > 1)
    levels = std::min(Le32(data + 28), FullMipCount(width, height));

  MaskChannel red(Le32(data + 92)), green(Le32(data + 96)), blue(Le32(data + 100));
  // The alpha mask counts only when the format declares alpha; otherwise the texels come out
  // opaque.
  MaskChannel alpha((pfFlags & kDdpfAlpha) ? Le32(data + 104) : 0);
  const uint32_t pixelBytes = bitCount / 8;

  // Every level must be in the file before any is decoded.
  size_t total = 0;
  for (uint32_t i = 0, w = width, h = height; i < levels; ++i, w = std::max(1u, w / 2), h = std::max(1u, h / 2)) {
    // Compressed sizes round up to whole 4x4 blocks, so a 2x2 level still takes one block, and a
    // 6x6 level of DXT1 takes 2 * 2 * 8 = 32 bytes.
    total += dxt ? static_cast<size_t>((w + 3) / 4) * ((h + 3) / 4) * (dxt == 1 ? 8 : 16)
                 : static_cast<size_t>(w) * h * pixelBytes;
  }
  if (size - 128 < total) return Fail(error, "DDS: truncated image data");

  out->levels.clear();
  const uint8_t* src = data + 128;
  for (uint32_t i = 0, w = width, h = height; i < levels; ++i, w = std::max(1u, w / 2), h = std::max(1u, h / 2)) {
    ImageLevel level = NewLevel(w, h);
    if (dxt) {
      for (uint32_t by = 0; by < (h + 3) / 4; ++by) {
        for (uint32_t bx = 0; bx < (w + 3) / 4; ++bx) {
          uint8_t texels[16][4];
          DecodeDxtBlock(src, dxt, texels);
          src += dxt == 1 ? 8 : 16;
          for (uint32_t t = 0; t < 16; ++t) {
            // Texel 6 of block column 1 lands at x = 4 + 2 and one row down in its block. Blocks
            // at the right and bottom edges may reach outside the level, and those texels are
            // dropped.
            const uint32_t x = bx * 4 + t % 4, y = by * 4 + t / 4;
            if (x < w && y < h) std::memcpy(&level.rgba[(static_cast<size_t>(y) * w + x) * 4], texels[t], 4);
          }
        }
      }
    } else {
      // Rows are read as tightly packed, so src simply runs on from one row, and one level, to the
      // next.
      for (size_t t = 0; t < static_cast<size_t>(w) * h; ++t, src += pixelBytes) {
        const uint32_t pixel = pixelBytes == 4 ? Le32(src) : (src[0] | (src[1] << 8) | (src[2] << 16));
        level.rgba[t * 4 + 0] = red.Get(pixel, 0);
        level.rgba[t * 4 + 1] = green.Get(pixel, 0);
        level.rgba[t * 4 + 2] = blue.Get(pixel, 0);
        level.rgba[t * 4 + 3] = alpha.Get(pixel, 255);
      }
    }
    out->levels.push_back(std::move(level));
  }
  return true;
}

// ---- PNG and JPEG ------------------------------------------------------------------------

// stb_image trusts some fields of a JPEG's header segments (a Huffman table of more than 256
// symbols overruns its tables), so every segment is checked before stb sees the file: the
// headers up to the first scan and those between the scans of a progressive file, to the end
// of the image. Segments must follow one another; stb's tolerance of stray bytes between
// them is not needed by any real file.

uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

bool JpegFrameSound(const uint8_t* s, size_t n) {  // SOF payload
  // Six fixed bytes and three per component, so 15 for a three-component image. Only 8-bit samples
  // are accepted.
  if (n < 6 || s[0] != 8) return false;
  const unsigned components = s[5];
  if (components < 1 || components > 4 || n != 6 + 3 * size_t{components}) return false;
  for (unsigned c = 0; c < components; ++c) {
    const uint8_t* e = s + 6 + 3 * c;
    const unsigned h = e[1] >> 4, v = e[1] & 15;
    // Sampling factors run from 1 to 4, and the quantisation table number must name one of four
    // tables.
    if (h < 1 || h > 4 || v < 1 || v > 4 || e[2] > 3) return false;
  }
  return true;
}

bool JpegQuantSound(const uint8_t* s, size_t n) {  // DQT payload: tables of 8- or 16-bit values
  size_t at = 0;
  while (at < n) {
    const unsigned precision = s[at] >> 4, id = s[at] & 15;
    if (precision > 1 || id > 3) return false;
    // A table takes 65 bytes with 8-bit values and 129 with 16-bit ones. A table cut short pushes
    // the position past n, which the final equality test catches.
    at += 1 + 64 * (precision + 1);
  }
  return at == n;
}

bool JpegHuffmanSound(const uint8_t* s, size_t n) {  // DHT payload
  size_t at = 0;
  while (at < n) {
    // Each table starts with a class and number byte and sixteen counts, one per code length;
    // these 17 bytes must be present before the counts are summed.
    if (n - at < 17) return false;
    const unsigned tableClass = s[at] >> 4, id = s[at] & 15;
    if (tableClass > 1 || id > 3) return false;
    size_t symbols = 0;
    for (int i = 1; i <= 16; ++i) symbols += s[at + i];
    if (symbols > 256) return false;
    // The symbols follow the counts. If they run past the payload, the position overshoots n and
    // the final test fails.
    at += 17 + symbols;
  }
  return at == n;
}

bool JpegScanSound(const uint8_t* s, size_t n) {  // SOS payload
  if (n < 1) return false;
  const unsigned components = s[0];
  // One count byte, two bytes per component and three closing bytes: 10 for three components.
  if (components < 1 || components > 4 || n != 4 + 2 * size_t{components}) return false;
  for (unsigned c = 0; c < components; ++c) {
    const uint8_t tables = s[2 + 2 * c];
    if ((tables >> 4) > 3 || (tables & 15) > 3) return false;
  }
  return true;
}

// Expects the start marker to have been recognised already, as DetectImageKind does. Running out
// of data between segments or inside a scan is accepted here, and the verdict on such a file is
// left to stb_image.
bool JpegSegmentsSound(const uint8_t* data, size_t size, std::string* error) {
  size_t pos = 2;  // past SOI
  while (pos < size) {
    if (data[pos] != 0xFF) return Fail(error, "JPEG: stray bytes between segments");
    while (pos < size && data[pos] == 0xFF) ++pos;  // fill bytes
    if (pos == size) break;
    const uint8_t marker = data[pos++];
    if (marker == 0xD9) break;  // EOI
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no payload
    if (size - pos < 2) return Fail(error, "JPEG: truncated segment");
    const size_t length = Be16(data + pos);
    // The length counts its own two bytes, so anything below 2 is impossible.
    if (length < 2 || length > size - pos) return Fail(error, "JPEG: segment runs past the end");
    const uint8_t* payload = data + pos + 2;
    const size_t n = length - 2;
    pos += length;
    // The frame headers are the markers 0xC0 to 0xCF without three that mean something else: 0xC4
    // is the Huffman tables, 0xC8 is reserved and 0xCC is for arithmetic coding.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                       marker != 0xCC;
    if (frame && !JpegFrameSound(payload, n)) return Fail(error, "JPEG: bad frame header");
    if (marker == 0xDB && !JpegQuantSound(payload, n)) return Fail(error, "JPEG: bad quantisation table");
    if (marker == 0xC4 && !JpegHuffmanSound(payload, n)) return Fail(error, "JPEG: bad Huffman table");
    if (marker == 0xDD && n != 2) return Fail(error, "JPEG: bad restart interval");
    // Segments of other kinds, such as application data, are only stepped over by their length.
    if (marker != 0xDA) continue;
    if (!JpegScanSound(payload, n)) return Fail(error, "JPEG: bad scan header");
    // The entropy-coded data runs to the next marker other than a stuffed zero or a restart.
    while (pos < size) {
      if (data[pos] != 0xFF) {
        ++pos;
        continue;
      }
      size_t next = pos + 1;
      while (next < size && data[next] == 0xFF) ++next;
      if (next == size) return true;
      // Leaves with pos still on the 0xFF, because the outer loop expects to find a marker's first
      // byte there.
      if (data[next] != 0 && (data[next] < 0xD0 || data[next] > 0xD7)) break;
      pos = next + 1;
    }
  }
  return true;
}


// Two things stb_image does with a PNG's chunks before it checks them against the file, both
// found by fuzzing: it grows its buffer for an IDAT chunk to the chunk's declared length
// (up to a gigabyte, from a file of a few bytes), and it copies an empty first IDAT chunk
// from its not yet allocated buffer (a memcpy of null, undefined even for no bytes). So every
// chunk up to IEND must lie within the file and the first IDAT must hold data.
bool PngChunksSound(const uint8_t* data, size_t size, std::string* error) {
  bool seenData = false;
  // Starts past the 8-byte signature. Twelve bytes are a chunk's length, type and checksum, the
  // least it can take. The length test keeps pos from passing size, so size - pos does not wrap.
  for (size_t pos = 8; size - pos >= 12;) {
    const uint32_t length = (uint32_t{data[pos]} << 24) | (uint32_t{data[pos + 1]} << 16) |
                            (uint32_t{data[pos + 2]} << 8) | data[pos + 3];
    if (length > size - pos - 12) return Fail(error, "PNG: chunk runs past the end");
    if (std::memcmp(data + pos + 4, "IDAT", 4) == 0) {
      // Empty data chunks after one that held bytes are allowed.
      if (length == 0 && !seenData) return Fail(error, "PNG: empty first image data chunk");
      seenData = true;
    }
    if (std::memcmp(data + pos + 4, "IEND", 4) == 0) break;
    pos += 12 + size_t{length};
  }
  return true;
}

bool DecodeWithStb(const uint8_t* data, size_t size, Image* out, std::string* error, uint32_t maxSide) {
  // stb_image takes the length as an int.
  if (size > static_cast<size_t>(INT32_MAX)) return Fail(error, "image file too large");
  int w = 0, h = 0, comp = 0;
  const int len = static_cast<int>(size);
  // Reads just the image's header first, so the caller's side limit is applied before stb
  // allocates and decodes the pixels.
  if (!stbi_info_from_memory(data, len, &w, &h, &comp)) return Fail(error, stbi_failure_reason());
  if (!SideOk(static_cast<uint32_t>(std::max(w, 0)), static_cast<uint32_t>(std::max(h, 0)), maxSide))
    return Fail(error, "image too large");
  // The final 4 asks for RGBA whatever the file holds; comp still receives the file's own channel
  // count.
  uint8_t* pixels = stbi_load_from_memory(data, len, &w, &h, &comp, 4);
  if (!pixels) return Fail(error, stbi_failure_reason());
  ImageLevel level;
  level.width = static_cast<uint32_t>(w);
  level.height = static_cast<uint32_t>(h);
  level.rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
  // The pixels belong to stb_image and must go back through its own free function once copied.
  stbi_image_free(pixels);
  out->levels.clear();
  out->levels.push_back(std::move(level));
  return true;
}

}  // namespace

// Each test checks the size before it looks at the bytes, so short input ends as Unknown. TGA must
// come last: it is recognised by plausible header fields alone and could claim a file that has a
// real signature.
ImageKind DetectImageKind(const uint8_t* data, size_t size) {
  if (size >= 4 && std::memcmp(data, "DDS ", 4) == 0) return ImageKind::Dds;
  if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) return ImageKind::Png;
  if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return ImageKind::Jpeg;
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') return ImageKind::Bmp;
  if (size >= 18 && TgaHeaderSound(ReadTgaHeader(data))) return ImageKind::Tga;
  return ImageKind::Unknown;
}

bool DecodeImage(const uint8_t* data, size_t size, Image* out, std::string* error, uint32_t maxSide) {
  if (!data || !out) return Fail(error, "no data");
  // A caller can lower the side limit but not raise it above kMaxImageSide.
  maxSide = std::min(maxSide, kMaxImageSide);
  switch (DetectImageKind(data, size)) {
    case ImageKind::Tga: return DecodeTga(data, size, out, error, maxSide);
    case ImageKind::Bmp: return DecodeBmp(data, size, out, error, maxSide);
    case ImageKind::Dds: return DecodeDds(data, size, out, error, maxSide);
    case ImageKind::Png:
      // The structure checks must run before stb_image sees the data, and they have already set
      // the error text when they fail.
      if (!PngChunksSound(data, size, error)) return false;
      return DecodeWithStb(data, size, out, error, maxSide);
    case ImageKind::Jpeg:
      if (!JpegSegmentsSound(data, size, error)) return false;
      return DecodeWithStb(data, size, out, error, maxSide);
    case ImageKind::Unknown: break;
  }
  return Fail(error, "not an image of a known kind");
}

// The steps are chained through ok so that one fclose serves success and failure alike. An empty
// file, or one over kMaxImageFileBytes, is refused before its buffer is allocated.
bool LoadImageFile(std::string_view cp932Path, Image* out, std::string* error) {
  FILE* file = OpenGameFile(cp932Path, "rb");
  if (!file) return Fail(error, "file not found");
  std::vector<uint8_t> bytes;
  bool ok = std::fseek(file, 0, SEEK_END) == 0;
  const long length = ok ? std::ftell(file) : -1;
  // The sign is tested before the cast, since a failed ftell gives -1, which would become a huge
  // unsigned number.
  ok = ok && length > 0 && static_cast<unsigned long>(length) <= kMaxImageFileBytes &&
       std::fseek(file, 0, SEEK_SET) == 0;
  if (ok) {
    bytes.resize(static_cast<size_t>(length));
    ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
  }
  std::fclose(file);
  if (!ok) return Fail(error, "file cannot be read");
  return DecodeImage(bytes.data(), bytes.size(), out, error);
}

// Counts halvings of the longer side down to 1, plus the first level: 256x64 gives 9 and 5x3 gives
// 3 (5, 2, 1).
uint32_t FullMipCount(uint32_t width, uint32_t height) {
  uint32_t side = std::max(width, height), count = 1;
  while (side > 1) {
    side /= 2;
    ++count;
  }
  return count;
}

// Keeps the levels already present, cuts those beyond the wanted count and derives missing ones
// from the smallest present. A maxLevels of 0 asks for the full chain; a null or empty image is
// left alone.
void BuildMipChain(Image* image, uint32_t maxLevels) {
  if (!image || image->levels.empty()) return;
  uint32_t want = FullMipCount(image->Width(), image->Height());
  if (maxLevels != 0) want = std::min(want, maxLevels);
  if (image->levels.size() > want) image->levels.resize(want);
  while (image->levels.size() < want) {
    // This reference points into the vector and becomes invalid at the push_back below, so src
    // must not be used after it.
    const ImageLevel& src = image->levels.back();
    ImageLevel dst = NewLevel(std::max(1u, src.width / 2), std::max(1u, src.height / 2));
    for (uint32_t y = 0; y < dst.height; ++y) {
      // The clamp matters once a side has shrunk to 1: row 0 would otherwise also read row 1,
      // which does not exist, so the single row is counted twice.
      const uint32_t y0 = std::min(2 * y, src.height - 1), y1 = std::min(2 * y + 1, src.height - 1);
      for (uint32_t x = 0; x < dst.width; ++x) {
        const uint32_t x0 = std::min(2 * x, src.width - 1), x1 = std::min(2 * x + 1, src.width - 1);
        const uint8_t* a = &src.rgba[(static_cast<size_t>(y0) * src.width + x0) * 4];
        const uint8_t* b = &src.rgba[(static_cast<size_t>(y0) * src.width + x1) * 4];
        const uint8_t* c = &src.rgba[(static_cast<size_t>(y1) * src.width + x0) * 4];
        const uint8_t* d = &src.rgba[(static_cast<size_t>(y1) * src.width + x1) * 4];
        uint8_t* o = &dst.rgba[(static_cast<size_t>(y) * dst.width + x) * 4];
        // Averages a 2x2 square for each channel on its own, alpha included. Adding 2 rounds to
        // the nearest value: 10, 10, 11, 11 gives 44 / 4 = 11.
        for (int k = 0; k < 4; ++k) o[k] = static_cast<uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
      }
    }
    image->levels.push_back(std::move(dst));
  }
}

}  // namespace plat
