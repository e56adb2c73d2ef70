/*
 * Builds the title's picture, prompt and single menu; the menu must be pushed before element 0 is
 * used, here or in ForEachDrawable.
 */
#include "scenes/TitleObjects.h"

#include "engine/TableMenu.h"
#include "engine/TextFont.h"
#include "engine/TexturedObject.h"

TitleObjects::TitleObjects()
    : titlePicture(std::make_unique<CScreenQuad>()),
      titlePrompt(std::make_unique<CTextFont>("Script", 24, TextStyle::Bold)) {
  titlePicture->Init();
  titlePrompt->OneTimeInit();
  sceneMenus.push_back(std::make_unique<CTableMenu>());
  sceneMenus[0]->InitDeviceObjects();
}

TitleObjects::~TitleObjects() = default;
