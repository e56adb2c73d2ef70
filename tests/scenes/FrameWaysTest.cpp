// Every scene's frame is the same frame pixel for pixel whichever way it is drawn: with the
// device's program for each combination of states and without the models that lie outside
// the view (the game's ways), and with the one general program and every model handed to the
// device. The scenes stand where the player sees the most: the title's menu, the prologue's
// first page, the town map with the city's table open, the garage's main buttons and its
// part grid, both shops' part grids and the save menu's slot table.
#include "SceneTestUtil.h"

namespace {

class FrameWays : public SceneTest {
 protected:
  // The frame as it stands now, drawn one way.
  std::vector<uint8_t> FrameWith(bool gameWays) {
    plat::GfxDevice& real = *recorder->Real();
    const plat::GfxDevice::DrawTuning own = real.GetDrawTuning();
    const bool ownSkip = GetMeshCache().skipModelsOutsideView;
    plat::GfxDevice::DrawTuning tuning = own;
    tuning.specializedPrograms = gameWays;
    real.SetDrawTuning(tuning);
    GetMeshCache().skipModelsOutsideView = gameWays;
    DrawFrame();
    real.SetDrawTuning(own);
    GetMeshCache().skipModelsOutsideView = ownSkip;
    return FramePixels();
  }
  void ExpectSameBothWays(const char* scene) {
    const std::vector<uint8_t> general = FrameWith(false);
    const std::vector<uint8_t> game = FrameWith(true);
    ASSERT_EQ(general.size(), game.size());
    size_t differ = 0, shown = 0;
    int most = 0;
    for (size_t i = 0; i < game.size(); ++i) {
      const int d = std::abs(int(game[i]) - int(general[i]));
      differ += d != 0;
      most = std::max(most, d);
      if (i % 4 == 0) shown += game[i] > 16 || game[i + 1] > 16 || game[i + 2] > 16;
    }
    EXPECT_EQ(differ, 0u) << scene << ": channels differ by up to " << most;
    EXPECT_GT(shown, 20000u) << scene << " shows too little to compare";
    SaveFrame(scene);
  }
  // Decide held until the scene stands at the step (it is let go of then).
  void DecideUntil(int step) {
    Press(ActionIndex::Decide);
    UpdateUntil([&] { return app.sceneStep == step; }, 400, 30);
    Release(ActionIndex::Decide);
    Update();
    ASSERT_EQ(app.sceneStep, step);
  }
};

TEST_F(FrameWays, EveryScenesFrameIsTheSameWithTheGamesProgramsAndCullingAsWithTheGeneralProgram) {
  ASSERT_NE(recorder->Real(), nullptr);
  ASSERT_TRUE(UpdateUntil([&] { return app.sceneStep >= 1; }, 400, 30));
  Tap(ActionIndex::Decide);  // the menu shows
  Updates(10);
  ExpectSameBothWays("title");

  UseSlot(0);
  Enter(SceneId::Prologue);
  ASSERT_TRUE(UpdateUntil([&] { return app.sceneStep >= StoryStep::Script; }, 400, 30));
  Updates(120);  // the first page typed out
  ExpectSameBothWays("prologue");

  UseSlot(0);
  Enter(SceneId::TownMap);
  ASSERT_TRUE(UpdateUntil([&] { return app.sceneStep == TownMapStep::Choice; }, 400, 30));
  Tap(ActionIndex::Decide);  // the city's table
  Updates(10);
  ExpectSameBothWays("town map");

  UseSlot(0);
  Enter(SceneId::Garage);
  ASSERT_TRUE(UpdateUntil([&] { return app.sceneStep == GarageStep::MainButtons; }, 400, 30));
  Updates(120);
  ExpectSameBothWays("garage main buttons");
  DecideUntil(GarageStep::EquipChooseTank);  // "装備変更"
  DecideUntil(GarageStep::EquipChooseKind);  // the first tank
  DecideUntil(GarageStep::EquipChoosePart);  // "武器"
  Updates(120);
  ExpectSameBothWays("garage part grid");

  for (const int shop : {SceneId::CustomizeShop, SceneId::PartsShop}) {
    UseSlot(0);
    Enter(shop);
    ASSERT_TRUE(UpdateUntil([&] { return app.sceneStep == ShopStep::Talk; }, 400, 30));
    for (int i = 0; i < 20 && app.sceneStep != ShopStep::ChooseKind; ++i) {
      Updates(60);  // the page typed out
      Tap(ActionIndex::Decide);
    }
    ASSERT_EQ(app.sceneStep, ShopStep::ChooseKind);
    Tap(ActionIndex::Decide);  // "武器"
    ASSERT_EQ(app.sceneStep, ShopStep::ChoosePart);
    Updates(200);
    ExpectSameBothWays(shop == SceneId::CustomizeShop ? "customize shop grid" : "parts shop grid");
  }

  app.stageInfo.nextStageFile = "Nothing";
  Enter(SceneId::SaveMenu);
  ASSERT_TRUE(UpdateUntil([&] { return app.sceneStep == SaveMenuStep::Choice; }, 400, 30));
  Tap(ActionIndex::Back, 200);  // down to "セーブする"
  Tap(ActionIndex::Decide, 200);  // the slot table
  Updates(5);
  ExpectSameBothWays("save menu");
  // A program for each combination the scenes meet, made once: a handful, not one per draw.
  EXPECT_LE(recorder->Real()->ProgramCount(), 16u);
}

}  // namespace
