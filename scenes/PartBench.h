// The part bench: what the garage and both shops show parts and buttons with. The garage and
// each shop make one at their set-up and drop it whole at their teardown.
//
// The selections point into the maps: they are declared after them, so they go first.
#pragma once
#include <memory>

#include "scenes/ButtonRecord.h"
#include "scenes/ViewEntry.h"

namespace plat {
class GfxDevice;
}
class CCamera;
class CModel;
class CScreenQuad;

struct PartBench {
  explicit PartBench(plat::GfxDevice* device);
  ~PartBench();
  PartBench(const PartBench&) = delete;
  PartBench& operator=(const PartBench&) = delete;

  // Every drawable once, for the invalidation and the fade: visit(object).
  template <class Visit>
  void ForEachDrawable(Visit&& visit) {
    visit(*buttonSprite);
    visit(*partModel);
  }

  std::unique_ptr<CCamera> sceneCamera;
  // Loads and draws every part view in turn.
  std::unique_ptr<CModel> partModel;
  // Every button is drawn with this one sprite.
  std::unique_ptr<CScreenQuad> buttonSprite;
  // The maps are filled by the scene; a selection is none (nullopt) until the scene sets it.
  PartViewMap partViews;
  ButtonMap leftButtons;
  ButtonMap rightButtons;
  PartViewSelection selectedPartView;
  ButtonSelection selectedLeftButton;
  ButtonSelection selectedRightButton;
};
