/*
 * Steers an enemy round its route one point at a time and fires at whatever it has locked.
 */
#include "battle/RootTracer.h"

void CRootTracer::Think() {
  if (route.empty()) return;
  if (routeCursor >= route.size()) routeCursor = 0;
  plat::Vec3 d = route[routeCursor] - position;
  d.y = 0;
  // Height is left out; past the last point the cursor wraps to 0.
  if (plat::Vec3Length(d) < 1.0f) routeCursor = (routeCursor + 1) % route.size();
  TurnTowards(route[routeCursor]);
  // The first step only arms the drive.
  if (moveStep == 0) {
    moveStep = 1;
  } else if (moveStep == 1) {
    AddAction(TankAction::Forward, {0, 0, 0});
  }
  FireAtLocks();
}

int CRootTracer::Reset() {
  CTank::Reset();
  routeCursor = 0;
  return 0;
}
