// A benchmark's frame kept for a look: with TP_BENCH_FRAMES set to a folder, SaveBenchFrame
// writes the 800x600 RGBA rows there as <name>.ppm.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

inline void SaveBenchFrame(const char* name, const std::vector<uint8_t>& rgba) {
  const char* folder = std::getenv("TP_BENCH_FRAMES");
  if (!folder || rgba.size() != size_t{800} * 600 * 4) return;
  const std::string path = std::string(folder) + "/" + name + ".ppm";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fprintf(f, "P6 800 600 255\n");
    for (size_t i = 0; i < rgba.size(); i += 4) std::fwrite(&rgba[i], 1, 3, f);
    std::fclose(f);
  }
}
