/*
 * Turns a tank's start pose into a fixed camera and finds where model boxes land on the screen
 * through it. The constructor takes the view and projection from a temporary tank; Project takes
 * the world matrix from a second one and hands all three to ProjectBox. InViewRegion judges the
 * resulting box, and TankAheadWithin searches over such projections.
 */
#include "tools/gamedatacheck/ChaseView.h"

#include <algorithm>

#include "battle/Tank.h"

namespace gamedatacheck {
namespace {

// A tank placed as the battle places it (position, angle, its reset), matrices up to date.
void Place(CTank& tank, const plat::Vec3& position, const plat::Vec3& angleDegrees) {
  tank.SetPosition(position.x, position.y, position.z);
  tank.SetRotationDegrees(angleDegrees);
  tank.Reset();
}

}  // namespace

ChaseView::ChaseView(const plat::Vec3& position, const plat::Vec3& angleDegrees) : position_(position), angle_(angleDegrees) {
  CTank viewer;
  Place(viewer, position, angleDegrees);
  // Copied by value, because the viewer tank is gone once the constructor returns.
  view_ = *viewer.GetViewMatrix();
  projection_ = *viewer.GetProjectionMatrix();
}

ScreenBox ChaseView::Project(const plat::Vec3& boxMin, const plat::Vec3& boxMax, const plat::Vec3& position,
                             const plat::Vec3& angleDegrees) const {
  CTank tank;
  Place(tank, position, angleDegrees);
  return ProjectBox(boxMin, boxMax, *tank.model.GetWorldMatrixPtr(), view_, projection_);
}

ScreenBox ChaseView::ProjectBox(const plat::Vec3& boxMin, const plat::Vec3& boxMax, const plat::Matrix& world,
                                const plat::Matrix& view, const plat::Matrix& projection) {
  const plat::Viewport viewport{0, 0, static_cast<uint32_t>(kScreenWidth), static_cast<uint32_t>(kScreenHeight), 0, 1};
  // The edges start inside out, so the first corner replaces all four.
  ScreenBox box{1e9f, 1e9f, -1e9f, -1e9f, true};
  for (int corner = 0; corner < 8; ++corner) {
    // Each bit of corner picks one axis: 5 (binary 101) gives max x, min y, max z.
    const plat::Vec3 local{corner & 1 ? boxMax.x : boxMin.x, corner & 2 ? boxMax.y : boxMin.y,
                           corner & 4 ? boxMax.z : boxMin.z};
    const plat::Vec3 seen = plat::Vec3TransformCoord(plat::Vec3TransformCoord(local, world), view);
    // Such a corner still stretches the rectangle, so the edges mean nothing unless inFront holds.
    if (seen.z <= 0.1f) box.inFront = false;
    const plat::Vec3 p = plat::Vec3Project(local, viewport, projection, view, world);
    box.left = std::min(box.left, p.x), box.right = std::max(box.right, p.x);
    box.top = std::min(box.top, p.y), box.bottom = std::max(box.bottom, p.y);
  }
  return box;
}

bool ChaseView::InViewRegion(const ScreenBox& box, float ownTop) {
  return box.inFront && box.left >= 0 && box.right <= kScreenWidth && box.top >= kHudBandBottom && box.bottom <= ownTop;
}

float ChaseView::TankAheadWithin(const plat::Vec3& boxMin, const plat::Vec3& boxMax, float row) {
  const ChaseView view({0, 0, 0}, {0, 0, 0});
  const auto topAt = [&](float ahead) { return view.Project(boxMin, boxMax, {0, 0, ahead}, {0, 180, 0}).top; };
  // The top rises up the screen as the tank goes away; halve the span where it crosses the row.
  float near = 0, far = 200;
  // For a limit of 11.9, the middles 100, 50, 25 and 12.5 pull far in, then 6.25 raises near.
  for (int i = 0; i < 40; ++i) {
    const float mid = (near + far) * 0.5f;
    (topAt(mid) >= row ? near : far) = mid;
  }
  // The near end has passed the test, unless it never left 0.
  return near;
}

}  // namespace gamedatacheck
