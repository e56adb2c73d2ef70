/*
 * Keeps the windows in a map ordered by key and passes input to the current one. The cursor keys
 * walk between windows while the current menu's depth is 0 and go to that menu otherwise. One font
 * object draws all labels and one cursor marks the current window. InvalidateDeviceObjects deletes
 * every window, so they must be added again afterwards.
 */
#include "engine/WindowMenu.h"

#include <algorithm>

int CWindowMenu::blinkRising = 0;

CWindowMenu::CWindowMenu()
    : labelText(new CTextFont("ＭＳ ゴシック", 14, TextStyle::Bold | TextStyle::Italic)), cursor(new CScreenQuad) {}

CWindowMenu::~CWindowMenu() {
  DeleteParts();
  ClearWindows();
}

// Nulling the pointers lets the destructor run this again after an explicit call; the other
// methods test them before use.
void CWindowMenu::DeleteParts() {
  delete cursor;
  delete labelText;
  cursor = nullptr;
  labelText = nullptr;
}

void CWindowMenu::ClearWindows() {
  for (auto& [key, window] : windows) {
    delete window->menu;
    delete window;
  }
  windows.clear();
  // The current window was one of the deleted entries, so it must be cleared with them.
  current = nullptr;
}

int CWindowMenu::InitDeviceObjects() {
  if (labelText) labelText->OneTimeInit();
  if (cursor) cursor->Init();
  return 0;
}

int CWindowMenu::RestoreDeviceObjects(plat::GfxDevice* dev) {
  device = dev;
  if (labelText) labelText->InitDeviceObjects(dev);
  if (cursor) cursor->LoadTexture("Cursor1.tga");
  CTableMenu::CreateSharedParts(dev);
  return 0;
}

int CWindowMenu::StartScene() {
  if (labelText) {
    labelText->SetColor(255, 255, 255, 255);
    // The label starts fully transparent, as does the cursor below; SetAlpha or AddAlpha brings
    // them up.
    labelText->SetAlpha(0);
  }
  if (cursor) {
    cursor->Place(0, 0, 0.9f, 28, 28, 0, 255, 0);
    cursor->SetAlpha(0);
  }
  return 0;
}

int CWindowMenu::InvalidateDeviceObjects() {
  // The menus let go of their device objects before ClearWindows deletes them and before the
  // shared parts are released.
  for (auto& [key, window] : windows)
    if (window->menu) window->menu->InvalidateDeviceObjects();
  ClearWindows();
  CTableMenu::ReleaseSharedParts();
  if (cursor) cursor->InvalidateDeviceObjects();
  if (labelText) labelText->InvalidateDeviceObjects();
  return 0;
}

void CWindowMenu::AddWindow(const std::string& label, float x, float y, float z, int key) {
  if (windows.count(key)) return;  // the first window of a key stays
  auto* window = new WindowEntry;
  window->label = label;
  // For a window at (100, 50) the cursor stands at (70, 44) and the menu at (100, 70).
  window->labelPosition = {x - 30, y - 6, z};
  window->position = {x, y, z};
  window->key = key;
  window->menu = new CTableMenu;
  window->menu->InitDeviceObjects();
  window->menu->CreateCursor();
  window->menu->Place(x, y + 20, z, 0);
  windows.emplace(key, window);
}

// Labels need not be unique: the map is walked in key order, so the lowest key wins.
WindowEntry* CWindowMenu::FirstWithLabel(const std::string& label) {
  for (auto& [key, window] : windows)
    if (window->label == label) return window;
  return nullptr;
}

void CWindowMenu::AddTable(const std::string& label, const std::string& tableName, const std::string& openerRow,
                           const std::string& parent, float marginX, float marginY, float width, float rowPitch) {
  if (WindowEntry* window = FirstWithLabel(label))
    window->menu->AddTable(tableName, openerRow, parent, marginX, marginY, width, rowPitch);
}

void CWindowMenu::AddRow(const std::string& label, const std::string& tableName, int index,
                         const std::string& rowName) {
  if (WindowEntry* window = FirstWithLabel(label)) window->menu->AddRow(tableName, index, rowName);
}

void CWindowMenu::SelectWindow(int key) {
  auto it = windows.find(key);
  // An unknown key leaves no current window; Decide, Cancel and the cursor keys then do nothing.
  current = it == windows.end() ? nullptr : it->second;
}

int CWindowMenu::UpdateFrame() {
  if (cursor) {
    cursor->Animate();
    const int a = cursor->GetAlpha();
    // The blink runs 255, 245 and so on down to 5, then 15 up to 255, and 25 steps of 10 meet both
    // ends exactly. A falling alpha off this grid is clamped at 0 and stays there until it is set
    // again.
    if (a == 255) {
      blinkRising = 0;
      cursor->SubAlpha(10);
    } else if (a == 5) {
      blinkRising = 1;
      cursor->AddAlpha(10);
    } else if (blinkRising) {
      cursor->AddAlpha(10);
    } else {
      cursor->SubAlpha(10);
    }
  }
  for (auto& [key, window] : windows) window->menu->UpdateFrame();
  return 0;
}

// Every label is drawn, but only the current window's menu, with the cursor after it.
int CWindowMenu::Render() {
  if (labelText) {
    for (auto& [key, window] : windows) {
      labelText->SetText(window->label);
      labelText->SetPosition(window->position.x, window->position.y);
      labelText->Draw(nullptr);
    }
  }
  if (current) {
    current->menu->Render();
    if (cursor) {
      cursor->SetPosition(current->labelPosition.x, current->labelPosition.y, current->labelPosition.z);
      cursor->Render();
    }
  }
  return 0;
}

int CWindowMenu::Decide() { return current ? current->menu->Decide() : 0; }

void CWindowMenu::Cancel() {
  if (current) current->menu->BackOrClose();
}

void CWindowMenu::CursorDown() {
  if (!current || windows.empty()) return;
  if (current->menu->GetMenuDepth() != 0) {
    current->menu->CursorDown();
    return;
  }
  // The map is sorted, so its last key is the largest.
  const int largest = windows.rbegin()->first;
  int k = current->key;
  // Keys are 1 or more; the walk is bounded so that other keys cannot make it endless.
  for (size_t step = 0; step <= static_cast<size_t>(std::max(largest, 1)) + 1; ++step) {
    // Steps over unused keys and wraps to 1: with keys 1 and 3, the window after 1 is 3 and the
    // one after 3 is 1.
    k = k + 1 > largest ? 1 : k + 1;
    if (windows.count(k)) {
      SelectWindow(k);
      return;
    }
  }
}

void CWindowMenu::CursorUp() {
  if (!current || windows.empty()) return;
  if (current->menu->GetMenuDepth() != 0) {
    current->menu->CursorUp();
    return;
  }
  const int largest = windows.rbegin()->first;
  int k = current->key;
  for (size_t step = 0; step <= static_cast<size_t>(std::max(largest, 1)) + 1; ++step) {
    // The reverse walk: with keys 1 and 4, going up from 1 wraps to 4, and from 4 it passes 3 and
    // 2 to reach 1.
    k = k == 1 ? largest : k - 1;
    if (windows.count(k)) {
      SelectWindow(k);
      return;
    }
  }
}

std::string CWindowMenu::GetSelection() const {
  if (!current) return std::string();
  return current->label + "：" + current->menu->GetSelectedRowName();
}

void CWindowMenu::SetAlpha(int a) {
  if (cursor) cursor->SetAlpha(a);
  if (labelText) labelText->SetColor(255, 255, 255, a);
  for (auto& [key, window] : windows) window->menu->SetAlpha(a);
  CTableMenu::SetSharedAlpha(a);
}

void CWindowMenu::AddAlpha(int step) {
  if (cursor) cursor->AddAlpha(step);
  if (labelText) labelText->AddAlpha(step);
  for (auto& [key, window] : windows) window->menu->AddAlpha(step);
  // Called once outside the loop, because the menus share these parts; inside it, three windows
  // would apply the step three times.
  CTableMenu::AddSharedAlpha(step);
}
