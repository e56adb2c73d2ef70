// The objects of the story scene (the prologue and the ending): made by its set-up, dropped
// whole by its teardown.
#pragma once
#include <memory>

namespace plat {
class GfxDevice;
}
class CModel;
class CCamera;

struct StoryObjects {
  explicit StoryObjects(plat::GfxDevice* device);
  ~StoryObjects();
  StoryObjects(const StoryObjects&) = delete;
  StoryObjects& operator=(const StoryObjects&) = delete;

  // The turning player model.
  std::unique_ptr<CModel> storyModel;
  std::unique_ptr<CCamera> sceneCamera;
};
