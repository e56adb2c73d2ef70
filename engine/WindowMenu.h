// The labelled windows of the town map: each a place name drawn as text with a table menu
// that opens under it, keyed by the place's tab-stop number; a blinking cursor marks the
// current window.
#pragma once
#include <map>
#include <string>

#include "engine/TableMenu.h"

struct WindowEntry {
  std::string label;
  plat::Vec3 labelPosition{0, 0, 0};  // where the cursor stands: (x - 30, y - 6, z)
  plat::Vec3 position{0, 0, 0};       // the label's top-left
  CTableMenu* menu = nullptr;         // owned, placed at (x, y + 20, z)
  int key = 0;
};

class CWindowMenu {
 public:
  CWindowMenu();
  ~CWindowMenu();
  CWindowMenu(const CWindowMenu&) = delete;
  CWindowMenu& operator=(const CWindowMenu&) = delete;

  int InitDeviceObjects();
  int RestoreDeviceObjects(plat::GfxDevice* dev);
  int StartScene();
  int InvalidateDeviceObjects();
  void DeleteParts();

  void AddWindow(const std::string& label, float x, float y, float z, int key);
  void AddTable(const std::string& label, const std::string& tableName, const std::string& openerRow,
                const std::string& parent, float marginX, float marginY, float width, float rowPitch);
  void AddRow(const std::string& label, const std::string& tableName, int index, const std::string& rowName);
  void SelectWindow(int key);

  int UpdateFrame();
  int Render();
  int Decide();
  void Cancel();
  void CursorDown();
  void CursorUp();
  std::string GetSelection() const;
  void SetAlpha(int a);
  void AddAlpha(int step);
  int GetAlpha() const { return cursor ? cursor->GetAlpha() : 0; }

  plat::GfxDevice* device = nullptr;
  CTextFont* labelText = nullptr;  // owned
  CScreenQuad* cursor = nullptr;   // owned
  std::map<int, WindowEntry*> windows;
  WindowEntry* current = nullptr;

  static int blinkRising;

 private:
  WindowEntry* FirstWithLabel(const std::string& label);
  void ClearWindows();
};
