/*
 * Creates and destroys the tank model where CModel is complete.
 */
#include "scenes/GarageObjects.h"

#include "engine/Model.h"

GarageObjects::GarageObjects() : tankModel(std::make_unique<CModel>()) { tankModel->InitDeviceObjects(); }

GarageObjects::~GarageObjects() = default;
