/*
 * Builds the town map's camera, model and windows; mapItems starts empty.
 */
#include "scenes/TownMapObjects.h"

#include "engine/Camera.h"
#include "engine/Model.h"
#include "engine/WindowMenu.h"

TownMapObjects::TownMapObjects(plat::GfxDevice* device)
    : sceneCamera(std::make_unique<CCamera>()),
      stageModel(std::make_unique<CModel>()),
      townWindows(std::make_unique<CWindowMenu>()) {
  sceneCamera->InitDeviceObjects(device);
  stageModel->InitDeviceObjects();
  townWindows->InitDeviceObjects();
}

// Defined here because unique_ptr needs the complete classes to delete them.
TownMapObjects::~TownMapObjects() = default;
