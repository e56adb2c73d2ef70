/*
 * Runs one enemy step per call: the fire gate, then steering, then one phase of a driving cycle
 * kept in moveStep. The phases share aiTimers[0] and drive the tank only through actions, each
 * phase removing its own before the next begins.
 */
#include "battle/Zako.h"

CZako::CZako() { sightRange = 10.0f; }

void CZako::Think() {
  // The first step only arms the fire gate.
  if (fireStep == 0) {
    fireStep = 1;
  } else {
    FireAtLocks();
  }
  // Height is dropped, so only the level distance counts against sightRange.
  plat::Vec3 d = targetPosition - position;
  d.y = 0;
  if (plat::Vec3Length(d) < sightRange) TurnTowards(targetPosition);
  // Each phase lasts until the first update after its time.
  CTimer& timer = aiTimers[0];
  switch (moveStep) {
    case 0:
      timer.Start();
      AddAction(TankAction::Forward, {0, 0, 0});
      moveStep = 1;
      break;
    case 1:
      if (timer.GetElapsed() > 3.0f) {
        timer.Reset();
        RemoveAction(TankAction::Forward);
        AddAction(TankAction::Backward, {0, 0, 0});
        moveStep = 2;
      }
      break;
    case 2:
      if (timer.GetElapsed() > 1.0f) {
        timer.Reset();
        RemoveAction(TankAction::Backward);
        AddAction(TankAction::TurnRight, {0, 0, 0});
        moveStep = 3;
      }
      break;
    case 3:
      if (timer.GetElapsed() > 1.0f) {
        timer.Reset();
        RemoveAction(TankAction::TurnRight);
        AddAction(TankAction::NoTurn, {0, 0, 0});
        moveStep = 4;
      }
      break;
    case 4:
      // The next call runs case 0 and drives forward again; the four limits add up to 6.3.
      if (timer.GetElapsed() > 1.3f) {
        RemoveAction(TankAction::NoTurn);
        moveStep = 0;
      }
      break;
    default: break;
  }
}
