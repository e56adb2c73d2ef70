// An enemy that drives round a closed route of points and fires at the player while it holds
// a lock. Without route points it is a plain enemy tank that does nothing by itself.
#pragma once
#include "battle/Tank.h"

class CRootTracer : public CTank {
 public:
  void Think() override;
  // Also back to the first route point.
  int Reset() override;
};
