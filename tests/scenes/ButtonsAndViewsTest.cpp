// The buttons and model views of the garage and the shops, without a game and without a
// device: models load their meshes on no device, which gives their boxes and draws nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Model.h"
#include "engine/TexturedObject.h"
#include "platform/Clock.h"
#include "scenes/ButtonRecord.h"
#include "scenes/ViewEntry.h"

namespace {

// Button maps and view maps are built from plain values here, then driven through free functions
// for selecting, pressing, placing a cursor and drawing. Both kinds of map share one notion of
// selection: an optional iterator that may be empty, stand at the map's end or point at an entry,
// and only the last counts as selected. Tests that need measured boxes first write small meshes
// into a scratch folder, so that building a grid or a tank list loads known bounds. What a draw
// did is then read back from the model or sprite passed to it. Expected positions are worked out
// by hand.
void ExpectNear(const plat::Vec3& got, const plat::Vec3& want, const std::string& what, float tolerance = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tolerance) << what;
  EXPECT_NEAR(got.y, want.y, tolerance) << what;
  EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

// A text .x holding one box mesh from `lo` to `hi`.
std::string BoxX(const plat::Vec3& lo, const plat::Vec3& hi) {
  std::ostringstream s;
  s << "xof 0303txt 0032\nMesh {\n8;\n";
  // The bits of i choose the corner: bit 0 picks x, bit 1 picks y and bit 2 picks z, from `hi`
  // when set and from `lo` when clear. Corner 5 is therefore (hi.x, lo.y, hi.z).
  for (int i = 0; i < 8; ++i) {
    s << ((i & 1) ? hi.x : lo.x) << ";" << ((i & 2) ? hi.y : lo.y) << ";" << ((i & 4) ? hi.z : lo.z) << ";"
      << (i == 7 ? ";\n" : ",\n");
  }
  // Two triangles are enough, because only the bounds matter. They use corners 0 and 7, the two
  // opposite extremes, so even the vertices in use span the whole box.
  s << "2;\n3;0,2,3;,\n3;4,5,7;;\n}\n";
  return s.str();
}

// Meshes under a scratch model folder, loaded on no device.
class ViewsTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folders.
    // Removing the folder first also clears what an aborted run with the same id left behind.
    folder_ = "scratch/views" + std::to_string(::getpid());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ + "/Parts");
    SetupModelSystem(nullptr);
    // This is the same folder as `folder_`, written with backslashes and a closing separator like
    // the game's own paths. The two spellings must change together, or the meshes are written
    // where the loader does not look.
    GetMeshCache().meshFolder = "scratch\\views" + std::to_string(::getpid()) + "\\";
  }
  void TearDown() override {
    // The mesh cache is reached through a global accessor and outlives the fixture, so it is
    // emptied here to keep one test's meshes out of the next.
    ReleaseMeshCache();
    std::filesystem::remove_all(folder_);
  }
  void WriteBox(const std::string& name, const plat::Vec3& lo, const plat::Vec3& hi) {
    // An ofstream creates no folders, so a name may only lie directly in the folder or under
    // Parts, which SetUp made. The temporary stream closes at the end of the statement, so the
    // file is complete before a model loads it.
    std::ofstream(folder_ + "/" + name) << BoxX(lo, hi);
  }
  std::string folder_;
};

// Buttons 1 to 3 stand in one column, 80 apart and 64 high, which leaves gaps of 16. Index i from
// the beginning is button i + 1.
ButtonMap ThreeButtons() {
  ButtonMap buttons;
  AddButton(buttons, 1, "a", 50, 50, kButtonSize, "Button\\A.dds");
  AddButton(buttons, 2, "b", 50, 130, kButtonSize, "Button\\B.dds");
  AddButton(buttons, 3, "c", 50, 210, kButtonSize, "Button\\C.dds");
  return buttons;
}

TEST(Buttons, AddButtonSetsTheBoxFromPositionAndSizeAtButtonDepth) {
  ButtonMap buttons;
  ButtonRecord& b = AddButton(buttons, 7, "装備変更", 50, 130, kButtonSize, "Button\\EquipChangeButton.dds");
  // The returned reference is the map's own element, not a copy, so a caller can go on adjusting
  // the button through it.
  EXPECT_EQ(&buttons.at(7), &b);
  EXPECT_EQ(b.number, 7);
  EXPECT_EQ(b.caption, "装備変更");
  EXPECT_EQ(b.textureFile, "Button\\EquipChangeButton.dds");
  EXPECT_EQ(b.placement.position, plat::Vec3(50, 130, 1.0f));
  EXPECT_EQ(b.placement.boxMin, plat::Vec3(50, 130, 1.0f));
  // The far corner is position plus size: 50 + 160 = 210 and 130 + 64 = 194. The size has no
  // depth, so z stays 1.
  EXPECT_EQ(b.placement.boxMax, plat::Vec3(210, 194, 1.0f));
  EXPECT_EQ(b.size, plat::Vec3(160, 64, 0));
  EXPECT_EQ(b.pressOffset, plat::Vec3(-2, -2, 0));

  // A record made without AddButton already has the press offset but stands at zero, so the depth
  // of 1 comes from AddButton and not from the defaults.
  const ButtonRecord fresh;
  EXPECT_EQ(fresh.pressOffset, plat::Vec3(-2, -2, 0));
  EXPECT_EQ(fresh.placement.position, plat::Vec3(0, 0, 0));
  EXPECT_EQ(fresh.placement.rotation, plat::Vec3(0, 0, 0));
  EXPECT_TRUE(fresh.caption.empty() && fresh.textureFile.empty());
}

TEST(Buttons, SceneButtonSetsInNumberOrder) {
  struct Row { int number; const char* caption; float x, y; const char* texture; };
  auto expect = [](const ButtonMap& map, const std::vector<Row>& rows, const char* which) {
    // The size is asserted before the walk because the iterator below advances once per row and
    // would run past the end of a shorter map. A failed ASSERT leaves only this lambda, so the
    // other sets are still checked.
    ASSERT_EQ(map.size(), rows.size()) << which;
    auto it = map.begin();
    for (const Row& r : rows) {
      const ButtonRecord& b = (it++)->second;
      EXPECT_EQ(b.number, r.number) << which;
      EXPECT_EQ(b.caption, r.caption) << which;
      EXPECT_EQ(b.placement.position, plat::Vec3(r.x, r.y, 1.0f)) << which << " " << r.number;
      EXPECT_EQ(b.size, kButtonSize) << which;
      EXPECT_EQ(b.textureFile, r.texture) << which;
    }
  };
  ButtonMap left, right;
  AddGarageButtons(left, right);
  expect(left, {{1, "装備変更", 50, 50, "Button\\EquipChangeButton.dds"},
                {2, "出撃者変更", 50, 130, "Button\\SallyCharaChangeButton.dds"},
                {3, "外に出る", 50, 210, "Button\\ComeOutButton.dds"}}, "garage left");
  // The right column starts at 230, which is 50 + 160 for the left button's width plus a gap of
  // 20.
  expect(right, {{1, "武器", 230, 50, "Button\\ArmsButton.dds"},
                 {2, "ボディ", 230, 130, "Button\\BodyButton.dds"},
                 {3, "キャタピラ", 230, 210, "Button\\CaterpillarButton.dds"}}, "garage right");
  // Both scenes number their buttons from 1, so garage entries left in the maps would share keys
  // with the shop's.
  left.clear();
  right.clear();
  AddShopButtons(left, right);
  expect(left, {{1, "武器", 50, 50, "Button\\ArmsButton.dds"},
                {2, "ボディ", 50, 130, "Button\\BodyButton.dds"},
                {3, "キャタピラ", 50, 210, "Button\\CaterpillarButton.dds"},
                {4, "外に出る", 50, 290, "Button\\ComeOutButton.dds"}}, "shop left");
  expect(right, {{1, "はい", 230, 50, "Button\\YesButton.dds"},
                 {2, "いいえ", 230, 130, "Button\\NoButton.dds"}}, "shop right");
}

// Next and previous on maps of 3, 1 and 0 buttons, from an entry, from the end and from none.
TEST(Selection, NextAndPreviousWrapAndLeaveNothingSelectedAlone) {
  enum Op { Next, Previous };
  // Both markers are negative, so `want >= 0` below means exactly that an entry is selected.
  constexpr int kNone = -1, kEnd = -2;
  struct Case { int entries; int start; Op op; int want; };
  const Case cases[] = {
      {3, 0, Next, 1},       {3, 2, Next, 0},          {3, 1, Previous, 0},   {3, 0, Previous, 2},
      {1, 0, Next, 0},       {1, 0, Previous, 0},      {0, kEnd, Next, kEnd}, {0, kEnd, Previous, kEnd},
      {0, kNone, Next, kNone}, {3, kNone, Next, kNone}, {3, kNone, Previous, kNone},
      {3, kEnd, Next, kEnd}, {3, kEnd, Previous, kEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.entries << " entries, start " << c.start << ", op " << c.op);
    // Each case gets a fresh map, cut down from the back so that the remaining buttons keep their
    // indices. The selection is taken only after the cutting, since erasing an entry invalidates
    // iterators to it.
    ButtonMap buttons = ThreeButtons();
    while (static_cast<int>(buttons.size()) > c.entries) buttons.erase(std::prev(buttons.end()));
    ButtonSelection selection;
    if (c.start == kEnd) selection = buttons.end();
    else if (c.start != kNone) selection = std::next(buttons.begin(), c.start);

    if (c.op == Next) SelectNext(buttons, selection);
    else SelectPrevious(buttons, selection);

    if (c.want == kNone) {
      EXPECT_FALSE(selection.has_value());
    } else if (c.want == kEnd) {
      ASSERT_TRUE(selection.has_value());
      EXPECT_TRUE(*selection == buttons.end());
    } else {
      // This is asserted first because std::distance to an iterator that is not in the map is
      // undefined.
      ASSERT_TRUE(HasSelection(buttons, selection));
      EXPECT_EQ(std::distance(buttons.begin(), *selection), c.want);
    }
    // Selected gives null both for no selection and for the end, so callers need only one check.
    EXPECT_EQ(Selected(buttons, selection) != nullptr, c.want >= 0);
  }
}

// With none and with the end, press, cursor placing and drawing the selection do nothing.
TEST(Selection, NothingSelectedIsNeverActedOn) {
  ButtonMap buttons = ThreeButtons();
  const ButtonMap before = buttons;
  for (const ButtonSelection& selection : {ButtonSelection{}, ButtonSelection{buttons.end()}}) {
    CScreenQuad cursor;
    // The cursor starts at a point that is no button's position or centre, so any placement would
    // show.
    cursor.SetPosition(7, 8, 0.5f);
    PressButton(buttons, selection);
    ReleaseButton(buttons, selection);
    // The second press matters: a press and a release cancel each other, so a pair alone would
    // hide that they had moved a button. With an odd number of steps, a wrongly moved button stays
    // displaced.
    PressButton(buttons, selection);
    PlaceCursorOnButton(cursor, buttons, selection);
    EXPECT_EQ(cursor.GetPosition(), plat::Vec3(7, 8, 0.5f));
    CScreenQuad sprite;
    DrawButton(sprite, buttons, selection);
    EXPECT_EQ(sprite.textureName, "");
    for (const auto& [number, b] : buttons) EXPECT_EQ(b.placement.position, before.at(number).placement.position);
  }
}

TEST(Buttons, PressMovesThePositionByTheOffsetAndNeverTheBox) {
  struct Case { const char* steps; plat::Vec3 want; };  // P press, R release
  // A press subtracts the offset and a release adds it back: with an offset of -2, x goes from 50
  // to 50 - (-2) = 52. No pressed state is kept, so two presses add up to 54 and need two
  // releases.
  const Case cases[] = {
      {"P", {52, 132, 1}}, {"PR", {50, 130, 1}}, {"PP", {54, 134, 1}}, {"PRP", {52, 132, 1}}, {"PPRR", {50, 130, 1}},
  };
  for (const Case& c : cases) {
    ButtonMap buttons = ThreeButtons();
    ButtonSelection selection = std::next(buttons.begin());
    for (const char* s = c.steps; *s; ++s) {
      if (*s == 'P') PressButton(buttons, selection);
      else ReleaseButton(buttons, selection);
    }
    const ButtonRecord& b = buttons.at(2);
    EXPECT_EQ(b.placement.position, c.want) << c.steps;
    // The box stays at the resting place however often the button is pressed, so code that needs
    // the drawn place must use the position.
    EXPECT_EQ(b.placement.boxMin, plat::Vec3(50, 130, 1)) << c.steps;
    EXPECT_EQ(b.placement.boxMax, plat::Vec3(210, 194, 1)) << c.steps;
    EXPECT_EQ(buttons.at(1).placement.position, plat::Vec3(50, 50, 1)) << c.steps;
  }
  // An offset with a fraction comes back exactly.
  ButtonRecord b;
  // None of these fractions can be stored exactly in a float, so adding and subtracting could lose
  // the last bit. The comparison is exact because a small error would build up over repeated
  // presses.
  b.placement.position = {50.1f, 130.7f, 1};
  b.pressOffset = {-0.3f, 2.9f, 0};
  PressButton(b);
  ReleaseButton(b);
  EXPECT_EQ(b.placement.position, plat::Vec3(50.1f, 130.7f, 1));
}

TEST(Buttons, CursorStandsOnTheCentreOfWhereTheButtonStands) {
  ButtonMap buttons;
  AddButton(buttons, 1, "装備変更", 50, 50, kButtonSize, "Button\\EquipChangeButton.dds");
  const ButtonSelection selection = buttons.begin();
  CScreenQuad cursor;
  PlaceCursorOnButton(cursor, buttons, selection);
  // The centre is the position plus half the size: 50 + 80 = 130 and 50 + 32 = 82.
  EXPECT_EQ(cursor.GetPosition(), plat::Vec3(130, 82, 1.0f));
  // Pressing moves the position but not the box, so the second placement tells the two apart: a
  // centre taken from the box would stay at (130, 82).
  PressButton(buttons, selection);
  PlaceCursorOnButton(cursor, buttons, selection);
  EXPECT_EQ(cursor.GetPosition(), plat::Vec3(132, 84, 1.0f));
}

TEST(Views, GridAndTankViewPositions) {
  struct Case { const char* layout; plat::Vec3 got, want; };
  // Entries fill a row from left to right before the next row starts below. With three columns x
  // is 0.9 + 0.6 * (i % 3) and y is 1 - 0.4 * (i / 3), so entry 7 is column 1 of row 2, at (1.5,
  // 0.2). Four columns start at 0.55 with rows 0.6 apart, and tanks go down one column in steps of
  // 0.75.
  const Case cases[] = {
      {"3 columns, 0", GridPosition(kThreeColumnGrid, 0), {0.9f, 1, 0}},
      {"3 columns, 2", GridPosition(kThreeColumnGrid, 2), {2.1f, 1, 0}},
      {"3 columns, 3", GridPosition(kThreeColumnGrid, 3), {0.9f, 0.6f, 0}},
      {"3 columns, 4", GridPosition(kThreeColumnGrid, 4), {1.5f, 0.6f, 0}},
      {"3 columns, 7", GridPosition(kThreeColumnGrid, 7), {1.5f, 0.2f, 0}},
      {"4 columns, 0", GridPosition(kFourColumnGrid, 0), {0.55f, 1, 0}},
      {"4 columns, 3", GridPosition(kFourColumnGrid, 3), {2.35f, 1, 0}},
      {"4 columns, 5", GridPosition(kFourColumnGrid, 5), {1.15f, 0.4f, 0}},
      {"4 columns, 8", GridPosition(kFourColumnGrid, 8), {0.55f, -0.2f, 0}},
      {"tank 0", TankViewPosition(0), {-1.9f, 1, 0}},
      {"tank 2", TankViewPosition(2), {-1.9f, -0.5f, 0}},
  };
  for (const Case& c : cases) ExpectNear(c.got, c.want, c.layout);
}

TEST(Views, PartModelFileFollowsTheLevel) {
  PartRecord part;
  part.dataFile = "D";
  part.level = 3;
  EXPECT_EQ(PartModelFile(part), "Parts\\D3.x");
  // The level is appended as a plain decimal number, without padding or separator, so a level of
  // two digits simply makes the name longer.
  part.level = 12;
  part.dataFile = "ミサイル";
  EXPECT_EQ(PartModelFile(part), "Parts\\ミサイル12.x");
}

TEST(Views, RecordIsTypedByTheViewsKind) {
  UnitRecord unit;
  PartRecord part;
  ViewEntry view;
  EXPECT_EQ(view.Unit(), nullptr);
  EXPECT_EQ(view.Part(), nullptr);
  // A view holds one record at a time, and the pointer type assigned decides which accessor
  // answers. Assigning the part later replaces the unit, so code must be ready for null from the
  // accessor of the other kind.
  view.record = &unit;
  EXPECT_EQ(view.Unit(), &unit);
  EXPECT_EQ(view.Part(), nullptr);
  view.record = &part;
  EXPECT_EQ(view.Part(), &part);
  EXPECT_EQ(view.Unit(), nullptr);
}

TEST_F(ViewsTest, PartGridIsInSerialOrderWithEachModelsBoxAndTheFirstSelected) {
  WriteBox("Parts/A1.x", {-1, -1, -1}, {1, 1, 1});
  WriteBox("Parts/B2.x", {-0.5f, 0, -0.25f}, {0.5f, 0.75f, 0.25f});
  PartRecord parts[5];
  // Serial 10 occurs twice, with B entering before A, to show that equal serials are both kept.
  // The last row names a model that is never written.
  const struct { int serial; const char* dataFile; int level; } rows[] = {
      {30, "A", 1}, {10, "B", 2}, {20, "A", 1}, {10, "A", 1}, {5, "Missing", 1}};
  std::vector<PartRecord*> entering;
  for (int i = 0; i < 5; ++i) {
    parts[i].serial = rows[i].serial;
    parts[i].dataFile = rows[i].dataFile;
    parts[i].level = rows[i].level;
    entering.push_back(&parts[i]);
  }
  // A null among the entering parts is skipped: six pointers go in and five views come out.
  entering.push_back(nullptr);

  CModel partModel;
  PartViewMap grid;
  AddPartView(grid, parts[0]);  // what a grid held before is gone
  PartViewSelection selection;
  BuildPartGrid(grid, selection, entering, kThreeColumnGrid, partModel);

  // Serial 5, then serial 10 in insertion order (B before A), 20, 30.
  const PartRecord* order[] = {&parts[4], &parts[1], &parts[3], &parts[2], &parts[0]};
  ASSERT_EQ(grid.size(), 5u);
  int i = 0;
  for (const auto& [serial, view] : grid) {
    SCOPED_TRACE(i);
    EXPECT_EQ(view.Part(), order[i]);
    EXPECT_EQ(serial, order[i]->serial);
    // The place comes from the position in the sorted grid and not from the order of entering:
    // parts[0] enters first but stands last.
    ExpectNear(view.placement.position, GridPosition(kThreeColumnGrid, i), "position");
    EXPECT_EQ(view.placement.rotation, plat::Vec3(0, 0, 0));
    ++i;
  }
  // Entries are looked up by index because serial 10 stands for two of them. The placement is
  // returned as a copy, so the lambda stays usable after the grid is rebuilt.
  auto at = [&](int index) { return std::next(grid.begin(), index)->second.placement; };
  EXPECT_EQ(at(0).boxMin, plat::Vec3(0, 0, 0));  // no such model: a zero box
  EXPECT_EQ(at(1).boxMin, plat::Vec3(-0.5f, 0, -0.25f));
  EXPECT_EQ(at(1).boxMax, plat::Vec3(0.5f, 0.75f, 0.25f));
  EXPECT_EQ(at(2).boxMin, plat::Vec3(-1, -1, -1));
  EXPECT_EQ(at(4).boxMax, plat::Vec3(1, 1, 1));
  ExpectNear(at(4).position, {1.5f, 0.6f, 0}, "entry 4");

  ASSERT_TRUE(HasSelection(grid, selection));
  EXPECT_TRUE(*selection == grid.begin());
  // Next walks the equal serials in their order too, and wraps.
  std::vector<const PartRecord*> walked;
  // Six steps over five entries bring the walk back to the first.
  for (int k = 0; k < 6; ++k) {
    walked.push_back(Selected(grid, selection)->Part());
    SelectNext(grid, selection);
  }
  EXPECT_EQ(walked, (std::vector<const PartRecord*>{order[0], order[1], order[2], order[3], order[4], order[0]}));

  // Four columns over the same parts.
  BuildPartGrid(grid, selection, entering, kFourColumnGrid, partModel);
  // Entry 4 was column 1 of row 1 with three columns and is now column 0 of row 1. Rebuilding
  // replaces the entries that old iterators pointed at, so the selection has to be renewed in the
  // same call.
  ExpectNear(std::next(grid.begin(), 4)->second.placement.position, {0.55f, 0.4f, 0}, "4 columns, entry 4");
}

TEST_F(ViewsTest, EmptyGridSelectsNothing) {
  CModel partModel;
  PartViewMap grid;
  PartViewSelection selection;
  BuildPartGrid(grid, selection, {}, kFourColumnGrid, partModel);
  EXPECT_TRUE(grid.empty());
  EXPECT_FALSE(HasSelection(grid, selection));
  EXPECT_EQ(Selected(grid, selection), nullptr);
  // Stepping must not turn an empty grid's missing selection into an iterator that someone could
  // dereference.
  SelectNext(grid, selection);
  SelectPrevious(grid, selection);
  EXPECT_FALSE(HasSelection(grid, selection));

  CCamera camera;
  CScreenQuad cursor;
  cursor.SetPosition(1, 2, 3);
  PlaceCursorOnView(cursor, grid, selection, plat::Viewport{}, camera);
  EXPECT_EQ(cursor.GetPosition(), plat::Vec3(1, 2, 3));
}

TEST_F(ViewsTest, PartViewDrawsTheModelOfTheCurrentLevelAtItsPlace) {
  WriteBox("Parts/D3.x", {0, 0, 0}, {1, 1, 1});
  WriteBox("Parts/D4.x", {0, 0, 0}, {2, 2, 2});
  PartRecord part;
  part.dataFile = "D";
  part.level = 3;
  CModel partModel;
  PartViewMap grid;
  PartViewSelection selection;
  BuildPartGrid(grid, selection, {&part}, kThreeColumnGrid, partModel);
  // The reference stays good through the draws below because they do not rebuild the grid. The
  // view itself points at the local part, which must outlive it.
  ViewEntry& view = grid.begin()->second;
  view.placement.rotation = {0, 90, 0};

  DrawPartView(partModel, view);
  EXPECT_EQ(partModel.fileName, "Parts\\D3.x");
  EXPECT_EQ(partModel.GetBoundsMax(), plat::Vec3(1, 1, 1));
  EXPECT_EQ(partModel.position, view.placement.position);
  EXPECT_EQ(partModel.rotation, plat::Vec3(0, 90, 0));
  // Rotated a quarter turn about y, then moved to the view.
  const plat::Vec3 x = plat::Vec3TransformCoord({1, 0, 0}, partModel.world);
  // In the left-handed system a quarter turn about y takes (1, 0, 0) to (0, 0, -1). Turning after
  // the move would swing the view's place around the origin as well.
  ExpectNear(x, view.placement.position + plat::Vec3(0, 0, -1), "x axis after the turn");

  part.level = 4;  // a customize step
  // The view refers to the part rather than keeping its file name, so the raised level picks the
  // new model without a rebuild.
  DrawPartViews(partModel, grid);
  EXPECT_EQ(partModel.fileName, "Parts\\D4.x");
  EXPECT_EQ(partModel.GetBoundsMax(), plat::Vec3(2, 2, 2));
  EXPECT_EQ(view.placement.boxMax, plat::Vec3(1, 1, 1));  // the box measured when the grid was built
}

TEST_F(ViewsTest, TankAndSortieViewsOfTheAlliedUnits) {
  WriteBox("TankA.x", {-1, 0, -2}, {1, 1, 2});
  WriteBox("TankB.x", {-0.5f, 0, -0.5f}, {0.5f, 2, 0.5f});
  std::map<int, UnitPtr> unitsById;
  // The ids enter out of order, but the map sorts them, so id 3 gets the third place although it
  // is added first.
  const struct { int id; const char* model; } rows[] = {{3, "TankB.x"}, {1, "TankA.x"}, {2, "TankB.x"}};
  for (const auto& s : rows) {
    auto unit = std::make_shared<UnitRecord>();
    unit->characterId = s.id;
    unit->modelFile = s.model;
    unitsById[s.id] = unit;
  }
  CModel tankModel;
  TankViewMap views;
  BuildTankViews(views, unitsById, tankModel);
  ASSERT_EQ(views.size(), 3u);
  int i = 0;
  for (const auto& [id, view] : views) {
    SCOPED_TRACE(id);
    EXPECT_EQ(id, i + 1);
    // The views hold plain pointers while `unitsById` owns the units, so it is declared first and
    // outlives them.
    EXPECT_EQ(view.Unit(), unitsById.at(id).get());
    ExpectNear(view.placement.position, TankViewPosition(i), "position");
    EXPECT_EQ(view.placement.rotation, plat::Vec3(0, 0, 0));
    ++i;
  }
  EXPECT_EQ(views.at(1).placement.boxMin, plat::Vec3(-1, 0, -2));
  EXPECT_EQ(views.at(3).placement.boxMax, plat::Vec3(0.5f, 2, 0.5f));

  // BuildTankViews takes no selection, unlike the grid and sortie builders, so the caller picks
  // one.
  TankViewSelection selected = std::next(views.begin());
  DrawTankView(tankModel, views, selected);
  EXPECT_EQ(tankModel.fileName, "TankB.x");
  ExpectNear(tankModel.position, TankViewPosition(1), "drawn at the view");
  DrawTankView(tankModel, views, TankViewSelection{});
  EXPECT_EQ(tankModel.fileName, "TankB.x");  // nothing selected: nothing drawn

  TankViewMap sortie;
  TankViewSelection shown;
  BuildSortieView(sortie, shown, unitsById.at(1).get(), tankModel);
  ASSERT_TRUE(HasSelection(sortie, shown));
  EXPECT_EQ(Selected(sortie, shown)->Unit(), unitsById.at(1).get());
  // The single sortie entry is keyed by the unit's character id, not by an index.
  EXPECT_EQ((*shown)->first, 1);
  EXPECT_EQ(Selected(sortie, shown)->placement.position, kSortieViewPosition);
  EXPECT_EQ(Selected(sortie, shown)->placement.boxMin, plat::Vec3(-1, 0, -2));
  DrawTankView(tankModel, sortie, shown);
  EXPECT_EQ(tankModel.fileName, "TankA.x");
  EXPECT_EQ(tankModel.position, kSortieViewPosition);

  // A null unit empties the map and drops the selection, so the unit shown before does not linger.
  BuildSortieView(sortie, shown, nullptr, tankModel);
  EXPECT_TRUE(sortie.empty());
  EXPECT_FALSE(HasSelection(sortie, shown));
}

TEST(Views, CursorOnAViewIsTheProjectedBoxMinimumWithoutTheRotation) {
  plat::ManualClock clock;
  CCamera camera;
  camera.SetViewMatrix(plat::MatrixLookAtLH({0, 0, -5}, {0, 0, 0}, {0, 1, 0}));
  const plat::Viewport viewport{0, 0, 800, 600, 0, 1};

  // By hand: the camera looks down +z from z = -5, so a world point (x, y, z) stands at
  // depth d = z + 5; the projection scales y by cot(pi/8) and x by that over 4/3; the
  // viewport maps [-1, 1] to [0, 800] and [1, -1] to [0, 600]; the depth is
  // (d f / (f - n) - n f / (f - n)) / d with n = 0.1, f = 1000.
  struct Case { plat::Vec3 position, boxMin, rotation; };
  const Case cases[] = {
      {{1.5f, 0.6f, 0}, {-0.5f, -0.25f, -1}, {0, 0, 0}},
      {{1.5f, 0.6f, 0}, {-0.5f, -0.25f, -1}, {0, 90, 30}},
      {{-1.9f, 1, 0}, {-0.3f, 0, -0.4f}, {0, 0, 0}},
      {{0.5f, 0.25f, 1.5f}, {-0.2f, -0.1f, -0.3f}, {0, 0, 0}},
      {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
  };
  const float yScale = 1 / std::tan(plat::kPi / 8), xScale = yScale / (4.0f / 3.0f);
  const float n = 0.1f, f = 1000;
  for (const Case& c : cases) {
    // The rotation is left out, so the first two cases share one expected point although the
    // second is turned. A cursor that followed the rotation would wander while a view spins.
    const plat::Vec3 w = c.position + c.boxMin;
    const float d = w.z + 5;
    const plat::Vec3 want{400 * (1 + w.x * xScale / d), 300 * (1 - w.y * yScale / d), (d * f - n * f) / (f - n) / d};

    ViewEntry view;
    view.placement.position = c.position;
    view.placement.boxMin = c.boxMin;
    view.placement.rotation = c.rotation;
    CScreenQuad cursor;
    PlaceCursorOnView(cursor, view, viewport, camera);
    const plat::Vec3 got = cursor.GetPosition();
    SCOPED_TRACE(testing::Message() << c.position.x << "," << c.position.y << " rot " << c.rotation.y);
    EXPECT_NEAR(got.x, want.x, 0.01f);
    EXPECT_NEAR(got.y, want.y, 0.01f);
    // Depths crowd together near 1, about 0.975 at distance 4 and 0.980 at distance 5, so the
    // depth needs a much tighter tolerance than the pixels.
    EXPECT_NEAR(got.z, want.z, 1e-5f);
  }
  // The grid's entry 4 lands right of and above the window's centre.
  ViewEntry view;
  view.placement.position = {1.5f, 0.6f, 0};
  view.placement.boxMin = {-0.5f, -0.25f, -1};
  // The fixed numbers check the formula above as well. The point is (1, 0.35, -1) at distance 4,
  // so x is 400 * (1 + 1.8107 / 4) = 581.07 and y is 300 * (1 - 0.35 * 2.4142 / 4) = 236.63.
  ExpectNear(ViewCursorPoint(view, viewport, camera), {581.066f, 236.627f, 0.975075f}, "entry 4", 1e-3f);
}

}  // namespace
