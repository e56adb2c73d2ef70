// The town map: its windows built from the map-item master and the live game's stage
// progress, its step machine on the test clock with keys through the real input, and its
// first frame through the real device.
#include <cstdint>
#include <string>

#include "SceneTestUtil.h"
#include "battle/BattleObjects.h"
#include "data/MapItemMaster.h"
#include "engine/Camera.h"
#include "engine/MidiPlayer.h"
#include "engine/Model.h"
#include "engine/WindowMenu.h"
#include "platform/AudioMixer.h"
#include "platform/Result.h"
#include "scenes/TownMapScene.h"
#include "scenes/TownMapObjects.h"

namespace {

const char kMasterPath[] = "GameData\\Data\\MapItemDataMaster.Dat";
const char kDesert[] = "ガルム砂漠";
const char kValley[] = "ノルン渓谷";

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    const size_t end = text.find(' ', i);
    const size_t stop = end == std::string::npos ? text.size() : end;
    if (stop > i) words.push_back(text.substr(i, stop - i));
    i = stop + 1;
  }
  return words;
}

}  // namespace

TEST(TownWindows, StageRowsStopAtTheReachedStage) {
  const struct {
    int maxStages;
    uint32_t reached;
    int64_t rows;
  } cases[] = {
      {5, 3, 3}, {5, 0, 5}, {5, 7, 5}, {5, 5, 5}, {5, 1, 1},
      {0, 0, 0}, {0, 3, 0}, {-1, 0, 0},  // no stage: no row whatever the progress
      {99, 0xFFFFFFFFu, 99},            // the reached stage is unsigned: no wrap into the count
  };
  for (const auto& c : cases) {
    MapItemRecord item;
    item.maxStages = c.maxStages;
    StageProgress progress;
    progress.opened = 1;
    progress.reachedStage = c.reached;
    EXPECT_EQ(StageRowCount(item, progress), c.rows) << "max " << c.maxStages << ", reached " << c.reached;
  }
}

TEST(TownWindows, CityFirstThenEveryOpenedPlaceInTabStopOrder) {
  std::map<int, MapItemRecord> items;
  ReadMapItemWords(Words("／／ タブストップ番号 5 マップアイテム名 E マップアイテム位置 500 50 最大ステージ数 5 ／／ "
                         "／／ タブストップ番号 2 マップアイテム名 B マップアイテム位置 100 200 ／／ "
                         "／／ タブストップ番号 3 マップアイテム名 C マップアイテム位置 300 250 ／／ "
                         "／／ タブストップ番号 4 マップアイテム名 D ／／ "
                         "／／ タブストップ番号 6 マップアイテム名 F ／／ "
                         "／／ タブストップ番号 7 マップアイテム名 G マップアイテム位置 40 60 最大ステージ数 0 ／／"),
                   items);
  const std::map<std::string, StageProgress> progress = {
      {"B", {1, 3, 0}}, {"C", {1, 0, 0}}, {"D", {0, 2, 0}}, {"E", {1, 7, 0}}, {"G", {1, 0, 0}},
  };
  CWindowMenu windows;
  BuildTownWindows(windows, items, progress);

  // D is closed and F has no progress entry: no window. G has a window without rows.
  const struct {
    int key;
    const char* label;
    float x, y;
    size_t rows;
  } want[] = {{1, "トブリナクスシティ", 370, 400, 3}, {2, "B", 100, 200, 3}, {3, "C", 300, 250, 5},
              {5, "E", 500, 50, 5}, {7, "G", 40, 60, 0}};
  ASSERT_EQ(windows.windows.size(), std::size(want));
  for (const auto& w : want) {
    SCOPED_TRACE(w.label);
    ASSERT_EQ(windows.windows.count(w.key), 1u);
    const WindowEntry& window = *windows.windows.at(w.key);
    EXPECT_EQ(window.label, w.label);
    EXPECT_EQ(window.position, plat::Vec3(w.x, w.y, 0.9f));
    const CTableMenu& menu = *window.menu;
    ASSERT_EQ(menu.tables.size(), 1u);
    const TableDef& table = *menu.tables.at("Table1");
    EXPECT_EQ(table.parent, "Nothing");
    EXPECT_EQ(table.openerRow, "Nothing");
    const bool city = w.key == 1;
    EXPECT_EQ(table.marginX, 13);
    EXPECT_EQ(table.marginY, city ? 10 : 8);
    EXPECT_EQ(table.width, city ? 150 : 110);
    EXPECT_EQ(table.rowPitch, city ? 30 : 33);
    const auto& rows = menu.rows.at("Table1");
    ASSERT_EQ(rows.size(), w.rows);
    if (!city) {
      for (const auto& [index, row] : rows) EXPECT_EQ(row->name, "Stage" + std::to_string(index));
    }
  }
  const auto& cityRows = windows.windows.at(1)->menu->rows.at("Table1");
  EXPECT_EQ(cityRows.at(1)->name, "ガレージ");
  EXPECT_EQ(cityRows.at(2)->name, "daz");
  EXPECT_EQ(cityRows.at(3)->name, "ruzoza");

  // The selection texts the scene compares.
  windows.SelectWindow(1);
  windows.Decide();
  EXPECT_EQ(windows.GetSelection(), "トブリナクスシティ：ガレージ");
  windows.SelectWindow(3);
  windows.Decide();
  windows.CursorDown();
  windows.CursorDown();
  EXPECT_EQ(windows.GetSelection(), "C：Stage3");
}

namespace {

class TownMapScene : public SceneTest {
 protected:
  // The initial game with the desert's and the valley's stages open up to `desertReached`
  // and `valleyReached` (0: all of them); a negative value leaves the place closed.
  void UseProgress(int desertReached, int valleyReached = -1) {
    UseSlot(0);
    app.liveRecord.stageProgress.clear();
    if (desertReached >= 0) app.liveRecord.stageProgress[kDesert] = {1, uint32_t(desertReached), 0};
    if (valleyReached >= 0) app.liveRecord.stageProgress[kValley] = {1, uint32_t(valleyReached), 0};
  }
  CWindowMenu& Windows() { return *app.townMap->townWindows; }
  int CurrentKey() { return Windows().current ? Windows().current->key : 0; }
  int MenuDepth() { return Windows().current ? Windows().current->menu->GetMenuDepth() : -1; }
  // Updates of 31 ms (one fade tick each) until the choice step; how many it took.
  int FadeIn() {
    int updates = 0;
    while (app.sceneStep == TownMapStep::FadeIn && updates < 100) {
      Update(31);
      ++updates;
    }
    return updates;
  }
  // The music of the scene, when the machine has a synthesizer to play it.
  bool CanPlayMusic() const { return app.audio && app.audio->HasSynth(); }
};

}  // namespace

TEST_F(TownMapScene, FadesInOver51TicksWithTheCityCurrentAndTheMusicOn) {
  UseProgress(1);
  Enter(SceneId::TownMap);
  ASSERT_TRUE(app.townMap->sceneCamera && app.townMap->stageModel && app.townMap->townWindows);
  EXPECT_EQ(app.townMap->mapItems.size(), 3u) << "the build's master";
  EXPECT_EQ(CurrentKey(), 1);
  EXPECT_EQ(Windows().GetAlpha(), 0);
  EXPECT_EQ(app.townMap->stageModel->GetAlpha(), 0);
  if (CanPlayMusic()) {
    EXPECT_NE(app.midiPlayer->deviceId, 0);
  }
  // Ticks of 5 from 0 to 255, then the update that finds the target reached.
  EXPECT_EQ(FadeIn(), 52);
  EXPECT_EQ(app.sceneStep, TownMapStep::Choice);
  EXPECT_EQ(Windows().GetAlpha(), 255);
  EXPECT_EQ(app.townMap->stageModel->GetAlpha(), 255);
  EXPECT_EQ(Windows().labelText->GetAlpha(), 255);
  // The view the map is drawn with, whatever eye was stored before it.
  EXPECT_EQ(*app.townMap->sceneCamera->GetViewMatrix(),
            plat::MatrixLookAtLH(plat::Vec3(0, 2, -5), plat::Vec3(0, 0, 0), plat::Vec3(0, 1, 0)));
}

namespace {

struct Choice {
  const char* name;
  int windowDowns;  // from the city window
  int rowDowns;     // in the window's table
  int scene;
  const char* stageFile;  // null: left as it was
};

class TownMapChoice : public TownMapScene, public testing::WithParamInterface<Choice> {};

const Choice kChoices[] = {
    {"Garage", 0, 0, SceneId::Garage, nullptr},
    {"CustomizeShop", 0, 1, SceneId::CustomizeShop, nullptr},
    {"PartsShop", 0, 2, SceneId::PartsShop, nullptr},
    {"DesertStage2", 1, 1, SceneId::Battle, "ガルム砂漠2.stg"},
    {"ValleyStage3", 2, 2, SceneId::Battle, "ノルン渓谷3.stg"},
};

}  // namespace

TEST_P(TownMapChoice, FadesOutOver51TicksAndChangesWithTheMusicStopped) {
  const Choice& choice = GetParam();
  UseProgress(0, 0);
  UseStageFile("Before.stg");
  Enter(SceneId::TownMap);
  FadeIn();
  for (int i = 0; i < choice.windowDowns; ++i) Tap(ActionIndex::Back);
  // A decide on a closed window opens its table and changes nothing else.
  Tap(ActionIndex::Decide);
  ASSERT_EQ(MenuDepth(), 1);
  ASSERT_EQ(app.sceneStep, TownMapStep::Choice);
  for (int i = 0; i < choice.rowDowns; ++i) Tap(ActionIndex::Back);

  Press(ActionIndex::Decide);
  Update(110);
  Release(ActionIndex::Decide);
  ASSERT_NE(app.sceneStep, TownMapStep::Choice);
  EXPECT_EQ(app.stageFileName, choice.stageFile ? choice.stageFile : "Before.stg");
  for (int tick = 1; tick <= 51; ++tick) {
    Update(31);
    ASSERT_EQ(app.sceneId, SceneId::TownMap) << "tick " << tick;
  }
  EXPECT_EQ(Windows().GetAlpha(), 0);
  const int townMusic = app.midiPlayer->deviceId;
  if (CanPlayMusic()) {
    EXPECT_NE(townMusic, 0) << "the music plays to the end of the fade";
  }
  Update(31);
  EXPECT_EQ(app.sceneId, choice.scene);
  // The town map's piece is stopped (a scene that plays its own opens it anew); its windows
  // are gone with its map model and places.
  if (townMusic != 0) {
    EXPECT_NE(app.midiPlayer->deviceId, townMusic);
  }
  EXPECT_EQ(app.townMap, nullptr);
  if (choice.scene == SceneId::Battle) {
    // The battle has started with its own stage model.
    ASSERT_NE(app.battle, nullptr);
    EXPECT_EQ(app.battle->stageModel->fileName, app.stageInfo.modelFile);
  }
  EXPECT_EQ(app.stageFileName, choice.stageFile ? choice.stageFile : "Before.stg");
}

INSTANTIATE_TEST_SUITE_P(Rows, TownMapChoice, testing::ValuesIn(kChoices),
                         [](const testing::TestParamInfo<Choice>& info) { return std::string(info.param.name); });

TEST_F(TownMapScene, ArrowsWalkTheWindowsInTabStopOrderAndTheRowsOfAnOpenTable) {
  UseProgress(2, 0);
  Enter(SceneId::TownMap);
  FadeIn();
  // (key, then the current key) for the windows: city 1, desert 2, valley 3.
  const struct {
    int action, key;
  } walk[] = {{ActionIndex::Back, 2}, {ActionIndex::Back, 3}, {ActionIndex::Back, 1}, {ActionIndex::Forward, 3}};
  for (const auto& step : walk) {
    Tap(step.action);
    ASSERT_EQ(CurrentKey(), step.key);
  }
  Tap(ActionIndex::Decide);
  EXPECT_EQ(Windows().GetSelection(), "ノルン渓谷：Stage1");
  Tap(ActionIndex::Forward);  // wraps to the last row
  EXPECT_EQ(Windows().GetSelection(), "ノルン渓谷：Stage3");
  EXPECT_EQ(CurrentKey(), 3);
  Tap(ActionIndex::Cancel);  // closes the table; the arrows walk the windows again
  EXPECT_EQ(MenuDepth(), 0);
  Tap(ActionIndex::Back);
  EXPECT_EQ(CurrentKey(), 1);
}

TEST_F(TownMapScene, AHeldArrowMovesOnceAndAHeldCancelActsAtEveryGate) {
  UseProgress(0, 0);
  Enter(SceneId::TownMap);
  FadeIn();
  Press(ActionIndex::Back);
  Updates(10, 110);
  EXPECT_EQ(CurrentKey(), 2) << "the scene clears the arrow: one move per press";
  Release(ActionIndex::Back);
  Update();

  Tap(ActionIndex::Decide);
  ASSERT_EQ(MenuDepth(), 1);
  Press(ActionIndex::Cancel);
  Update(110);
  EXPECT_EQ(MenuDepth(), 0);
  // The flag stays set: the table opened again is closed at the next pass of the gate, and
  // not before it.
  for (int pass = 0; pass < 3; ++pass) {
    Windows().Decide();
    Update(50);
    EXPECT_EQ(MenuDepth(), 1) << "pass " << pass << ": within the gate";
    Update(60);
    EXPECT_EQ(MenuDepth(), 0) << "pass " << pass;
  }
  EXPECT_EQ(app.actionState[ActionIndex::Cancel], 1);
  Release(ActionIndex::Cancel);
  Update();
}

TEST_F(TownMapScene, ADecidePressedDuringTheFadeInActsAtTheFirstGatedPass) {
  UseProgress(1);
  Enter(SceneId::TownMap);
  Updates(10, 31);
  Press(ActionIndex::Decide);
  Update(31);
  ASSERT_EQ(app.sceneStep, TownMapStep::FadeIn);
  while (app.sceneStep == TownMapStep::FadeIn) Update(31);
  EXPECT_EQ(app.actionState[ActionIndex::Decide], 1) << "the fade leaves the flag alone";
  EXPECT_EQ(MenuDepth(), 0);
  Update(110);
  EXPECT_EQ(MenuDepth(), 1) << "the city's table opened";
  EXPECT_EQ(app.actionState[ActionIndex::Decide], 0);
  Release(ActionIndex::Decide);
  Update();
  EXPECT_EQ(app.sceneId, SceneId::TownMap);
}

TEST_F(TownMapScene, WithoutTheMasterOnlyTheCityWindowShowsAndTheGarageIsReached) {
  UseProgress(0, 0);
  GameDataFolder::Remove(kMasterPath);
  testing::internal::CaptureStderr();
  app.InvalidateDeviceObjects();
  app.DeleteDeviceObjects();
  app.sceneId = SceneId::TownMap;
  EXPECT_EQ(app.InitDeviceObjects(), E_FAIL);
  EXPECT_EQ(app.RestoreDeviceObjects(), 0);
  EXPECT_EQ(app.StartScene(), 0);
  const std::string error = testing::internal::GetCapturedStderr();
  EXPECT_NE(error.find("town map: cannot read GameData\\Data\\MapItemDataMaster.Dat"), std::string::npos) << error;
  ASSERT_TRUE(app.townMap->townWindows && app.townMap->stageModel && app.townMap->sceneCamera);
  EXPECT_TRUE(app.townMap->mapItems.empty());
  ASSERT_EQ(Windows().windows.size(), 1u);
  EXPECT_EQ(Windows().windows.at(1)->label, "トブリナクスシティ");
  FadeIn();
  DrawFrame();
  Tap(ActionIndex::Back);  // one window: the walk comes back to it
  EXPECT_EQ(CurrentKey(), 1);
  Tap(ActionIndex::Decide);
  Tap(ActionIndex::Decide);
  UpdateUntil([&] { return app.sceneId != SceneId::TownMap; }, 100, 31);
  EXPECT_EQ(app.sceneId, SceneId::Garage);
}

TEST_F(TownMapScene, AnEmptyMasterGivesTheCityWindowAlone) {
  UseProgress(0, 0);
  StoreWordFile(kMasterPath, "／／ ／／");
  Enter(SceneId::TownMap);
  ASSERT_EQ(app.townMap->mapItems.size(), 1u) << "one record without keys, under tab stop 0";
  ASSERT_EQ(Windows().windows.size(), 1u);
  FadeIn();
  DrawFrame();
  EXPECT_EQ(app.sceneStep, TownMapStep::Choice);
}

TEST_F(TownMapScene, AHugeStageCountListsAtMost99Rows) {
  UseProgress(0);
  StoreWordFile(kMasterPath,
                "／／ タブストップ番号 2 マップアイテム名 ガルム砂漠 マップアイテム位置 80 120 最大ステージ数 2147483647 ／／");
  Enter(SceneId::TownMap);
  ASSERT_EQ(app.townMap->mapItems.at(2).maxStages, kMaxStagesPerPlace);
  const auto& rows = Windows().windows.at(2)->menu->rows.at("Table1");
  ASSERT_EQ(rows.size(), 99u);
  EXPECT_EQ(rows.rbegin()->second->name, "Stage99");
  FadeIn();
  Tap(ActionIndex::Back);
  Tap(ActionIndex::Decide);
  Tap(ActionIndex::Forward);  // the last row
  Tap(ActionIndex::Decide);
  EXPECT_EQ(app.stageFileName, "ガルム砂漠99.stg");
  EXPECT_EQ(app.sceneStep, TownMapStep::ToBattle);
}

TEST_F(TownMapScene, TheFirstFrameShowsTheMapTheLabelsAndTheCursor) {
  UseProgress(1);
  Enter(SceneId::TownMap);
  FadeIn();
  const std::vector<testdev::Draw>& draws = DrawFrame();
  size_t mapDraws = 0;
  for (const testdev::Draw& d : draws) mapDraws += d.meshName == "MenuMap1.x";
  EXPECT_GT(mapDraws, 0u) << "the map model";
  const testdev::Draw* cursor = recorder->FirstDrawOf("Cursor1.tga");
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->ScreenRect(), (testdev::ScreenBox{340, 394, 368, 422})) << "30 left of and 6 above the city";
  EXPECT_EQ(cursor->Alpha(), 255);

  // Near-white label text at both labels; the map is lit round them.
  const std::vector<uint8_t> px = FramePixels();
  auto whiteIn = [&](int x, int y, int w, int h) {
    int n = 0;
    for (int row = y; row < y + h; ++row)
      for (int col = x; col < x + w; ++col) {
        const uint8_t* p = &px[(size_t(row) * 800 + col) * 4];
        n += p[0] > 220 && p[1] > 220 && p[2] > 220;
      }
    return n;
  };
  EXPECT_GT(whiteIn(370, 400, 170, 20), 100) << "トブリナクスシティ";
  EXPECT_GT(whiteIn(80, 120, 95, 20), 60) << "ガルム砂漠";
  EXPECT_LT(whiteIn(480, 100, 95, 20), 10) << "the valley is not open";
  const MeanRgb ground = MeanColor(0, 300, 800, 80);
  EXPECT_GT(ground.r + ground.g + ground.b, 120) << "the map under the labels";
  SaveFrame("city");
}
