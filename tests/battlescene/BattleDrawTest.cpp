// What the battle draws, through the recording device in front of the real one: the order of
// a fighting frame, the steps that draw the message box, the time-up picture or nothing, the
// head-up display where it stands, and the real frame with tanks, sky and lock marks in view.
#include "BattleSceneTestUtil.h"
#include "engine/TextFont.h"
#include "script/MsgBox.h"

using namespace battlescene;

namespace {

// What a draw shows, by its texture or mesh; "" for what the test does not name.
std::string Label(const testdev::Draw& d) {
  const std::string& t = d.textureName;
  const std::string& m = d.meshName;
  if (t == "Skyboard1.bmp") return "sky";
  if (m.rfind("Stage\\", 0) == 0) return "stage";
  if (t == "Lockon\\LockArea.tga") return "lock area";
  if (t == "Lockon\\LockMark2.tga") return "lock mark";
  if (t.rfind("CGauge2\\", 0) == 0) return "target gauge";
  if (m.rfind("Tank\\", 0) == 0) return "tank";
  if (m == "Missile1.x") return "shot";
  if (m.rfind("Money", 0) == 0) return "coin";
  if (t == "Number1.tga") return "digits";
  if (t == "Icon\\Bullet.dds") return "bullet icon";
  if (t == "TobrinaxGauge\\Contents2.bmp") return "cp bar";
  if (t == "Msg\\Time Up!!.dds") return "time up";
  if (t.rfind("MsgBox\\", 0) == 0) return "message box";
  if (t.empty() && m.empty() && d.fvf == plat::kFvfScreenQuad) return "text";
  return "";
}

// The labels of a frame's draws, each run of one label once.
std::vector<std::string> Runs(const std::vector<testdev::Draw>& draws) {
  std::vector<std::string> runs;
  for (const testdev::Draw& d : draws) {
    const std::string label = Label(d);
    if (!label.empty() && (runs.empty() || runs.back() != label)) runs.push_back(label);
  }
  return runs;
}

bool Has(const std::vector<testdev::Draw>& draws, const char* label) {
  for (const testdev::Draw& d : draws)
    if (Label(d) == label) return true;
  return false;
}

class BattleDraw : public BattleSceneTest {
 protected:
  void SetUp() override {
    BattleSceneTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    StageSpec stage;
    stage.enemies = {Target("標的Ａ", {0, 0, 8}, 0, 100000)};
    StoreStage("Draw1.stg", stage);
    EnterBattle("Draw1.stg");
    ASSERT_TRUE(RunToStep(BattleStep::Fighting));
  }
};

}  // namespace

TEST_F(BattleDraw, FightingFrameDrawsWorldThenLocksTanksShotsCoinsThenTheDisplay) {
  Press(ActionIndex::Homing);
  ASSERT_TRUE(UpdateUntil([&] { return !Player().launcher->shots.empty(); }, 100));
  app.battle->moneyItems->SpawnMoney({1, 0, 3}, 100);
  Update();
  ASSERT_EQ(Player().GetLockCount(), 1);
  const std::vector<std::string> want = {"sky",  "stage", "lock area", "lock mark",   "target gauge", "tank",
                                         "shot", "coin",  "digits",    "text",        "bullet icon",  "digits",
                                         "cp bar"};
  EXPECT_EQ(Runs(DrawFrame()), want);

  // The digits where the display stands: HP (300) from x 10 in cells of 40 x 50, the seconds
  // from 330, the enemies from 600 (one digit, in the last of five cells).
  const auto digits = recorder->DrawsOf("Number1.tga");
  ASSERT_GE(digits.size(), 3u);
  EXPECT_EQ(digits[0]->ScreenRect().left, 10 + 2 * 40);
  EXPECT_EQ(digits[0]->ScreenRect().top, 20);
  EXPECT_EQ(digits[0]->ScreenRect().bottom, 70);
  bool time = false, enemies = false;
  for (const testdev::Draw* d : digits) {
    time |= d->ScreenRect().left == 330 + 3 * 25 && d->ScreenRect().top == 20;
    enemies |= d->ScreenRect().left == 600 + 4 * 30 && d->ScreenRect().bottom == 60;
  }
  EXPECT_TRUE(time);
  EXPECT_TRUE(enemies);
  EXPECT_EQ(app.sceneFonts[0]->text, "敵残数");
  EXPECT_EQ(app.sceneFonts[0]->x, 550.0f);

  // The real frame: the lock mark over the target in the middle, the HP digits lit.
  EXPECT_GT(MeanColor(10, 20, 130, 50).r, 60);
  SaveFrame("fight");
}

TEST_F(BattleDraw, FadesLeaveEveryCoinAtItsOwnAlpha) {
  app.battle->moneyItems->SpawnMoney({1, 0, 3}, 100);
  ASSERT_EQ(app.BattleFade(0, kFadeUp, kFadeStep), 0);  // up to 0 from 255: everything set to 0 at once
  const auto coinDraws = [&] {
    std::vector<const testdev::Draw*> out;
    for (const testdev::Draw& d : DrawFrame())
      if (Label(d) == "coin") out.push_back(&d);
    return out;
  };
  const auto drawn = coinDraws();
  ASSERT_FALSE(drawn.empty());
  for (const testdev::Draw* d : drawn) EXPECT_FLOAT_EQ(d->material.diffuse.a, 255 * 0.004f);
  EXPECT_EQ(app.battle->stageModel->GetAlpha(), 0);
}

TEST_F(BattleDraw, StepsThatDrawTheMessageBoxTheTimeUpPictureOrNothing) {
  g_msgBox->StartScriptWords({"ナレーション：", "出撃準備", "."}, 0);
  Updates(20);
  for (int step : {0, 1, 2, 3, 4, 5, 6, 7, 8, 1000, 1010, 1020}) {
    SCOPED_TRACE(step);
    app.sceneStep = step;
    const auto& draws = DrawFrame();
    if (step == BattleStep::Cleared || step == BattleStep::Defeated) {
      EXPECT_TRUE(draws.empty());
      continue;
    }
    EXPECT_TRUE(Has(draws, "sky") && Has(draws, "tank") && Has(draws, "cp bar"));
    EXPECT_EQ(Has(draws, "message box"), step == 1 || step == 6);
    EXPECT_EQ(Has(draws, "time up"), step == BattleStep::TimeUp);
  }
  // The picture at the slide's place, 700 x 150.
  app.sceneStep = BattleStep::TimeUp;
  app.overlayQuad->SetPosition(50, 250, 1);
  app.overlayQuad->SetAlpha(255);
  DrawFrame();
  const testdev::Draw* picture = recorder->FirstDrawOf("Msg\\Time Up!!.dds");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->ScreenRect().left, 50);
  EXPECT_EQ(picture->ScreenRect().right, 750);
  EXPECT_EQ(picture->ScreenRect().bottom, 400);
}

TEST_F(BattleDraw, ShippedStageShowsTheDisplayOverTheTanksAndTheSky) {
  UseSlot(0);
  EnterBattle("ガルム砂漠2.stg");
  ASSERT_TRUE(RunToStep(BattleStep::Fighting));
  // Up the far embankment, where the sky shows above the arena.
  Press(ActionIndex::Forward);
  Updates(290);
  Release(ActionIndex::Forward);
  DrawFrame();
  SaveFrame("shipped");
  const MeanRgb hp = MeanColor(90, 20, 120, 50);        // "300" in the last three cells
  const MeanRgb time = MeanColor(405, 20, 50, 35);      // the seconds, yellow
  const MeanRgb beside = MeanColor(470, 20, 50, 35);    // what they stand on, beside them
  const MeanRgb caption = MeanColor(550, 20, 64, 16);   // "敵残数", green
  const MeanRgb enemies = MeanColor(720, 20, 30, 40);   // "3", green
  const MeanRgb tank = MeanColor(340, 400, 120, 100);   // the player's tank, olive
  const MeanRgb sky = MeanColor(0, 0, 800, 8);          // above the far wall
  EXPECT_GT(hp.r, 100);
  EXPECT_GT(time.r, beside.r + 25);
  EXPECT_GT(time.g, 70);
  EXPECT_LT(time.b, time.g);
  EXPECT_GT(caption.g, caption.r + 20);
  EXPECT_GT(enemies.g, enemies.r + 20);
  EXPECT_GT(tank.g, tank.b);
  EXPECT_GT(sky.b, sky.r) << "the sky board behind the stage";
}
