// A grunt: a fixed timed pattern of forward, back, a right turn and a pause, turning towards
// the player when the player comes within its sight range, firing while it holds a lock.
#pragma once
#include "battle/Tank.h"

class CZako : public CTank {
 public:
  CZako();
  void Think() override;
};
