// The garage's own objects beside its part bench (scenes/PartBench.h): the allied tanks and
// the sortie pilot's tank. Made by the garage's set-up, dropped whole by its teardown.
//
// The selections point into the maps: they are declared after them, so they go first.
#pragma once
#include <memory>

#include "scenes/ViewEntry.h"

class CModel;

struct GarageObjects {
  GarageObjects();
  ~GarageObjects();
  GarageObjects(const GarageObjects&) = delete;
  GarageObjects& operator=(const GarageObjects&) = delete;

  // Every drawable once, for the invalidation and the fade: visit(object).
  template <class Visit>
  void ForEachDrawable(Visit&& visit) {
    visit(*tankModel);
  }

  // Loads and draws every tank view in turn.
  std::unique_ptr<CModel> tankModel;
  TankViewMap tankViews;
  TankViewMap sortieView;
  TankViewSelection selectedTankView;
  TankViewSelection shownSortieView;
};
