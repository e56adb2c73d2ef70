// What the player sees at a battle's start: the chase camera of a tank standing at its start
// point, built by the game's own tank, and where a tank model's box falls on the 800 x 600
// screen through it. The head-up display's top band (the HP, the clock, "敵残数" and their
// digits) covers the rows above kHudBandBottom.
//
// The camera rides behind and above the tank (eye (0, 2.5, -3), look-at (0, 1, 0) in tank
// space, which the tank's scale of 1.25 makes (0, 3.125, -3.75) and (0, 1.25, 0) in the world)
// and looks down 26.6 degrees with a vertical field of view of 45 degrees: the top row of the
// screen looks down 4.1 degrees, row 70 8.9 degrees. So a shipped tank (its model 0.73 wide,
// 0.46 high and 0.95 long, 1.25 times that in the world) standing straight ahead on the same
// floor
//   - shows whole below the band (its top under row 70) within 11.9 ahead, and hides wholly
//     behind the band (its foot above row 70) beyond 15.5;
//   - shows whole on screen within 31.6 ahead, and is wholly above the screen beyond 39.7.
// The player's own tank covers the screen from row 346 down.
// TankAheadWithin gives these figures for any box; the check quotes them in its messages.
#pragma once
#include "platform/Math.h"

namespace gamedatacheck {

// The lowest row of the head-up display's top band: the HP's digits, 50 high from row 20.
constexpr float kHudBandBottom = 70.0f;
constexpr float kScreenWidth = 800.0f, kScreenHeight = 600.0f;

struct ScreenBox {
  float left = 0, top = 0, right = 0, bottom = 0;  // window pixels
  bool inFront = false;  // every corner in front of the camera
};

class ChaseView {
 public:
  // The camera of a tank at `position`, turned by `angleDegrees` as a stage file gives them.
  ChaseView(const plat::Vec3& position, const plat::Vec3& angleDegrees);

  // The screen rectangle of a tank model's local box (the model as the game draws it: turned
  // half round, scaled 1.25) for a tank at `position` turned by `angleDegrees`.
  ScreenBox Project(const plat::Vec3& boxMin, const plat::Vec3& boxMax, const plat::Vec3& position,
                    const plat::Vec3& angleDegrees) const;

  // Where the player's own tank (its box) shows: the lower edge of the view region.
  ScreenBox Own(const plat::Vec3& boxMin, const plat::Vec3& boxMax) const { return Project(boxMin, boxMax, position_, angle_); }

  // The screen rectangle of a local box drawn with `world` through a camera's view and
  // projection.
  static ScreenBox ProjectBox(const plat::Vec3& boxMin, const plat::Vec3& boxMax, const plat::Matrix& world,
                              const plat::Matrix& view, const plat::Matrix& projection);

  // Whether a box shows whole on screen below the band and above `ownTop` (the row of the
  // player's tank's top).
  static bool InViewRegion(const ScreenBox& box, float ownTop);

  // The farthest distance straight ahead at which a tank of this box, on the viewer's floor,
  // keeps its top at or below `row` (kHudBandBottom: below the band; 0: on screen).
  static float TankAheadWithin(const plat::Vec3& boxMin, const plat::Vec3& boxMax, float row);

 private:
  plat::Vec3 position_, angle_;
  plat::Matrix view_, projection_;
};

}  // namespace gamedatacheck
