// Script menus: the block, its items and their layout over the box.
#include <gtest/gtest.h>

#include "tests/script/ScriptTestUtil.h"

namespace {

class ScriptMenu : public ScriptBoxTest {};

struct Cell {
  int id;
  float x, y, w, h;
};

void ExpectCells(const CScriptMenu& menu, const std::vector<Cell>& cells, bool text) {
  ASSERT_EQ(menu.items.size(), cells.size());
  for (const Cell& c : cells) {
    ASSERT_TRUE(menu.items.count(c.id)) << c.id;
    const ScriptMenuItem* item = menu.items.at(c.id);
    EXPECT_FLOAT_EQ(item->position.x, c.x) << c.id;
    EXPECT_FLOAT_EQ(item->position.y, c.y) << c.id;
    EXPECT_FLOAT_EQ(item->position.z, 1.0f) << c.id;
    const plat::Vec3 size = text ? static_cast<const ScriptTextItem*>(item)->size
                                 : static_cast<const ScriptButtonItem*>(item)->size;
    EXPECT_FLOAT_EQ(size.x, c.w) << c.id;
    EXPECT_FLOAT_EQ(size.y, c.h) << c.id;
  }
}

TEST_F(ScriptMenu, Layouts) {
  const char* items = "メニューアイテム { 三 3 $c 一 1 $a 二 2 $b } }";
  struct Case {
    std::string command;
    bool text;
    std::vector<Cell> cells;
  };
  const std::vector<Case> cases = {
      {"FontMenu { フォーマット 2 x 2 ", true,
       {{1, 250, 410, 256, 68}, {2, 506, 410, 256, 68}, {3, 250, 478, 256, 68}}},
      {"ButtonMenu { フォーマット 2 x 2 ", false,
       {{1, 230, 400, 256, 68}, {2, 486, 400, 256, 68}, {3, 230, 468, 256, 68}}},
      {"ButtonMenu Left { フォーマット 4 x 3 ", false,
       {{1, 0, 0, 37, 133}, {2, 37, 0, 37, 133}, {3, 74, 0, 37, 133}}},
      // Two columns, one row: the third item lies one row below the grid.
      {"FontMenu { フォーマット 2 x 1 ", true,
       {{1, 250, 410, 256, 136}, {2, 506, 410, 256, 136}, {3, 250, 546, 256, 136}}},
      // Words before the format are skipped.
      {"FontMenu { 何か 別の語 フォーマット 2 x 2 ", true,
       {{1, 250, 410, 256, 68}, {2, 506, 410, 256, 68}, {3, 250, 478, 256, 68}}},
      // No format, or 0 columns or rows: no cells, the items at the grid's corner.
      {"FontMenu { ", true, {{1, 250, 410, 0, 0}, {2, 250, 410, 0, 0}, {3, 250, 410, 0, 0}}},
      {"ButtonMenu Left { フォーマット 0 x 3 ", false,
       {{1, 0, 0, 0, 0}, {2, 0, 0, 0, 0}, {3, 0, 0, 0, 0}}},
      {"ButtonMenu { フォーマット 2 x 0 ", false,
       {{1, 230, 400, 0, 0}, {2, 230, 400, 0, 0}, {3, 230, 400, 0, 0}}},
      // An unknown style lays out as the in-frame style.
      {"ButtonMenu Top { フォーマット 2 x 2 ", false,
       {{1, 230, 400, 256, 68}, {2, 486, 400, 256, 68}, {3, 230, 468, 256, 68}}},
      {"FontMenu Top { フォーマット 2 x 2 ", true,
       {{1, 250, 410, 256, 68}, {2, 506, 410, 256, 68}, {3, 250, 478, 256, 68}}},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(Start(c.command + items + " 後"), 0) << c.command;
    const CScriptMenu& menu = c.text ? box_->textMenu : box_->buttonMenu;
    EXPECT_EQ(c.text ? box_->textMenuOpen : box_->buttonMenuOpen, 1) << c.command;
    ExpectCells(menu, c.cells, c.text);
    ASSERT_TRUE(menu.HasCurrent());
    EXPECT_EQ(menu.current->first, 1);
    EXPECT_EQ(box_->Word(), "後");  // the step took over after the block
    // An open menu holds the script.
    EXPECT_EQ(box_->StepScript(), 0);
    EXPECT_EQ(box_->Word(), "後");
    TearDown();
  }
}

TEST_F(ScriptMenu, TextItemsAndAlphas) {
  Start("FontMenu { フォーマット 2 x 2 メニューアイテム { 三 3 $c 一 1 $a 一bis 1 $z 二 2 $b } } 後");
  const auto& items = box_->textMenu.items;
  ASSERT_EQ(items.size(), 3u);
  const auto* first = static_cast<const ScriptTextItem*>(items.at(1));
  EXPECT_EQ(first->label, "一");  // the first item of an id stays
  EXPECT_EQ(first->target, "$a");
  EXPECT_EQ(first->alpha, 255);
  EXPECT_EQ(items.at(2)->alpha, 180);
  EXPECT_EQ(items.at(3)->alpha, 180);
}

TEST_F(ScriptMenu, NewMenuEmptiesTheOldAndParsersNeedABrace) {
  Start("ButtonMenu Left { メニューアイテム { 甲 5 t } } 後");
  EXPECT_EQ(box_->buttonMenu.items.size(), 1u);
  EXPECT_EQ(static_cast<ScriptButtonItem*>(box_->buttonMenu.items.at(5))->name, "甲");
  box_->buttonMenuOpen = 0;
  Start("ButtonMenu { メニューアイテム { 乙 7 t } } 後");
  ASSERT_EQ(box_->buttonMenu.items.size(), 1u);
  EXPECT_TRUE(box_->buttonMenu.items.count(7));

  box_->words = Words("x {");
  box_->wordPos = 0;
  EXPECT_EQ(box_->ParseTextMenu(), E_FAIL);
  EXPECT_EQ(box_->wordPos, 0u);
}

}  // namespace
