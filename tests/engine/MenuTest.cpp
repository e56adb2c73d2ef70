#include <gtest/gtest.h>

#include "engine/TableMenu.h"
#include "engine/TextureCache.h"
#include "engine/WindowMenu.h"
#include "platform/Result.h"
#include "tests/support/RecordingDevice.h"

namespace {

class MenuTest : public testing::Test {
 protected:
  void SetUp() override {
    InitTextureCache("GameData\\Texture\\");
    CreateTextureCacheBuffers(&device_);
    CTableMenu::blinkRising = 0;
    CWindowMenu::blinkRising = 0;
  }
  void TearDown() override {
    CTableMenu::ReleaseSharedParts();
    ReleaseTextureCache();
    ForgetTextureDevice();
  }
  // Root "Table1" (New, Load, Config); "Table2" (Slot1, Slot2) from Load; "Table3" (Keys) from Config.
  static void Build(CTableMenu& menu, float x = 100, float y = 200) {
    menu.InitDeviceObjects();
    menu.CreateCursor();
    menu.Place(x, y, 0.5f, 255);
    menu.AddTable("Table1", "Nothing", "Nothing", 8, 4, 150, 30);
    menu.AddTable("Table2", "Load", "Table1", 8, 4, 120, 30);
    menu.AddTable("Table3", "Config", "Table1", 8, 4, 120, 30);
    menu.AddRow("Table1", 1, "New");
    menu.AddRow("Table1", 2, "Load");
    menu.AddRow("Table1", 3, "Config");
    menu.AddRow("Table2", 1, "Slot1");
    menu.AddRow("Table2", 2, "Slot2");
    menu.AddRow("Table3", 1, "Keys");
  }
  testdev::RecordingDevice device_;
};

TEST_F(MenuTest, TableMenuNavigationAndSelection) {
  // d Decide, n CursorDown, u CursorUp, b Back, c BackOrClose.
  struct Case { const char* ops; const char* disable; int lastDecide; int depth; const char* selection; int row; };
  const Case cases[] = {
      {"d", "", 1, 1, "Table1：New", 1},
      {"du", "", 1, 1, "Table1：Config", 3},        // up from row 1 wraps to the last
      {"duun", "", 1, 1, "Table1：Config", 3},
      {"dnnn", "", 1, 1, "Table1：New", 1},         // down from the last wraps to row 1
      {"dd", "", 0, 1, "Table1：New", 1},           // a row without child table
      {"dnd", "", 1, 2, "Table2：Slot1", 1},
      {"dndn", "", 1, 2, "Table2：Slot2", 2},
      {"dndnb", "", 1, 1, "Table1：Load", 2},       // back lands on the opening row
      {"dnnd", "", 1, 2, "Table3：Keys", 1},
      {"db", "", 1, 1, "Table1：New", 1},           // back at the root stays open
      {"dnd", "Load", 0, 1, "Table1：", 2},         // a disabled row refuses decide
      {"dndn", "Slot2", 1, 2, "Table2：", 2},
      {"dc", "", 1, 0, "", 0},                      // closing at the root
      {"dndc", "", 1, 1, "Table1：Load", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ops << " with " << c.disable << " disabled");
    CTableMenu menu;
    Build(menu);
    if (*c.disable) {
      menu.DisableRow("Table1", c.disable);
      menu.DisableRow("Table2", c.disable);
    }
    EXPECT_EQ(menu.GetMenuDepth(), 0);
    int lastDecide = -1;
    for (const char* op = c.ops; *op; ++op) {
      switch (*op) {
        case 'd': lastDecide = menu.Decide(); break;
        case 'n': menu.CursorDown(); break;
        case 'u': menu.CursorUp(); break;
        case 'b': menu.Back(); break;
        case 'c': menu.BackOrClose(); break;
      }
    }
    EXPECT_EQ(lastDecide, c.lastDecide);
    EXPECT_EQ(menu.GetMenuDepth(), c.depth);
    EXPECT_EQ(menu.GetSelection(), c.selection);
    EXPECT_EQ(menu.GetRowIndex(), c.row);
  }
}

TEST_F(MenuTest, TableMenuDepthsAndFirstTableOfANameStays) {
  CTableMenu menu;
  Build(menu);
  menu.AddTable("Table4", "Keys", "Table3", 0, 0, 10, 10);
  menu.AddTable("Table1", "X", "Table3", 0, 0, 99, 10);
  EXPECT_EQ(menu.tables["Table1"]->depth, 1);
  EXPECT_EQ(menu.tables["Table1"]->width, 150);
  EXPECT_EQ(menu.tables["Table3"]->depth, 2);
  EXPECT_EQ(menu.tables["Table4"]->depth, 3);
  CTableMenu closed;
  Build(closed);
  EXPECT_EQ(closed.Render(), E_FAIL);
}

TEST_F(MenuTest, TableMenuCascadeGeometry) {
  CTableMenu::CreateSharedParts(&device_);
  CTableMenu menu;
  Build(menu, 100, 200);
  menu.Decide();
  menu.CursorDown();
  menu.Decide();  // the second level from row 2
  menu.CursorDown();
  device_.draws.clear();
  EXPECT_EQ(menu.Render(), 0);
  // Quads drawn: the root frame, the second frame, the cursor (text draws aside).
  std::vector<std::array<float, 4>> quads;  // x, y, width, height
  for (const testdev::Draw& d : device_.draws) {
    if (d.fvf != plat::kFvfScreenQuad || d.kind != testdev::Draw::Kind::Indexed) continue;  // text
    const ScreenVertex a = d.Vertex<ScreenVertex>(0), c = d.Vertex<ScreenVertex>(2);
    quads.push_back({a.x, a.y, c.x - a.x, c.y - a.y});
  }
  ASSERT_GE(quads.size(), 3u);
  const std::array<float, 4> root = {100, 200, 150, 90}, second = {250, 172, 120, 60};
  const std::array<float, 4> cursor = {258, 172 + 4 + 24, 120 - 16, 24};
  EXPECT_EQ(quads[0], root);
  EXPECT_EQ(quads[1], second);
  EXPECT_EQ(quads.back(), cursor);
}

TEST_F(MenuTest, TableMenuBlinkRunsBetween255And5WithOneSharedDirection) {
  CTableMenu menu;
  Build(menu);
  menu.SetAlpha(255);
  std::vector<int> seen;
  for (int i = 0; i < 52; ++i) {
    menu.UpdateFrame();
    seen.push_back(menu.GetAlpha());
  }
  EXPECT_EQ(seen[0], 245);
  EXPECT_EQ(seen[24], 5);
  EXPECT_EQ(seen[25], 15);
  EXPECT_EQ(seen[49], 255);
  EXPECT_EQ(seen[50], 245);

  // Two menus steer each other: the direction flag is one for all.
  CTableMenu other;
  Build(other);
  menu.SetAlpha(255);
  other.SetAlpha(100);
  menu.UpdateFrame();   // turns downwards: 245
  other.UpdateFrame();  // falls too: 90
  EXPECT_EQ(other.GetAlpha(), 90);
  other.SetAlpha(5);
  other.UpdateFrame();  // turns upwards: 15
  menu.UpdateFrame();   // rises from 245 although it was falling
  EXPECT_EQ(menu.GetAlpha(), 255);
}

// Keys 1, 2 and 4 with their labels; the city window (key 1) holds a menu.
void BuildWindows(CWindowMenu& w, plat::GfxDevice* device) {
  w.InitDeviceObjects();
  w.RestoreDeviceObjects(device);
  w.AddWindow("トブリナクスシティ", 300, 100, 0.5f, 1);
  w.AddWindow("Harbour", 100, 400, 0.5f, 2);
  w.AddWindow("Hill", 500, 300, 0.5f, 4);
  w.AddWindow("Duplicate", 1, 1, 0.5f, 2);  // a key present already keeps its window
  w.AddTable("トブリナクスシティ", "City", "Nothing", "Nothing", 8, 4, 150, 30);
  w.AddRow("トブリナクスシティ", "City", 1, "ガレージ");
  w.AddRow("トブリナクスシティ", "City", 2, "daz");
  w.AddRow("トブリナクスシティ", "City", 3, "ruzoza");
  w.StartScene();
}

TEST_F(MenuTest, WindowMenuWalksKeysAndForwardsToTheOpenMenu) {
  CWindowMenu w;
  BuildWindows(w, &device_);
  EXPECT_EQ(w.windows.at(2)->label, "Harbour");
  // (operation, key of the current window afterwards)
  w.SelectWindow(2);
  const std::pair<char, int> walk[] = {{'n', 4}, {'n', 1}, {'u', 4}, {'u', 2}, {'u', 1}};
  for (const auto& [op, key] : walk) {
    op == 'n' ? w.CursorDown() : w.CursorUp();
    ASSERT_EQ(w.current->key, key) << op;
  }
  EXPECT_EQ(w.GetSelection(), "トブリナクスシティ：");  // closed menu
  EXPECT_EQ(w.Decide(), 1);
  EXPECT_EQ(w.GetSelection(), "トブリナクスシティ：ガレージ");
  w.CursorDown();
  w.CursorDown();
  EXPECT_EQ(w.current->key, 1);
  EXPECT_EQ(w.GetSelection(), "トブリナクスシティ：ruzoza");
  w.CursorUp();
  EXPECT_EQ(w.GetSelection(), "トブリナクスシティ：daz");
  w.current->menu->DisableRow("City", "daz");
  EXPECT_EQ(w.GetSelection(), "トブリナクスシティ：");
  w.Cancel();  // at the root: closes
  EXPECT_EQ(w.current->menu->GetMenuDepth(), 0);
  w.CursorDown();
  EXPECT_EQ(w.current->key, 2);
  w.SelectWindow(3);
  EXPECT_EQ(w.current, nullptr);
  EXPECT_EQ(w.GetSelection(), "");
  w.CursorDown();  // nothing current: nothing happens
}

TEST_F(MenuTest, WindowMenuLayoutSameLabelsAndFades) {
  CWindowMenu w;
  BuildWindows(w, &device_);
  w.AddWindow("Twin", 10, 10, 0.5f, 7);
  w.AddWindow("Twin", 20, 20, 0.5f, 6);
  w.AddTable("Twin", "T", "Nothing", "Nothing", 0, 0, 50, 20);
  w.AddRow("Twin", "T", 1, "Only");
  EXPECT_EQ(w.windows.at(6)->menu->tables.count("T"), 1u);  // the smaller key
  EXPECT_EQ(w.windows.at(7)->menu->tables.count("T"), 0u);

  const WindowEntry* city = w.windows.at(1);
  EXPECT_EQ(city->labelPosition, plat::Vec3(270, 94, 0.5f));
  EXPECT_EQ(city->menu->position, plat::Vec3(300, 120, 0.5f));

  w.SetAlpha(0);
  for (int i = 0; i < 17; ++i) w.AddAlpha(15);
  EXPECT_EQ(w.GetAlpha(), 255);
  EXPECT_EQ(w.labelText->GetAlpha(), 255);
  EXPECT_EQ(city->menu->GetAlpha(), 255);
  EXPECT_EQ(CTableMenu::GetSharedAlpha(), 255);
  EXPECT_EQ(CTableMenu::sharedText->GetAlpha(), 255);

  // The cursor is drawn at the current label's position.
  w.SelectWindow(1);
  device_.draws.clear();
  w.Render();
  ASSERT_FALSE(device_.draws.empty());
  const ScreenVertex corner = device_.draws.back().Vertex<ScreenVertex>(0);
  EXPECT_EQ(corner.x, 270);
  EXPECT_EQ(corner.y, 94);

  w.InvalidateDeviceObjects();
  EXPECT_TRUE(w.windows.empty());
  EXPECT_EQ(w.current, nullptr);
  EXPECT_EQ(CTableMenu::sharedFrame, nullptr);
}

TEST_F(MenuTest, WindowMenuBlinkTurnsOnlyAt255And5) {
  CWindowMenu w;
  BuildWindows(w, &device_);
  w.cursor->SetAlpha(255);
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    w.UpdateFrame();
    seen.push_back(w.GetAlpha());
  }
  EXPECT_EQ(seen, (std::vector<int>{245, 235, 225, 215}));
  w.cursor->SetAlpha(5);
  w.UpdateFrame();
  EXPECT_EQ(w.GetAlpha(), 15);  // the turn at 5 rises at once
  w.UpdateFrame();
  EXPECT_EQ(w.GetAlpha(), 25);
  // Falling from a value that misses 5 stops at 0.
  w.cursor->SetAlpha(255);
  w.UpdateFrame();
  w.cursor->SetAlpha(12);
  for (int i = 0; i < 4; ++i) w.UpdateFrame();
  EXPECT_EQ(w.GetAlpha(), 0);
  // Its direction is its own: the table menus' flag is not touched.
  CTableMenu::blinkRising = 1;
  w.UpdateFrame();
  EXPECT_EQ(CTableMenu::blinkRising, 1);
}

}  // namespace
