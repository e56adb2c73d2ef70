/*
 * Makes the camera, model and sprite and readies each before the scene can use them.
 */
#include "scenes/PartBench.h"

#include "engine/Camera.h"
#include "engine/Model.h"
#include "engine/TexturedObject.h"

PartBench::PartBench(plat::GfxDevice* device)
    : sceneCamera(std::make_unique<CCamera>()),
      partModel(std::make_unique<CModel>()),
      buttonSprite(std::make_unique<CScreenQuad>()) {
  sceneCamera->InitDeviceObjects(device);
  partModel->InitDeviceObjects();
  buttonSprite->Init();
}

// Defaulted here, where the owned types are complete.
PartBench::~PartBench() = default;
