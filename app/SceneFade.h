// The one fade of every scene. A fade moves a reference alpha towards a target. Once the
// reference has reached the target (going up: not below it; going down: not above it), every
// object the fade drives is set to the target and the fade returns 0. Until then each object
// gets +step (up) or -step (down) at most once per kFadeTickSeconds on the fade timer, which
// then restarts, and the fade returns 1 whether or not a tick was due.
//
// A scene names its reference and the objects it drives; the driving function is called
// with the one move of this call (a set or an add), which it hands to each object:
//
//   int CGameApp::TownMapFade(int target, FadeDirection direction, int step) {
//     return StepFade(sceneTimers[SceneTimer::Fade], townWindows->GetAlpha(), target, direction, step,
//                     [&](const FadeMove& move) {
//                       move(stageModel);
//                       move(townWindows);
//                     });
//   }
//
// A move applies to any object with SetAlpha (int) and AddAlpha (int), given as a pointer or a
// unique_ptr (null is passed over); to the message box (SetAlphaAll, AddAlphaAll); and, through
// Apply, to any setter and adder pair, such as the table menus' shared alpha.
#pragma once
#include <memory>

#include "app/SceneRoles.h"
#include "engine/Timer.h"

class CMsgBox;

// The move of one fade call for every driven object: set the alpha, or add to it.
struct FadeMove {
  bool set;   // true: alpha := value (the fade's end); false: alpha += value (one tick)
  int value;

  template <class T>
  void operator()(T* object) const {
    if (!object) return;
    if (set) object->SetAlpha(value);
    else object->AddAlpha(value);
  }
  template <class T>
  void operator()(const std::unique_ptr<T>& object) const {
    (*this)(object.get());
  }
  void operator()(CMsgBox* box) const;
  template <class Set, class Add>
  void Apply(Set&& setAlpha, Add&& addAlpha) const {
    if (set) setAlpha(value);
    else addAlpha(value);
  }
};

// One call of a fade (above): 1 while the reference is moving, 0 once all is set to target.
template <class Drive>
int StepFade(CTimer& timer, int reference, int target, FadeDirection direction, int step, Drive&& drive) {
  if (direction == kFadeUp ? target <= reference : target >= reference) {
    drive(FadeMove{true, target});
    return 0;
  }
  if (timer.GetElapsed() >= kFadeTickSeconds) {
    drive(FadeMove{false, direction == kFadeUp ? step : -step});
    timer.Reset();
  }
  return 1;
}
