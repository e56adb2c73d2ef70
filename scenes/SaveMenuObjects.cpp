/*
 * Keeps one table menu, initialised on construction and cleared just before it is freed.
 */
#include "scenes/SaveMenuObjects.h"

#include "engine/TableMenu.h"

SaveMenuObjects::SaveMenuObjects() {
  sceneMenus.push_back(std::make_unique<CTableMenu>());
  sceneMenus[0]->InitDeviceObjects();
}

// Its rows go with it.
SaveMenuObjects::~SaveMenuObjects() {
  if (!sceneMenus.empty()) sceneMenus[0]->DeleteAll();
}
