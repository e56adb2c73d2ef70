// The screen buttons of the garage and the shops: plain records kept by value in maps keyed
// by their button number, all drawn through one shared sprite, and the operations the scenes
// perform on them.
#pragma once
#include <map>
#include <string>

#include "platform/Math.h"
#include "scenes/Placement.h"
#include "scenes/Selection.h"

class CTexturedObject;

struct ButtonRecord {
  // The position is the top-left corner in pixels with the depth; the box is the screen
  // rectangle as built (position, position + size) and does not follow a press.
  Placement placement;
  plat::Vec3 size;           // width, height, 0
  std::string caption;       // the scenes act on a decide by this word
  int number = 0;            // the key of the button in its map
  std::string textureFile;   // under the texture folder
  plat::Vec3 pressOffset{-2, -2, 0};
};

using ButtonMap = std::map<int, ButtonRecord>;
using ButtonSelection = SelectionOf<ButtonMap>;

// Every button of the garage and the shops has this size, stands at this depth and is drawn
// from "Button\" + a name + "Button.dds".
constexpr plat::Vec3 kButtonSize{160, 64, 0};
constexpr float kButtonDepth = 1.0f;

// Builds a button at (x, y) with the button depth, its box from the position and the size,
// and stores it under its number (replacing one of the same number).
ButtonRecord& AddButton(ButtonMap& buttons, int number, const std::string& caption, float x, float y,
                        const plat::Vec3& size, const std::string& textureFile);

// The button sets: the garage's main buttons (left) and part kinds (right); the shops' part
// kinds with "外に出る" (left) and their yes/no pair (right). Both shops have the same set.
void AddGarageButtons(ButtonMap& left, ButtonMap& right);
void AddShopButtons(ButtonMap& left, ButtonMap& right);

// One button on the sprite: its position, size and texture, then drawn. The sprite keeps the
// alpha the scene gives it.
void DrawButton(CTexturedObject& sprite, const ButtonRecord& button);
void DrawButton(CTexturedObject& sprite, const ButtonMap& buttons, const ButtonSelection& selection);
// Every button of the map in number order.
void DrawButtons(CTexturedObject& sprite, const ButtonMap& buttons);

// A press moves the button by minus its press offset (2 px right and down); a release moves
// it back.
void PressButton(ButtonRecord& button);
void ReleaseButton(ButtonRecord& button);
void PressButton(ButtonMap& buttons, const ButtonSelection& selection);
void ReleaseButton(ButtonMap& buttons, const ButtonSelection& selection);

// The cursor on the button's centre: position + size / 2, where the button now stands.
void PlaceCursorOnButton(CTexturedObject& cursor, const ButtonRecord& button);
void PlaceCursorOnButton(CTexturedObject& cursor, const ButtonMap& buttons, const ButtonSelection& selection);
