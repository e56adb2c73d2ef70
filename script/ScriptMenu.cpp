// Script menus: the menu block of the script words, its items and their layout.
#include "data/NumberWord.h"
#include "platform/Result.h"
#include "script/MsgBox.h"

namespace {

// Chooses the cell size and origin in LayoutMenu and also the type its items are cast to, so the
// kind must match the menu's item type.
enum LayoutKind { kTextInFrame, kButtonInFrame, kButtonLeft };

// Gives 0 when ScanInt stores nothing.
int ReadInt(const std::string& word) {
  int value = 0;
  ScanInt(word, value);
  return value;
}

}  // namespace

int CMsgBox::ParseTextMenu() {
  const int hr = ParseMenuBlock(textMenu, true);
  // The layout runs only after the whole block has been read, since it needs the final columns,
  // rows and number of items.
  if (hr >= 0) LayoutMenu(textMenu, kTextInFrame);
  return hr;
}

int CMsgBox::ParseButtonMenuInFrame() {
  const int hr = ParseMenuBlock(buttonMenu, false);
  if (hr >= 0) LayoutMenu(buttonMenu, kButtonInFrame);
  return hr;
}

int CMsgBox::ParseButtonMenuLeft() {
  const int hr = ParseMenuBlock(buttonMenu, false);
  if (hr >= 0) LayoutMenu(buttonMenu, kButtonLeft);
  return hr;
}

// Expects the position on the opening "{" and leaves it on the closing "}", which StepScript's
// loop tests for. Running out of words at any point fails; items made by then stay in the menu and
// are freed by its next Clear.
int CMsgBox::ParseMenuBlock(CScriptMenu& menu, bool textItems) {
  if (wordPos >= words.size() || Word() != "{") return E_FAIL;
  if (NextWord() < 0) return E_FAIL;
  while (Word() != "}") {
    if (Word() == "フォーマット") {
      if (NextWord() < 0) return E_FAIL;
      menu.columns = ReadInt(Word());
      // Moves twice to skip the word between the numbers: "フォーマット 2 x 3" gives 2 columns and 3
      // rows.
      if (NextWord() < 0 || NextWord() < 0) return E_FAIL;
      menu.rows = ReadInt(Word());
    }
    if (Word() == "メニューアイテム") {
      if (NextWord() < 0) return E_FAIL;
      if (Word() == "{") {
        if (NextWord() < 0) return E_FAIL;
        // Items come in threes: label, id, target. The closing "}" is looked for only where a
        // label would start.
        while (Word() != "}") {
          const std::string label = Word();
          if (NextWord() < 0) return E_FAIL;
          const int id = ReadInt(Word());
          if (NextWord() < 0) return E_FAIL;
          const std::string target = Word();
          // A repeated id keeps its first item; the words of the later one are read and dropped.
          if (!menu.items.count(id)) {
            if (textItems) {
              auto* item = new ScriptTextItem;
              item->label = label;
              item->id = id;
              item->target = target;
              menu.items.emplace(id, item);
            } else {
              auto* item = new ScriptButtonItem;
              item->name = label;
              item->id = id;
              item->target = target;
              menu.items.emplace(id, item);
            }
          }
          if (NextWord() < 0) return E_FAIL;
        }
      }
    }
    // Moves past whatever was handled last: the row count, the inner "}" or a word that means
    // nothing here.
    if (NextWord() < 0) return E_FAIL;
  }
  return 0;
}

// Fills the grid row by row in the order of the map, so by ascending id and not by order in the
// script.
void CMsgBox::LayoutMenu(CScriptMenu& menu, int kind) {
  const int columns = menu.columns;
  const int rows = menu.rows;
  // A grid without columns or rows has no cells: its items stay at the grid's corner with no
  // size.
  const bool cells = columns > 0 && rows > 0;
  float width = 0, height = 0;
  float originX = 0, originY = 0;
  switch (kind) {
    case kTextInFrame:
      if (cells) width = boxSize.x / columns, height = boxSize.y / rows;
      originX = boxPos.x + 20, originY = boxPos.y + 10;
      break;
    case kButtonInFrame:
      if (cells) width = boxSize.x / columns, height = boxSize.y / rows;
      originX = boxPos.x, originY = boxPos.y;
      break;
    default:
      // Whole-number division: 7 rows give a height of 57. This grid starts at 0, 0 and does not
      // depend on the box.
      if (cells) width = static_cast<float>(150 / columns), height = static_cast<float>(400 / rows);
      break;
  }
  int k = 0;
  for (auto& [id, item] : menu.items) {
    // With 2 columns the fourth item (k = 3) lands in column 1, row 1.
    const int col = cells ? k % columns : 0;
    const int row = cells ? k / columns : 0;
    item->position = {originX + col * width, originY + row * height, 1.0f};
    if (kind == kTextInFrame) {
      auto* text = static_cast<ScriptTextItem*>(item);
      text->size = {width, height, 0};
      text->selectedAlpha = 255;
      text->normalAlpha = 180;
      text->alpha = text->normalAlpha;
    } else {
      static_cast<ScriptButtonItem*>(item)->size = {width, height, 0};
    }
    ++k;
  }
  // The item with the lowest id starts selected. For an empty menu begin() equals end(), which
  // HasCurrent catches.
  menu.current = menu.items.begin();
  if (menu.HasCurrent()) menu.current->second->alpha = menu.current->second->selectedAlpha;
}
