// The town map's objects: made by the town map's set-up, dropped whole by its teardown.
#pragma once
#include <map>
#include <memory>

#include "data/GameRecord.h"

namespace plat {
class GfxDevice;
}
class CCamera;
class CModel;
class CWindowMenu;

struct TownMapObjects {
  explicit TownMapObjects(plat::GfxDevice* device);
  ~TownMapObjects();
  TownMapObjects(const TownMapObjects&) = delete;
  TownMapObjects& operator=(const TownMapObjects&) = delete;

  // Every drawable once, for the invalidation and the fade: visit(object).
  template <class Visit>
  void ForEachDrawable(Visit&& visit) {
    visit(*stageModel);
    visit(*townWindows);
  }

  std::unique_ptr<CCamera> sceneCamera;
  // The map model.
  std::unique_ptr<CModel> stageModel;
  // The place windows of the town map.
  std::unique_ptr<CWindowMenu> townWindows;
  // The places of the town map by tab stop, read from the map-item master at every entry.
  std::map<int, MapItemRecord> mapItems;
};
