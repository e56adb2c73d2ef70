// The cascading text menu: a tree of named tables with numbered rows, drawn as framed lists
// along the open path with a blinking cursor bar on the current row. The frame image and the
// text are shared by all table menus; each menu has its own cursor.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/TextFont.h"
#include "engine/TexturedObject.h"

struct TableDef {
  std::string name;
  std::string openerRow;  // the parent's row that opens this table
  std::string parent;     // "Nothing" for the root
  int depth = 1;
  float marginX = 0, marginY = 0;
  float width = 0;     // frame width, and how far the next level moves right
  float rowPitch = 0;  // frame height per row
};

struct MenuRow {
  std::string name;
  int index = 0;  // 1-based
  int enabled = 1;
};

class CTableMenu {
 public:
  CTableMenu() = default;
  ~CTableMenu() { DeleteAll(); }
  CTableMenu(const CTableMenu&) = delete;
  CTableMenu& operator=(const CTableMenu&) = delete;

  int InitDeviceObjects() { return 0; }
  static void CreateSharedParts(plat::GfxDevice* device);
  void CreateCursor();
  int InvalidateDeviceObjects();
  static int ReleaseSharedParts();
  int DeleteAll();

  void AddTable(const std::string& name, const std::string& openerRow, const std::string& parent, float marginX,
                float marginY, float width, float rowPitch);
  void AddRow(const std::string& tableName, int index, const std::string& rowName);
  void DisableRow(const std::string& tableName, const std::string& rowName);
  int Place(float x, float y, float z, int alpha);

  int UpdateFrame();
  int Decide();
  void Back();
  void BackOrClose();
  void CursorDown();
  void CursorUp();
  int IsCurrentRowEnabled() const { return currentRow ? currentRow->enabled : 0; }
  int GetRowIndex() const { return currentRow ? currentRow->index : 0; }
  int GetMenuDepth() const { return currentTable ? currentTable->depth : 0; }
  std::string GetSelection() const;
  std::string GetSelectedRowName() const;
  int Render();

  void SetAlpha(int a);
  int GetAlpha() const { return cursor ? cursor->GetAlpha() : 0; }
  void AddAlpha(int step);
  void SubAlpha(int step);
  static void SetSharedAlpha(int a);
  static void AddSharedAlpha(int step);
  static void SubSharedAlpha(int step);
  static int GetSharedAlpha() { return sharedFrame ? sharedFrame->GetAlpha() : 0; }

  CScreenQuad* cursor = nullptr;  // owned
  std::map<std::string, TableDef*> tables;
  std::map<std::string, std::map<int, MenuRow*>> rows;
  TableDef* currentTable = nullptr;
  MenuRow* currentRow = nullptr;
  plat::Vec3 position{0, 0, 0};
  int alpha = 0;

  static CScreenQuad* sharedFrame;
  static CTextFont* sharedText;
  static plat::GfxDevice* sharedDevice;
  static int blinkRising;

 private:
  void SelectIndex(int index);
  // Render's open path, kept so that drawing allocates nothing once it has been drawn.
  std::vector<const TableDef*> openPath_;
  void CursorFull() {
    if (cursor) cursor->SetAlpha(255);
  }
};
