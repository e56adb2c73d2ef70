// Small services the scenes share: money, the sortie unit, the overlay slide, the volume fade.
#include "app/GameApp.h"
#include "engine/SoundManager.h"
#include "engine/TexturedObject.h"
#include "platform/Math.h"
#include "platform/Result.h"

void CGameApp::AddMoney(int amount) {
  // The whole amount is refused when it would pass the limit; spending is never refused,
  // even from above the limit (a save may hold more).
  if (amount < 0 || static_cast<long long>(money) + amount <= kMoneyLimit) money += amount;
}

int CGameApp::SelectSortieUnit() {
  // unitsByPilot orders by pilot name, so the first flagged unit is the one whose name
  // sorts first.
  for (const auto& [pilot, unit] : liveRecord.unitsByPilot) {
    if (unit && unit->sortieFlag != 0) {
      liveRecord.sortieUnit = unit;
      return S_OK;
    }
  }
  return E_FAIL;
}

int CGameApp::SlideOverlay(const float start[3], const float target[3], float factor) {
  switch (slidePhase) {
    case 0:
      SetOverlayPosition(start);
      for (int i = 0; i < 3; ++i) {
        slideCurrent[i] = start[i];
        slideTarget[i] = target[i];
      }
      slidePhase = 1;
      return 1;
    case 1: {
      for (int i = 0; i < 3; ++i) slideCurrent[i] += (slideTarget[i] - slideCurrent[i]) * factor;
      SetOverlayPosition(slideCurrent);
      for (int i = 0; i < 3; ++i) slideDelta[i] = target[i] - slideCurrent[i];
      if (plat::Vec3Length({slideDelta[0], slideDelta[1], slideDelta[2]}) <= 1.0f) {
        SetOverlayPosition(target);
        slidePhase = 2;
      }
      return 1;
    }
    default:
      slidePhase = 0;
      for (int i = 0; i < 3; ++i) slideCurrent[i] = slideTarget[i] = slideDelta[i] = 0.0f;
      return 0;
  }
}

void CGameApp::SetOverlayPosition(const float position[3]) {
  if (overlayQuad) overlayQuad->SetPosition(position[0], position[1], position[2]);
}

int CGameApp::StepVolumeFade(int target, FadeDirection direction, int step) {
  const int volume = soundManager->GetVolume();
  if (direction == kFadeUp) {
    if (target <= volume) {
      soundManager->SetVolume(target);
      return 0;
    }
    soundManager->AddVolume(step);
    return 1;
  }
  if (target >= volume) {
    soundManager->SetVolume(target);
    return 0;
  }
  soundManager->AddVolume(-step);
  return 1;
}
