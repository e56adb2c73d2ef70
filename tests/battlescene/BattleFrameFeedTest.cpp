// The battle's frame is the same frame pixel for pixel whichever way the device feeds the
// driver: sky, stage, three shipped tanks, lock marks, shots, a coin and the display drawn
// with the device's own ways and again with every state sent anew at every draw and no
// flush before the present, or with the one general program and every model drawn, also
// those outside the view.
#include "BattleSceneTestUtil.h"

using namespace battlescene;

namespace {

class BattleFrameFeed : public BattleSceneTest {
 protected:
  void SetUp() override {
    BattleSceneTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    StageSpec stage;
    stage.model = "Stage\\Arena3.x";
    stage.enemies = {Target("標的Ａ", {-1.5f, 0, 5}, 0, 100000), Target("標的Ｂ", {1.5f, 0, 8}, 0, 100000),
                     Target("標的Ｃ", {0, 0, 12}, 0, 100000)};
    stage.enemies[1].weapon = "ガトリング砲";
    stage.enemies[2].body = "重装甲ボディ";
    StoreStage("Feed1.stg", stage);
    EnterBattle("Feed1.stg");
    ASSERT_TRUE(RunToStep(BattleStep::Fighting));
    Press(ActionIndex::Homing);
    ASSERT_TRUE(UpdateUntil([&] { return Player().launcher->shots.size() >= 2; }, 200));
    app.battle->moneyItems->SpawnMoney({1, 0, 3}, 100);
    Update();
  }
  plat::GfxDevice& Real() { return *recorder->Real(); }
  // The frame as it is now, drawn with the given tuning, models outside the view skipped or
  // not (the game's ways again after).
  std::vector<uint8_t> FrameWith(const plat::GfxDevice::DrawTuning& tuning, bool skipOutside = true) {
    const plat::GfxDevice::DrawTuning own = Real().GetDrawTuning();
    Real().SetDrawTuning(tuning);
    GetMeshCache().skipModelsOutsideView = skipOutside;
    DrawFrame();
    Real().SetDrawTuning(own);
    GetMeshCache().skipModelsOutsideView = true;
    return FramePixels();
  }
  static size_t Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
  }
};

TEST_F(BattleFrameFeed, SkippingUnchangedStateAndFlushingKeepTheFrameBitForBit) {
  plat::GfxDevice::DrawTuning plain;
  plain.skipUnchangedState = false;
  plain.flushEveryDraws = 0;
  const std::vector<uint8_t> everything = FrameWith(plain);
  const std::vector<uint8_t> own = FrameWith(Real().GetDrawTuning());
  EXPECT_EQ(Differing(everything, own), 0u);
  // And the frame shows the fight: the tanks and the floor are lit below the sky.
  EXPECT_GT(MeanColor(0, 400, 800, 200).r, 40);
  SaveFrame("battle_frame_feed");
}

TEST_F(BattleFrameFeed, TheProgramsOfEachCombinationAndSkippingModelsOutsideTheViewKeepTheFrameBitForBit) {
  // The player's tank turned a quarter round: the enemies, their shots and the coin are
  // beside the view or behind it.
  Press(ActionIndex::TurnLeft);
  Updates(60);
  Release(ActionIndex::TurnLeft);
  Update();
  plat::GfxDevice::DrawTuning general = Real().GetDrawTuning();
  general.specializedPrograms = false;
  const std::vector<uint8_t> before = FrameWith(general, false);
  const size_t allDrawn = recorder->draws.size();
  const std::vector<uint8_t> game = FrameWith(Real().GetDrawTuning());
  EXPECT_EQ(Differing(before, game), 0u);
  EXPECT_LT(recorder->draws.size(), allDrawn);  // something was left out
  EXPECT_GT(Real().ProgramCount(), 2u);
  EXPECT_GT(MeanColor(0, 400, 800, 200).r, 40);
  SaveFrame("battle_frame_programs");
}

}  // namespace
