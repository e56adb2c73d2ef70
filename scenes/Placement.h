// Where a button or a model view stands. Buttons use the position (window pixels, x right,
// y down, and the depth) and their screen rectangle in the two box corners; model views use
// the world position, the rotation in degrees and their model's local bounding box.
#pragma once
#include "platform/Math.h"

struct Placement {
  plat::Vec3 position;
  plat::Vec3 rotation;
  plat::Vec3 boxMin;
  plat::Vec3 boxMax;
};
