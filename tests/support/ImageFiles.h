// Writers of small image files for the tests: TGA, BMP and DDS built byte by byte.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace testimg {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// An image of w x h RGBA texels, top row first.
struct Rgba {
  uint32_t w = 0, h = 0;
  Bytes px;
  const uint8_t* At(uint32_t x, uint32_t y) const { return &px[(static_cast<size_t>(y) * w + x) * 4]; }
};

// A pattern where every texel differs: red from x, green from y, blue and alpha mixed.
inline Rgba Pattern(uint32_t w, uint32_t h) {
  Rgba img{w, h, {}};
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      img.px.push_back(static_cast<uint8_t>(10 + 40 * x));
      img.px.push_back(static_cast<uint8_t>(20 + 50 * y));
      img.px.push_back(static_cast<uint8_t>(200 - 30 * x - 7 * y));
      img.px.push_back(static_cast<uint8_t>(255 - 60 * y - 9 * x));
    }
  return img;
}

// Texel order of a TGA: rows from the bottom unless top-origin.
inline Bytes Tga(const Rgba& img, int bits, bool rle, bool topOrigin) {
  Bytes b = {0, 0, static_cast<uint8_t>(rle ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Put16(b, img.w);
  Put16(b, img.h);
  b.push_back(static_cast<uint8_t>(bits));
  b.push_back(static_cast<uint8_t>((bits == 32 ? 8 : 0) | (topOrigin ? 0x20 : 0)));
  std::vector<Bytes> texels;
  for (uint32_t r = 0; r < img.h; ++r) {
    const uint32_t y = topOrigin ? r : img.h - 1 - r;
    for (uint32_t x = 0; x < img.w; ++x) {
      const uint8_t* p = img.At(x, y);
      Bytes t = {p[2], p[1], p[0]};
      if (bits == 32) t.push_back(p[3]);
      texels.push_back(t);
    }
  }
  if (!rle) {
    for (const Bytes& t : texels) b.insert(b.end(), t.begin(), t.end());
    return b;
  }
  // Greedy packets over the whole image (they may cross rows, as the format allows).
  size_t i = 0;
  while (i < texels.size()) {
    size_t run = 1;
    while (i + run < texels.size() && run < 128 && texels[i + run] == texels[i]) ++run;
    if (run > 1) {
      b.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
      b.insert(b.end(), texels[i].begin(), texels[i].end());
      i += run;
      continue;
    }
    size_t raw = 1;
    while (i + raw < texels.size() && raw < 128 &&
           !(i + raw + 1 < texels.size() && texels[i + raw] == texels[i + raw + 1]))
      ++raw;
    b.push_back(static_cast<uint8_t>(raw - 1));
    for (size_t k = 0; k < raw; ++k) b.insert(b.end(), texels[i + k].begin(), texels[i + k].end());
    i += raw;
  }
  return b;
}

inline Bytes BmpHeaders(uint32_t w, int32_t h, int bits, uint32_t paletteColors, uint32_t pixelBytes) {
  Bytes b = {'B', 'M'};
  const uint32_t offset = 14 + 40 + paletteColors * 4;
  Put32(b, offset + pixelBytes);
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, 40);
  Put32(b, w);
  Put32(b, static_cast<uint32_t>(h));
  Put16(b, 1);
  Put16(b, static_cast<uint32_t>(bits));
  Put32(b, 0);  // BI_RGB
  Put32(b, pixelBytes);
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, paletteColors);
  Put32(b, 0);
  return b;
}

// A 24- or 32-bit BMP (the fourth byte of 32-bit pixels is written but means nothing).
inline Bytes Bmp(const Rgba& img, int bits, bool topDown) {
  const uint32_t stride = (img.w * bits + 31) / 32 * 4;
  Bytes b = BmpHeaders(img.w, topDown ? -static_cast<int32_t>(img.h) : static_cast<int32_t>(img.h), bits, 0,
                       stride * img.h);
  for (uint32_t r = 0; r < img.h; ++r) {
    const uint32_t y = topDown ? r : img.h - 1 - r;
    size_t start = b.size();
    for (uint32_t x = 0; x < img.w; ++x) {
      const uint8_t* p = img.At(x, y);
      b.insert(b.end(), {p[2], p[1], p[0]});
      if (bits == 32) b.push_back(0);
    }
    while (b.size() - start < stride) b.push_back(0);
  }
  return b;
}

// An 8-bit palettised BMP, bottom-up: indices row by row from the top, palette as RGB triples.
inline Bytes Bmp8(uint32_t w, uint32_t h, const Bytes& indices, const std::vector<Bytes>& palette) {
  const uint32_t stride = (w + 3) / 4 * 4;
  Bytes b = BmpHeaders(w, static_cast<int32_t>(h), 8, static_cast<uint32_t>(palette.size()), stride * h);
  for (const Bytes& c : palette) b.insert(b.end(), {c[2], c[1], c[0], 0});
  for (uint32_t r = 0; r < h; ++r) {
    const uint32_t y = h - 1 - r;
    for (uint32_t x = 0; x < stride; ++x) b.push_back(x < w ? indices[y * w + x] : 0);
  }
  return b;
}

constexpr uint32_t kDdpfAlpha = 0x1, kDdpfFourCc = 0x4, kDdpfRgb = 0x40;

// The 128 bytes before the data of a DDS file.
inline Bytes DdsHeader(uint32_t w, uint32_t h, uint32_t mips, uint32_t pfFlags, const char* fourCc, uint32_t bits,
                       uint32_t r, uint32_t g, uint32_t bl, uint32_t a) {
  Bytes b = {'D', 'D', 'S', ' '};
  Put32(b, 124);
  Put32(b, 0x1007 | (mips > 0 ? 0x20000 : 0));  // caps, height, width, pixel format (+ mip count)
  Put32(b, h);
  Put32(b, w);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, mips);
  for (int i = 0; i < 11; ++i) Put32(b, 0);
  Put32(b, 32);
  Put32(b, pfFlags);
  if (fourCc) b.insert(b.end(), fourCc, fourCc + 4);
  else Put32(b, 0);
  Put32(b, bits);
  Put32(b, r);
  Put32(b, g);
  Put32(b, bl);
  Put32(b, a);
  Put32(b, 0x1000 | (mips > 1 ? 0x400008 : 0));
  for (int i = 0; i < 4; ++i) Put32(b, 0);
  return b;
}

inline bool WriteFile(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace testimg
