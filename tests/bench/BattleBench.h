// What the battle benchmarks share: a small fixed random sequence, and straight shots from
// random points of an arena's open floor heading anywhere on the level.
#pragma once
#include <cstdint>

#include "battle/ShotLauncher.h"
#include "platform/Math.h"

struct BenchRandom {
  uint32_t state = 12345;
  float Next(float lo, float hi) {
    state = state * 1664525u + 1013904223u;
    return lo + (hi - lo) * float(state >> 8) / float(1u << 24);
  }
};

// A straight shot of damage 30 from 3 inside the area's x-z edges, 0.2 to 0.8 up.
inline FireParams RandomArenaShot(BenchRandom& random, const plat::Vec3& areaMin, const plat::Vec3& areaMax) {
  FireParams p;
  p.position = {random.Next(areaMin.x + 3, areaMax.x - 3), random.Next(0.2f, 0.8f),
                random.Next(areaMin.z + 3, areaMax.z - 3)};
  p.orientation = plat::QuaternionRotationYawPitchRoll(random.Next(0, 6.283f), 0, 0);
  p.damage = 30;
  return p;
}
