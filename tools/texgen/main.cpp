// texgen: writes the game's textures in the formats their names ask for.
//
//   texgen convert <in.png> <out.tga|out.bmp|out.dds>
//       a picture rasterised from SVG, written as 32-bit TGA, 24-bit BMP or 32-bit DDS
//   texgen noise <out> <size> <seed> <r> <g> <b> <r2> <g2> <b2>
//       a tileable fractal noise between two colours (ground and wall textures of the models)
//
// TGA: uncompressed true colour with alpha, rows bottom-up. BMP: BI_RGB 24 bits, bottom-up.
// DDS: uncompressed A8R8G8B8, one mip level. Output depends only on the input pixels.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Image {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;  // rows top-down
};

void Put16(std::vector<uint8_t>& b, unsigned v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

std::vector<uint8_t> Tga(const Image& im) {
  std::vector<uint8_t> b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Put16(b, unsigned(im.w));
  Put16(b, unsigned(im.h));
  b.push_back(32);
  b.push_back(8);  // eight alpha bits, origin bottom-left
  for (int y = im.h - 1; y >= 0; --y)
    for (int x = 0; x < im.w; ++x) {
      const uint8_t* p = &im.rgba[size_t(y * im.w + x) * 4];
      b.insert(b.end(), {p[2], p[1], p[0], p[3]});
    }
  return b;
}

std::vector<uint8_t> Bmp(const Image& im) {
  int stride = (im.w * 3 + 3) & ~3;
  uint32_t size = uint32_t(54 + stride * im.h);
  std::vector<uint8_t> b = {'B', 'M'};
  Put32(b, size);
  Put32(b, 0);
  Put32(b, 54);
  Put32(b, 40);
  Put32(b, uint32_t(im.w));
  Put32(b, uint32_t(im.h));
  Put16(b, 1);
  Put16(b, 24);
  Put32(b, 0);
  Put32(b, uint32_t(stride * im.h));
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, 0);
  Put32(b, 0);
  for (int y = im.h - 1; y >= 0; --y) {
    for (int x = 0; x < im.w; ++x) {
      const uint8_t* p = &im.rgba[size_t(y * im.w + x) * 4];
      // Alpha over black: BMP keeps no alpha.
      b.insert(b.end(), {uint8_t(p[2] * p[3] / 255), uint8_t(p[1] * p[3] / 255), uint8_t(p[0] * p[3] / 255)});
    }
    for (int k = im.w * 3; k < stride; ++k) b.push_back(0);
  }
  return b;
}

std::vector<uint8_t> Dds(const Image& im) {
  std::vector<uint8_t> b = {'D', 'D', 'S', ' '};
  Put32(b, 124);
  Put32(b, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000);  // caps, height, width, pitch, pixel format
  Put32(b, uint32_t(im.h));
  Put32(b, uint32_t(im.w));
  Put32(b, uint32_t(im.w * 4));
  Put32(b, 0);   // depth
  Put32(b, 0);   // mip levels
  for (int i = 0; i < 11; ++i) Put32(b, 0);
  Put32(b, 32);  // pixel format size
  Put32(b, 0x1 | 0x40);  // alpha pixels, RGB
  Put32(b, 0);
  Put32(b, 32);
  Put32(b, 0x00FF0000);
  Put32(b, 0x0000FF00);
  Put32(b, 0x000000FF);
  Put32(b, 0xFF000000);
  Put32(b, 0x1000);  // texture
  for (int i = 0; i < 4; ++i) Put32(b, 0);
  for (int y = 0; y < im.h; ++y)
    for (int x = 0; x < im.w; ++x) {
      const uint8_t* p = &im.rgba[size_t(y * im.w + x) * 4];
      b.insert(b.end(), {p[2], p[1], p[0], p[3]});
    }
  return b;
}

bool EndsWith(const std::string& s, const char* e) {
  size_t n = std::strlen(e);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != e[i]) return false;
  return true;
}

int Write(const std::string& path, const Image& im) {
  std::vector<uint8_t> bytes;
  if (EndsWith(path, ".tga")) bytes = Tga(im);
  else if (EndsWith(path, ".bmp")) bytes = Bmp(im);
  else if (EndsWith(path, ".dds")) bytes = Dds(im);
  else {
    std::fprintf(stderr, "texgen: %s: no known picture format in the name\n", path.c_str());
    return 1;
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
    std::fprintf(stderr, "texgen: cannot write %s\n", path.c_str());
    if (f) std::fclose(f);
    return 1;
  }
  std::fclose(f);
  return 0;
}

// Tileable value noise: a lattice of random values that wraps at `period` cells.
float Lattice(int x, int y, int period, unsigned seed) {
  x = ((x % period) + period) % period;
  y = ((y % period) + period) % period;
  unsigned h = unsigned(x) * 374761393u + unsigned(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}
float Smooth(float t) { return t * t * (3 - 2 * t); }
float Noise(float x, float y, int period, unsigned seed) {
  int ix = int(std::floor(x)), iy = int(std::floor(y));
  float fx = Smooth(x - float(ix)), fy = Smooth(y - float(iy));
  float a = Lattice(ix, iy, period, seed), b = Lattice(ix + 1, iy, period, seed);
  float c = Lattice(ix, iy + 1, period, seed), d = Lattice(ix + 1, iy + 1, period, seed);
  return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
}

int MakeNoise(int argc, char** argv) {
  if (argc != 11) {
    std::fprintf(stderr, "usage: texgen noise <out> <size> <seed> <r> <g> <b> <r2> <g2> <b2>\n");
    return 2;
  }
  int size = std::atoi(argv[3]);
  unsigned seed = unsigned(std::atoi(argv[4]));
  float c1[3], c2[3];
  for (int i = 0; i < 3; ++i) {
    c1[i] = float(std::atof(argv[5 + i]));
    c2[i] = float(std::atof(argv[8 + i]));
  }
  Image im;
  im.w = im.h = size;
  im.rgba.resize(size_t(size * size) * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float v = 0, amp = 0.5f, total = 0;
      for (int o = 0; o < 5; ++o) {
        int period = 4 << o;
        float s = float(period) / float(size);
        v += amp * Noise(float(x) * s, float(y) * s, period, seed + unsigned(o));
        total += amp;
        amp *= 0.5f;
      }
      v /= total;
      uint8_t* p = &im.rgba[size_t(y * size + x) * 4];
      for (int i = 0; i < 3; ++i) p[i] = uint8_t(std::lround(std::fmin(255.0f, (c1[i] + (c2[i] - c1[i]) * v))));
      p[3] = 255;
    }
  return Write(argv[2], im);
}

int Convert(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: texgen convert <in.png> <out>\n");
    return 2;
  }
  Image im;
  int n = 0;
  uint8_t* px = stbi_load(argv[2], &im.w, &im.h, &n, 4);
  if (!px) {
    std::fprintf(stderr, "texgen: cannot read %s: %s\n", argv[2], stbi_failure_reason());
    return 1;
  }
  im.rgba.assign(px, px + size_t(im.w * im.h) * 4);
  stbi_image_free(px);
  return Write(argv[3], im);
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "convert") return Convert(argc, argv);
  if (mode == "noise") return MakeNoise(argc, argv);
  std::fprintf(stderr, "usage: texgen convert <in.png> <out> | texgen noise <out> <size> <seed> <rgb> <rgb>\n");
  return 2;
}
