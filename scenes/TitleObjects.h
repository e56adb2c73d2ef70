// The title's objects: made by the title's set-up, dropped whole by its teardown.
#pragma once
#include <memory>
#include <vector>

class CScreenQuad;
class CTextFont;
class CTableMenu;

struct TitleObjects {
  // Makes the picture, the prompt and the menu, each set up for the device.
  TitleObjects();
  ~TitleObjects();
  TitleObjects(const TitleObjects&) = delete;
  TitleObjects& operator=(const TitleObjects&) = delete;

  // Every drawable once, for the invalidation and the fade: visit(object).
  template <class Visit>
  void ForEachDrawable(Visit&& visit) {
    visit(*titlePicture);
    visit(*titlePrompt);
    visit(*sceneMenus[0]);
  }

  std::unique_ptr<CScreenQuad> titlePicture;
  std::unique_ptr<CTextFont> titlePrompt;
  // The title's table menu is element 0.
  std::vector<std::unique_ptr<CTableMenu>> sceneMenus;
};
