// The save menu's objects: made by the save menu's set-up, dropped whole by its teardown. Its
// one table menu is all it draws (a failed save is told with the game's first scene font).
#pragma once
#include <memory>
#include <vector>

class CTableMenu;

struct SaveMenuObjects {
  SaveMenuObjects();
  ~SaveMenuObjects();
  SaveMenuObjects(const SaveMenuObjects&) = delete;
  SaveMenuObjects& operator=(const SaveMenuObjects&) = delete;

  // The save menu's table menu is element 0.
  std::vector<std::unique_ptr<CTableMenu>> sceneMenus;
};
