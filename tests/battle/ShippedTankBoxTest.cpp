// The shipped tank models fit the hit test: a tank box under 1.0 wide in x puts a shot
// anywhere inside it within 0.5 of a face, so no shot can sit inside a tank unhit.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/XMesh.h"

namespace {

TEST(ShippedTanks, BoxesAreNarrowerThanTwiceTheHitBand) {
  const std::filesystem::path folder = std::filesystem::path(TP_BINARY_DIR) / "GameData" / "XFile" / "Tank";
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << "the build makes " << folder;
  int models = 0;
  float narrowest = 1e9f, widest = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".x") continue;
    plat::MeshData data;
    std::string error;
    ASSERT_TRUE(plat::LoadXMeshFromFile(entry.path().string(), &data, &error)) << entry.path() << ": " << error;
    plat::Vec3 lo, hi;
    plat::ComputeBoundingBox(data.vertices.data(), data.vertices.size(), &lo, &hi);
    const float width = hi.x - lo.x;
    EXPECT_LT(width, 1.0f) << entry.path().filename();
    narrowest = std::min(narrowest, width);
    widest = std::max(widest, width);
    ++models;
  }
  EXPECT_GT(models, 0);
  std::printf("%d tank models, x widths %.4f to %.4f\n", models, narrowest, widest);
}

}  // namespace
