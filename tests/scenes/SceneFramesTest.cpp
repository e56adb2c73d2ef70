// The frames of every scene, kept in a folder and compared with a later build's: a change that
// means to leave what the game draws alone shows it draws every pixel as before.
//
//   TP_SCENE_FRAMES_RECORD=/some/folder ./test_scenes --gtest_filter='SceneFrames.*'   (writes)
//   TP_SCENE_FRAMES=/some/folder        ./test_scenes --gtest_filter='SceneFrames.*'   (compares)
//
// Without either the tests are skipped. Each frame is reached by the player's keys alone on the
// test clock, from the initial game, so it is the same on every run of one build.
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "SceneTestUtil.h"

namespace {

class SceneFrames : public SceneTest {
 protected:
  void SetUp() override {
    if (const char* dir = std::getenv("TP_SCENE_FRAMES_RECORD")) {
      folder = dir;
      record = true;
    } else if (const char* compare = std::getenv("TP_SCENE_FRAMES")) {
      folder = compare;
    } else {
      GTEST_SKIP() << "TP_SCENE_FRAMES (compare) or TP_SCENE_FRAMES_RECORD (write) names no folder";
    }
    SceneTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    UseSlot(0);
  }

  // The scene entered and updated until its step is `step`.
  void EnterTo(int scene, int step, int ms = 30) {
    Enter(scene);
    ASSERT_EQ(app.sceneId, scene);
    ASSERT_TRUE(UpdateUntil([&] { return app.sceneStep == step; }, 400, ms)) << "step " << app.sceneStep;
  }
  // Decide tapped (and the page typed out) until the step is `step`.
  void DecideTo(int step, int most = 30) {
    for (int i = 0; i < most && app.sceneStep != step; ++i) {
      Updates(40, 16);
      Tap(ActionIndex::Decide);
    }
    ASSERT_EQ(app.sceneStep, step);
  }

  // The frame drawn now, written as <name>.ppm or compared with the one written before.
  void Frame(const std::string& name) {
    DrawFrame();
    const std::vector<uint8_t> px = FramePixels();
    ASSERT_EQ(px.size(), size_t{800} * 600 * 4);
    std::string rgb;
    for (size_t i = 0; i < px.size(); i += 4) rgb.append(reinterpret_cast<const char*>(&px[i]), 3);
    const std::string header = "P6 800 600 255\n";
    const std::string path = folder + "/" + name + ".ppm";
    if (record) {
      std::ofstream(path, std::ios::binary) << header << rgb;
      return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "no recorded frame " << path;
    const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(before.size(), header.size() + rgb.size()) << path;
    size_t differing = 0;
    for (size_t i = 0; i < rgb.size(); i += 3)
      if (before.compare(header.size() + i, 3, rgb, i, 3) != 0) ++differing;
    if (differing) std::ofstream(folder + "/" + name + ".now.ppm", std::ios::binary) << header << rgb;
    EXPECT_EQ(differing, 0u) << name << ": pixels that differ from " << path;
  }

  std::string folder;
  bool record = false;
};

}  // namespace

TEST_F(SceneFrames, Title) {
  EnterTo(SceneId::Title, TitleStep::Prompt);
  Updates(5);
  Frame("title-prompt");
  Tap(ActionIndex::Decide);
  ASSERT_TRUE(UpdateUntil([&] { return app.sceneStep == TitleStep::Menu; }, 100, 30));
  Updates(10);
  Frame("title-menu");
}

TEST_F(SceneFrames, TownMap) {
  EnterTo(SceneId::TownMap, TownMapStep::Choice);
  Updates(10);
  Frame("town-map");
}

TEST_F(SceneFrames, Garage) {
  EnterTo(SceneId::Garage, GarageStep::MainButtons);
  Updates(10);
  Frame("garage-main");
  // The first main button is the equipment change: a tank, a kind, then the part grid.
  Tap(ActionIndex::Decide);
  ASSERT_EQ(app.sceneStep, GarageStep::EquipChooseTank);
  Updates(10);
  Frame("garage-tanks");
  Tap(ActionIndex::Decide);
  ASSERT_TRUE(UpdateUntil([&] { return app.sceneStep == GarageStep::EquipChooseKind; }, 100, 30));
  Tap(ActionIndex::Decide);
  ASSERT_TRUE(UpdateUntil([&] { return app.sceneStep == GarageStep::EquipChoosePart; }, 100, 30));
  Tap(ActionIndex::TurnRight);
  Updates(10);
  Frame("garage-parts");
}

TEST_F(SceneFrames, Shops) {
  for (const int shop : {SceneId::CustomizeShop, SceneId::PartsShop}) {
    const std::string name = shop == SceneId::CustomizeShop ? "customize-shop" : "parts-shop";
    EnterTo(shop, ShopStep::Talk);
    DecideTo(ShopStep::ChooseKind);
    Updates(10);
    Frame(name + "-kinds");
    // The first kind: the weapons' grid, its second part selected.
    Tap(ActionIndex::Decide);
    ASSERT_EQ(app.sceneStep, ShopStep::ChoosePart);
    Tap(ActionIndex::TurnRight);
    Updates(10);
    Frame(name + "-grid");
  }
}

TEST_F(SceneFrames, Battle) {
  UseStageFile("ガルム砂漠1.stg");
  Enter(SceneId::Battle);
  ASSERT_EQ(app.sceneId, SceneId::Battle);
  // Through the opening story, page by page.
  ASSERT_TRUE(UpdateUntil([&] { return app.sceneStep != BattleStep::Intro; }, 400, 16));
  for (int i = 0; i < 60 && app.sceneStep == BattleStep::OpeningStory; ++i) {
    Updates(40, 16);
    Tap(ActionIndex::Decide);
  }
  ASSERT_TRUE(UpdateUntil([&] { return app.sceneStep == BattleStep::Fighting; }, 400, 16)) << app.sceneStep;
  // The player drives forward and fires while the enemies come on.
  Press(ActionIndex::Forward);
  Updates(60);
  Release(ActionIndex::Forward);
  Tap(ActionIndex::Decide);
  Updates(20);
  ASSERT_EQ(app.sceneStep, BattleStep::Fighting);
  Frame("battle-fighting");
}

TEST_F(SceneFrames, SaveMenu) {
  EnterTo(SceneId::SaveMenu, SaveMenuStep::Choice, 16);
  Updates(10);
  Frame("save-menu");
  Tap(ActionIndex::Decide, 80);
  Updates(10);
  Frame("save-menu-decided");
}
