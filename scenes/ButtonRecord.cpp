/*
 * Fills the button maps from constant tables and draws, presses and points at their buttons. Each
 * table row passes through AddRows to AddButton, which builds the record and stores it in the map.
 * The overloads that take a map and a selection look the button up, do nothing if there is none,
 * and otherwise call the record version. All drawing shares one sprite, so its position, size and
 * texture are set again before each Render.
 */
#include "scenes/ButtonRecord.h"

#include "engine/TexturedObject.h"

namespace {

// Numbers must differ within a table and among tables filling the same map, or the later row
// replaces the earlier.
struct ButtonRow {
  int number;
  const char* caption;
  float x, y;
  const char* textureFile;
};

template <size_t N>
void AddRows(ButtonMap& buttons, const ButtonRow (&rows)[N]) {
  for (const ButtonRow& row : rows) AddButton(buttons, row.number, row.caption, row.x, row.y, kButtonSize, row.textureFile);
}

// Rows step by 80 pixels, leaving 16 between buttons 64 high. The garage scene compares these
// captions literally, so a changed word must change there too.
const ButtonRow kGarageLeft[] = {
    {1, "装備変更", 50, 50, "Button\\EquipChangeButton.dds"},
    {2, "出撃者変更", 50, 130, "Button\\SallyCharaChangeButton.dds"},
    {3, "外に出る", 50, 210, "Button\\ComeOutButton.dds"},
};
const ButtonRow kGarageRight[] = {
    {1, "武器", 230, 50, "Button\\ArmsButton.dds"},
    {2, "ボディ", 230, 130, "Button\\BodyButton.dds"},
    {3, "キャタピラ", 230, 210, "Button\\CaterpillarButton.dds"},
};
const ButtonRow kShopLeft[] = {
    {1, "武器", 50, 50, "Button\\ArmsButton.dds"},
    {2, "ボディ", 50, 130, "Button\\BodyButton.dds"},
    {3, "キャタピラ", 50, 210, "Button\\CaterpillarButton.dds"},
    {4, "外に出る", 50, 290, "Button\\ComeOutButton.dds"},
};
const ButtonRow kShopRight[] = {
    {1, "はい", 230, 50, "Button\\YesButton.dds"},
    {2, "いいえ", 230, 130, "Button\\NoButton.dds"},
};

}  // namespace

ButtonRecord& AddButton(ButtonMap& buttons, int number, const std::string& caption, float x, float y,
                        const plat::Vec3& size, const std::string& textureFile) {
  ButtonRecord button;
  button.caption = caption;
  button.number = number;
  button.placement.position = plat::Vec3(x, y, kButtonDepth);
  button.size = size;
  button.textureFile = textureFile;
  // A button at (50, 130) of kButtonSize gets the box (50, 130) to (210, 194), both at depth 1.
  button.placement.boxMin = button.placement.position;
  button.placement.boxMax = button.placement.position + size;
  // The reference points into the map and holds until that entry is erased. Replacing a number
  // assigns in place, so iterators to it stay valid.
  return buttons.insert_or_assign(number, std::move(button)).first->second;
}

void AddGarageButtons(ButtonMap& left, ButtonMap& right) {
  AddRows(left, kGarageLeft);
  AddRows(right, kGarageRight);
}

void AddShopButtons(ButtonMap& left, ButtonMap& right) {
  AddRows(left, kShopLeft);
  AddRows(right, kShopRight);
}

void DrawButton(CTexturedObject& sprite, const ButtonRecord& button) {
  const plat::Vec3& p = button.placement.position;
  sprite.SetPosition(p.x, p.y, p.z);
  sprite.SetSize(button.size.x, button.size.y, button.size.z);
  sprite.SetTexture(button.textureFile);
  sprite.Render();
}

void DrawButton(CTexturedObject& sprite, const ButtonMap& buttons, const ButtonSelection& selection) {
  if (HasSelection(buttons, selection)) DrawButton(sprite, (*selection)->second);
}

void DrawButtons(CTexturedObject& sprite, const ButtonMap& buttons) {
  for (const auto& [number, button] : buttons) DrawButton(sprite, button);
}

// Presses add up, so each needs one release: x goes 50, 52, then back to 50.
void PressButton(ButtonRecord& button) { button.placement.position -= button.pressOffset; }
void ReleaseButton(ButtonRecord& button) { button.placement.position += button.pressOffset; }

void PressButton(ButtonMap& buttons, const ButtonSelection& selection) {
  if (ButtonRecord* button = Selected(buttons, selection)) PressButton(*button);
}

void ReleaseButton(ButtonMap& buttons, const ButtonSelection& selection) {
  if (ButtonRecord* button = Selected(buttons, selection)) ReleaseButton(*button);
}

void PlaceCursorOnButton(CTexturedObject& cursor, const ButtonRecord& button) {
  const plat::Vec3 centre = button.placement.position + button.size / 2;
  cursor.SetPosition(centre.x, centre.y, centre.z);
}

void PlaceCursorOnButton(CTexturedObject& cursor, const ButtonMap& buttons, const ButtonSelection& selection) {
  if (HasSelection(buttons, selection)) PlaceCursorOnButton(cursor, (*selection)->second);
}
