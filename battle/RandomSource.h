// The coins' random numbers: the C library's generator, seeded with the wall clock's whole
// seconds whenever a source is made, so that draws made within one second repeat. Tests put
// a generator of their own in its place (and set the wall clock, platform/Clock.h).
#pragma once

// The generator behind every RandomSource: a seeding and a drawing function.
struct RandomGenerator {
  void (*seed)(unsigned seed) = nullptr;
  int (*draw)() = nullptr;
};

class RandomSource {
 public:
  // Seeds the generator (SeedRandom).
  RandomSource();

  // Seeds the generator with the wall clock's seconds.
  void SeedRandom();
  // One of the 101 evenly spaced values from scale x low to scale x high (draw mod 101).
  float RandomBetween(float scale, float low, float high);

  // Replaces the generator of every source; a generator with a null function puts the C
  // library's srand and rand back.
  static void SetGenerator(RandomGenerator generator);
};
