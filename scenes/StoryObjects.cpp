/*
 * Builds the story's model and camera and readies both at once; only the camera takes the device.
 */
#include "scenes/StoryObjects.h"

#include "engine/Camera.h"
#include "engine/Model.h"

StoryObjects::StoryObjects(plat::GfxDevice* device)
    : storyModel(std::make_unique<CModel>()), sceneCamera(std::make_unique<CCamera>()) {
  storyModel->InitDeviceObjects();
  sceneCamera->InitDeviceObjects(device);
}

StoryObjects::~StoryObjects() = default;
