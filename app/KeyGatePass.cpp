/*
 * Samples the gate's timer once, at construction, so reads within one pass agree even if the time
 * limit is reached midway.
 */
#include "app/KeyGatePass.h"

#include "app/SceneRoles.h"
#include "engine/Timer.h"

CKeyGatePass::CKeyGatePass(CTimer& gate, int* actionState)
    : gate_(gate), actionState_(actionState), open_(gate.GetElapsed() >= kKeyGateSeconds) {}

bool CKeyGatePass::Take(int entry) {
  if (!Held(entry)) return false;
  actionState_[entry] = 0;
  return true;
}

bool CKeyGatePass::Held(int entry) const { return open_ && actionState_[entry] != 0; }

void CKeyGatePass::Close() {
  if (open_) gate_.Reset();
}
