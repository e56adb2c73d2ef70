/*
 * Holds a tree of named menu tables and walks it with a current table and a current row. AddTable
 * and AddRow build the tree, Place resets the walk, Decide opens the root or the child attached to
 * the current row, Back climbs up, and Render draws the whole path from the root to the current
 * table. A null currentTable means the menu is closed: cursor moves do nothing and Render returns
 * E_FAIL. Each menu owns its tables, rows and cursor, while the frame, the text and the blink
 * direction are static, so changing them affects every menu.
 */
#include "engine/TableMenu.h"

#include <vector>

#include "platform/Result.h"

CScreenQuad* CTableMenu::sharedFrame = nullptr;
CTextFont* CTableMenu::sharedText = nullptr;
plat::GfxDevice* CTableMenu::sharedDevice = nullptr;
int CTableMenu::blinkRising = 0;

namespace {
constexpr float kTextPitch = 24.0f;  // pixels per row of text, whatever the frame's pitch
}

void CTableMenu::CreateSharedParts(plat::GfxDevice* device) {
  ReleaseSharedParts();  // made once per scene; a second call replaces the parts
  sharedDevice = device;
  sharedText = new CTextFont("ＭＳ Ｐゴシック", 14, TextStyle::Bold);
  sharedText->OneTimeInit();
  sharedText->InitDeviceObjects(device);
  sharedFrame = new CScreenQuad;
  sharedFrame->Init();
  sharedFrame->LoadTexture("MenuFrame1.tga");
}

void CTableMenu::CreateCursor() {
  // Deleting the old cursor first allows repeated calls; on the first call it is null and delete
  // does nothing.
  delete cursor;
  cursor = new CScreenQuad;
  cursor->Init();
  cursor->LoadTexture("MenuCursor1.tga");
}

int CTableMenu::InvalidateDeviceObjects() {
  if (cursor) cursor->InvalidateDeviceObjects();
  return 0;
}

int CTableMenu::ReleaseSharedParts() {
  if (sharedText) sharedText->InvalidateDeviceObjects();
  if (sharedFrame) sharedFrame->InvalidateDeviceObjects();
  delete sharedText;
  delete sharedFrame;
  // Every menu tests these static pointers before use, so they must not be left pointing at
  // deleted objects.
  sharedText = nullptr;
  sharedFrame = nullptr;
  return 0;
}

int CTableMenu::DeleteAll() {
  for (auto& [name, table] : tables) delete table;
  for (auto& [name, tableRows] : rows)
    for (auto& [index, row] : tableRows) delete row;
  tables.clear();
  rows.clear();
  // Both pointed into the maps just emptied; null also marks the menu as closed.
  currentTable = nullptr;
  currentRow = nullptr;
  delete cursor;
  cursor = nullptr;
  return 0;
}

void CTableMenu::AddTable(const std::string& name, const std::string& openerRow, const std::string& parent,
                          float marginX, float marginY, float width, float rowPitch) {
  if (tables.count(name)) return;  // the first table of a name stays
  auto* table = new TableDef{name, openerRow, parent, 1, marginX, marginY, width, rowPitch};
  // Depth: one more per ancestor. A parent not added yet ends the count there.
  int depth = 1;
  const TableDef* hand = table;
  // A root gets depth 1, its child 2, a grandchild 3. The depth is not computed again later, so
  // parents have to be added before their children. The comparison with the table count ends the
  // walk if tables name each other as parents.
  while (hand->parent != "Nothing" && depth <= static_cast<int>(tables.size()) + 1) {
    auto it = tables.find(hand->parent);
    if (it == tables.end()) break;
    hand = it->second;
    ++depth;
  }
  table->depth = depth;
  tables.emplace(name, table);
  // The empty row map is created with its table, which is why AddRow ignores a table that has not
  // been added.
  rows.emplace(name, std::map<int, MenuRow*>());
}

// A second row with the same index is ignored. Indexes should run from 1 without gaps: Decide
// starts at row 1, the cursor moves take the row count as the last index, and Render derives the
// bar's position from the index.
void CTableMenu::AddRow(const std::string& tableName, int index, const std::string& rowName) {
  auto it = rows.find(tableName);
  if (it == rows.end() || it->second.count(index)) return;
  it->second.emplace(index, new MenuRow{rowName, index, 1});
}

void CTableMenu::DisableRow(const std::string& tableName, const std::string& rowName) {
  auto it = rows.find(tableName);
  if (it == rows.end()) return;
  for (auto& [index, row] : it->second) {
    // Only the first match in index order is disabled. The cursor can still stand on such a row,
    // but Decide refuses it and GetSelectedRowName returns an empty string for it.
    if (row->name == rowName) {
      row->enabled = 0;
      return;
    }
  }
}

int CTableMenu::Place(float x, float y, float z, int a) {
  position = {x, y, z};
  alpha = a;
  // With nothing current, the next Decide opens the root table.
  currentTable = nullptr;
  currentRow = nullptr;
  if (sharedText) sharedText->SetColor(255, 255, 255, 255);
  if (sharedFrame) sharedFrame->SetColor(255, 255, 255, 255);
  if (cursor) cursor->SetColor(255, 255, 255, 255);
  return 0;
}

int CTableMenu::UpdateFrame() {
  if (sharedFrame) sharedFrame->Animate();
  if (!cursor) return 0;
  cursor->Animate();
  const int a = cursor->GetAlpha();
  // The cursor's alpha falls from 255 by tens to 5, then climbs back. The turns are found by exact
  // comparison, which works because 255 and 5 are a multiple of 10 apart; a different step needs
  // matching limits.
  if (a == 255) blinkRising = 0;
  if (a == 5) blinkRising = 1;
  if (blinkRising) cursor->AddAlpha(10);
  else cursor->SubAlpha(10);
  return 0;
}

// Returns 1 when a table was opened, and 0 when the row is disabled or no table hangs from it.
int CTableMenu::Decide() {
  if (currentRow && !currentRow->enabled) return 0;
  TableDef* next = nullptr;
  int previousDepth = 0;
  if (!currentTable) {
    for (auto& [name, table] : tables)
      if (table->parent == "Nothing") {
        next = table;
        break;
      }
  } else {
    if (!currentRow) return 0;
    // Both the opening row and the parent must match, so rows of the same name in different tables
    // can open different children.
    for (auto& [name, table] : tables)
      if (table->openerRow == currentRow->name && table->parent == currentTable->name) {
        next = table;
        break;
      }
    previousDepth = currentTable->depth;
  }
  if (!next) return 0;
  currentTable = next;
  if (previousDepth >= next->depth) return 1;
  auto& tableRows = rows[next->name];
  auto first = tableRows.find(1);
  if (first != tableRows.end()) currentRow = first->second;
  CursorFull();
  return 1;
}

void CTableMenu::Back() {
  if (!currentTable) return;
  auto parentRows = rows.find(currentTable->parent);
  if (parentRows != rows.end()) {
    // The cursor returns to the row that opened the table being left. For a root no parent rows
    // are found, so the table stays open and only the cursor's alpha is reset.
    for (auto& [index, row] : parentRows->second)
      if (row->name == currentTable->openerRow) {
        currentRow = row;
        break;
      }
    currentTable = tables[currentTable->parent];
  }
  CursorFull();
}

void CTableMenu::BackOrClose() {
  if (!currentTable) return;
  // A root, or a table whose parent was never added, has nowhere to go back to, so the menu
  // closes.
  if (currentTable->parent != "Nothing" && tables.count(currentTable->parent)) {
    Back();
  } else {
    currentTable = nullptr;
    currentRow = nullptr;
  }
}

void CTableMenu::SelectIndex(int index) {
  if (!currentTable) return;
  auto& tableRows = rows[currentTable->name];
  auto it = tableRows.find(index);
  // An index with no row leaves the current row unchanged.
  if (it != tableRows.end()) currentRow = it->second;
  CursorFull();
}

void CTableMenu::CursorDown() {
  if (!currentTable) return;
  const int i = currentRow ? currentRow->index : 0;
  const int n = static_cast<int>(rows[currentTable->name].size());
  // Wraps past the end: with 3 rows, row 2 leads to 3 and row 3 to 1. With no current row i is 0,
  // so the move lands on row 1.
  SelectIndex(n < i + 1 ? 1 : i + 1);
}

void CTableMenu::CursorUp() {
  if (!currentTable) return;
  const int i = currentRow ? currentRow->index : 0;
  const int n = static_cast<int>(rows[currentTable->name].size());
  // Wraps past the top: with 3 rows, row 1 leads to 3, and so does having no current row.
  SelectIndex(i - 1 < 1 ? n : i - 1);
}

std::string CTableMenu::GetSelection() const {
  if (!currentTable) return std::string();
  // With no enabled row current, the result is the table name and the colon with nothing after it.
  return currentTable->name + "：" + GetSelectedRowName();
}

std::string CTableMenu::GetSelectedRowName() const {
  if (!currentRow || !currentRow->enabled) return std::string();
  return currentRow->name;
}

int CTableMenu::Render() {
  if (!currentTable) return E_FAIL;
  // The open path from the current table up to the root, drawn from the root down.
  openPath_.clear();
  // The size test ends the climb if the parents form a loop.
  for (const TableDef* t = currentTable; t && openPath_.size() <= tables.size();) {
    openPath_.push_back(t);
    auto it = tables.find(t->parent);
    t = it == tables.end() ? nullptr : it->second;
  }
  float x = position.x, y = position.y, z = position.z;
  plat::Rect cursorRect;
  for (auto level = openPath_.rbegin(); level != openPath_.rend(); ++level) {
    const TableDef* t = *level;
    const auto rowsIt = rows.find(t->name);
    const int n = rowsIt == rows.end() ? 0 : static_cast<int>(rowsIt->second.size());
    if (sharedFrame) {
      sharedFrame->SetPosition(x, y, z);
      sharedFrame->SetSize(t->width, n * t->rowPitch, 0);
      sharedFrame->Render();
    }
    plat::Rect rect;
    rect.left = static_cast<int>(x + t->marginX);
    rect.top = static_cast<int>(y + t->marginY);
    rect.right = static_cast<int>(x + t->width - t->marginX);
    rect.bottom = static_cast<int>(y + n * t->rowPitch - t->marginY);
    if (t == currentTable) cursorRect = rect;
    if (sharedText && rowsIt != rows.end()) {
      int k = 0;
      for (const auto& [index, row] : rowsIt->second) {
        plat::Rect rowRect = rect;
        rowRect.top += static_cast<int>(k * kTextPitch);
        rowRect.bottom += static_cast<int>(k * kTextPitch);
        ++k;
        // The text object is shared, so its alpha is put back after each row. A disabled row is
        // drawn 90 lower, 165 instead of 255; at 90 or less it is not dimmed, which keeps the
        // value above 0.
        const int a = sharedText->GetAlpha();
        if (!row->enabled && a > 90) sharedText->SetAlpha(a - 90);
        sharedText->SetText(row->name);
        sharedText->Draw(&rowRect);
        sharedText->SetAlpha(a);
      }
    }
    // The next level sits to the right of this one and 28 pixels higher: after a table 150 wide at
    // (100, 200) comes one at (250, 172). Only the root uses the z given to Place.
    x += t->width;
    y -= 28;
    z = 0.9f;
  }
  // Drawn after all the levels, using the rectangle saved for the current table. With its top at
  // 100, row 3 puts the bar at 100 + 2 * 24 = 148.
  if (cursor && currentRow) {
    cursor->SetPosition(static_cast<float>(cursorRect.left),
                        static_cast<float>(cursorRect.top) + (currentRow->index - 1) * kTextPitch, 0.9f);
    cursor->SetSize(static_cast<float>(cursorRect.right - cursorRect.left), kTextPitch, 0);
    cursor->Render();
  }
  return 0;
}

void CTableMenu::SetAlpha(int a) {
  alpha = a;
  if (cursor) cursor->SetAlpha(a);
}

// Only the cursor's alpha changes; the alpha member keeps what Place or SetAlpha last stored.
void CTableMenu::AddAlpha(int step) {
  if (cursor) cursor->AddAlpha(step);
}

void CTableMenu::SubAlpha(int step) {
  if (cursor) cursor->SubAlpha(step);
}

void CTableMenu::SetSharedAlpha(int a) {
  if (sharedFrame) sharedFrame->SetAlpha(a);
  if (sharedText) sharedText->SetAlpha(a);
}

// Frame and text take the same step so that they fade together; GetSharedAlpha reads the frame's
// value alone.
void CTableMenu::AddSharedAlpha(int step) {
  if (sharedFrame) sharedFrame->AddAlpha(step);
  if (sharedText) sharedText->AddAlpha(step);
}

void CTableMenu::SubSharedAlpha(int step) {
  if (sharedFrame) sharedFrame->SubAlpha(step);
  if (sharedText) sharedText->SubAlpha(step);
}
