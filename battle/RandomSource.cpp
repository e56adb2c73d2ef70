/*
 * Keeps one generator for the whole program, the C library's unless replaced, so seeding from any
 * source restarts the sequence for all of them.
 */
#include "battle/RandomSource.h"

#include <cstdlib>

#include "platform/Clock.h"

namespace {

void LibrarySeed(unsigned seed) { std::srand(seed); }
int LibraryDraw() { return std::rand(); }

RandomGenerator& Generator() {
  static RandomGenerator generator{LibrarySeed, LibraryDraw};
  return generator;
}

}  // namespace

RandomSource::RandomSource() { SeedRandom(); }

void RandomSource::SeedRandom() { Generator().seed(static_cast<unsigned>(plat::WallClockSeconds())); }

float RandomSource::RandomBetween(float scale, float low, float high) {
  const float from = scale * low, to = scale * high;
  // Scale 2 with -1 and 1 spans -2 to 2; a draw of 150 leaves 49, giving -0.04.
  return from + static_cast<float>(Generator().draw() % 101) * 0.01f * (to - from);
}

void RandomSource::SetGenerator(RandomGenerator generator) {
  if (!generator.seed || !generator.draw) generator = {LibrarySeed, LibraryDraw};
  Generator() = generator;
}
