// The battle's frame is the same frame pixel for pixel whichever way the device feeds the
// driver: sky, stage, three shipped tanks, lock marks, shots, a coin and the display drawn
// with the device's own ways and again with every state sent anew at every draw and no
// flush before the present.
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
  // The frame as it is now, drawn with the given tuning (the device's own again after).
  std::vector<uint8_t> FrameWith(const plat::GfxDevice::DrawTuning& tuning) {
    const plat::GfxDevice::DrawTuning own = Real().GetDrawTuning();
    Real().SetDrawTuning(tuning);
    DrawFrame();
    Real().SetDrawTuning(own);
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

}  // namespace
