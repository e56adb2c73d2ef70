// The battle's step machine on the test clock: the roads through the steps with their fades,
// the stories, the clock, the clear with its progress and next scene, and the losses that take
// the battle's money back.
#include <algorithm>
#include <functional>
#include <map>

#include "BattleSceneTestUtil.h"
#include "engine/SoundManager.h"
#include "script/MsgBox.h"

using namespace battlescene;

namespace {

// A scene other than the battle in a trace of steps.
constexpr int Scene(int id) { return 10000 + id; }

struct Trace {
  std::vector<int> steps;  // each step (or scene) once, in the order met
  // Stage-model alpha changes by the step the update started in, with the clock at each.
  std::map<int, std::vector<uint64_t>> ticks;
};

class BattleSteps : public BattleSceneTest {
 protected:
  void SetUp() override {
    BattleSceneTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    StoreWordFile("GameData\\Text\\Stage\\TestOP.Dat", "ナレーション： 砂漠の向こうに敵の影が見える . ナレーション： 二両とも動きは単純だ . ナレーション： ロックオンして片付けよう .");
    StoreWordFile("GameData\\Text\\Stage\\TestED.Dat", "ナレーション： 終 .");
  }
  // Runs updates until the battle is left (or `during` stops it), holding decide through the
  // stories, calling `during` before each update.
  Trace Run(const std::function<bool()>& during = [] { return true; }, int ms = 16) {
    Trace trace;
    auto note = [&] {
      const int now = app.sceneId == SceneId::Battle ? app.sceneStep : Scene(app.sceneId);
      if (trace.steps.empty() || trace.steps.back() != now) trace.steps.push_back(now);
    };
    note();
    for (int i = 0; i < 5000 && app.sceneId == SceneId::Battle; ++i) {
      if (!during()) break;
      const int step = app.sceneStep;
      const int alpha = app.battle->stageModel->GetAlpha();
      if (step == BattleStep::OpeningStory || step == BattleStep::EndingStory) Press(ActionIndex::Decide);
      else Release(ActionIndex::Decide);
      Update(ms);
      if (app.sceneId == SceneId::Battle && app.battle && app.battle->stageModel->GetAlpha() != alpha)
        trace.ticks[step].push_back(clock.Now());
      note();
    }
    Release(ActionIndex::Decide);
    return trace;
  }
  static size_t Ticks(const Trace& t, int step) { return t.ticks.count(step) ? t.ticks.at(step).size() : 0; }
  static uint64_t MinSpacing(const Trace& t, int step) {
    uint64_t least = UINT64_MAX;
    const std::vector<uint64_t>& at = t.ticks.at(step);
    for (size_t i = 1; i < at.size(); ++i) least = std::min(least, at[i] - at[i - 1]);
    return least;
  }
  StageSpec OneTarget() {
    StageSpec stage;
    stage.enemies.push_back(EnemySpec{});
    return stage;
  }
};

}  // namespace

TEST_F(BattleSteps, ClearRoadWithStoriesAndWithoutAndTheirFades) {
  StageSpec stories;
  stories.opening = "TestOP.Dat";
  stories.ending = "TestED.Dat";
  StoreStage("Stories1.stg", stories);
  EnterBattle("Stories1.stg");
  const Trace with = Run();
  EXPECT_EQ(with.steps, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, Scene(SceneId::SaveMenu)}));
  // From 0 up to 125, up to 255, down to 125 and down to 0 in steps of 5.
  EXPECT_EQ(Ticks(with, BattleStep::Intro), 25u);
  EXPECT_EQ(Ticks(with, BattleStep::FadeIn), 26u);
  // The clear fade's first tick comes in the update that finds the clear.
  EXPECT_EQ(Ticks(with, BattleStep::Fighting), 1u);
  EXPECT_EQ(Ticks(with, BattleStep::ClearFade), 25u);
  EXPECT_EQ(Ticks(with, BattleStep::ClearFadeOut), 25u);
  for (int step : {BattleStep::Intro, BattleStep::FadeIn, BattleStep::ClearFade, BattleStep::ClearFadeOut})
    EXPECT_GE(MinSpacing(with, step), 30u) << "step " << step;
  EXPECT_EQ(Ticks(with, BattleStep::OpeningStory) + Ticks(with, BattleStep::EndingStory), 0u);

  StoreStage("Plain1.stg", StageSpec{});
  EnterBattle("Plain1.stg");
  const Trace without = Run();
  EXPECT_EQ(without.steps, (std::vector<int>{0, 2, 3, 4, 5, 7, 8, Scene(SceneId::SaveMenu)}));
}

TEST_F(BattleSteps, TimeUpAndTheLostTankLeadToTheTownMap) {
  StoreStage("Target1.stg", OneTarget());
  EnterBattle("Target1.stg");
  const Trace timeUp = Run([&] {
    if (app.sceneStep == BattleStep::Fighting) app.timeLeft = 0;
    return true;
  });
  EXPECT_EQ(timeUp.steps, (std::vector<int>{0, 2, 3, 1010, 1020, 1000, Scene(SceneId::TownMap)}));
  EXPECT_EQ(Ticks(timeUp, BattleStep::DefeatFadeOut), 51u);
  EXPECT_GE(MinSpacing(timeUp, BattleStep::DefeatFadeOut), 30u);
  EXPECT_EQ(Ticks(timeUp, BattleStep::TimeUp), 0u) << "nothing fades while the picture slides in";

  EnterBattle("Target1.stg");
  const Trace lost = Run([&] {
    if (app.sceneStep == BattleStep::Fighting && !app.battle->tanks.empty() && app.battle->tanks[0]->IsPlayer() &&
        app.battle->tanks[0]->GetHP() > 0)
      app.battle->tanks[0]->SetHP(0);
    return true;
  });
  EXPECT_EQ(lost.steps, (std::vector<int>{0, 2, 3, 1020, 1000, Scene(SceneId::TownMap)}));
}

TEST_F(BattleSteps, PlayerMovesTwiceInTheUpdateThatFindsTheClear) {
  StoreStage("Plain1.stg", StageSpec{});
  EnterBattle("Plain1.stg");
  ASSERT_TRUE(RunToStep(BattleStep::Fighting));
  Press(ActionIndex::Forward);
  const float z = Player().GetPosition().z;
  const float a = Player().acceleration;
  Update();
  ASSERT_EQ(app.sceneStep, BattleStep::ClearFade);
  // Forward runs in the fight (velocity a) and again in the clear fade (0.9 a + a); each
  // move goes velocity x acceleration x 1.25 along +z.
  EXPECT_NEAR(Player().GetPosition().z - z, 1.25f * a * (a + 1.9f * a), 1e-5f);
}

TEST_F(BattleSteps, StoriesAdvanceOncePerGateWhileDecideIsHeldAndSeenOnesDoNotWait) {
  StageSpec stage;
  stage.opening = "TestOP.Dat";
  StoreStage("Story1.stg", stage);
  for (int seen : {1, 0}) {
    SCOPED_TRACE(seen ? "seen before" : "new");
    UseSlot(0);
    app.liveRecord.stageProgress["ガルム砂漠"].lastStartedStage = seen;  // stage 1
    EnterBattle("Story1.stg");
    ASSERT_TRUE(RunToStep(BattleStep::OpeningStory));
    EXPECT_EQ(app.openingStorySeen, seen);
    Press(ActionIndex::Decide);
    std::vector<uint64_t> steps;
    size_t word = g_msgBox->wordPos;
    for (int i = 0; i < 1000 && app.sceneStep == BattleStep::OpeningStory; ++i) {
      Update();
      if (g_msgBox->wordPos != word) steps.push_back(clock.Now());
      word = g_msgBox->wordPos;
    }
    Release(ActionIndex::Decide);
    EXPECT_EQ(app.sceneStep, BattleStep::FadeIn);
    // Three pages, then the end: one step per pass of the 0.1 s gate at most.
    ASSERT_GE(steps.size(), 2u);
    for (size_t i = 1; i < steps.size(); ++i) EXPECT_GE(steps[i] - steps[i - 1], 100u);
    if (seen) {
      EXPECT_LE(steps.back() - steps.front(), 3 * 112u) << "no wait for the typing";
    } else {
      EXPECT_GT(steps.back() - steps.front(), 3 * 112u) << "each page typed before it goes on";
    }
  }
}

TEST_F(BattleSteps, ClockRunsOnlyInTheFightWhileAnEnemyLivesAndStopsAtZero) {
  StoreStage("Target1.stg", OneTarget());
  EnterBattle("Target1.stg");
  ASSERT_TRUE(RunToStep(BattleStep::Fighting));
  EXPECT_EQ(app.timeLeft, 60) << "not during the intro and the fade-in";
  Updates(200);  // 3.2 s
  EXPECT_EQ(app.timeLeft, 57);

  // The only enemy explodes: the clock stands until the end of the battle.
  Enemy(0).SetHP(0);
  Update();
  const int standing = app.timeLeft;
  Updates(200);
  EXPECT_EQ(app.timeLeft, standing);
  EXPECT_TRUE(UpdateUntil([&] { return app.battle->tanks.size() == 1; }));
  EXPECT_EQ(app.timeLeft, standing);

  // Never below 0.
  EnterBattle("Target1.stg");
  ASSERT_TRUE(RunToStep(BattleStep::Fighting));
  app.timeLeft = 1;
  Updates(70);
  EXPECT_EQ(app.timeLeft, 0);
  EXPECT_TRUE(RunToStep(BattleStep::DefeatFadeOut));
  EXPECT_EQ(app.timeLeft, 0);
}

TEST_F(BattleSteps, ClearWaitsForTheLastCoinToBeTakenOrToExpire) {
  StageSpec stage;
  stage.enemies = {Target("標的Ａ", {0, 0, 6}, 150)};
  StoreStage("Rich1.stg", stage);
  for (bool pickUp : {false, true}) {
    SCOPED_TRACE(pickUp ? "picked up" : "expired");
    UseSlot(0);
    EnterBattle("Rich1.stg");
    ASSERT_TRUE(RunToStep(BattleStep::Fighting));
    ASSERT_TRUE(Destroy(0));
    ASSERT_EQ(app.battle->moneyItems->GetCoinCount(), 2);  // 100 and 50
    const int time = app.timeLeft;
    if (pickUp) {
      // Both taken, and the clear in that update.
      CoinsOntoThePlayer();
      const int money = app.GetMoney();
      Update();
      EXPECT_EQ(app.GetMoney(), money + 150);
      EXPECT_EQ(app.battleMoney, 150);
      EXPECT_EQ(app.sceneStep, BattleStep::ClearFade);
    } else {
      // Solid for 5 s, blinking, fading: the fight and the standing clock go on meanwhile.
      Updates(400);
      EXPECT_EQ(app.sceneStep, BattleStep::Fighting);
      EXPECT_EQ(app.battle->moneyItems->GetCoinCount(), 2);
      EXPECT_TRUE(UpdateUntil([&] { return app.sceneStep != BattleStep::Fighting; }, 200));
      EXPECT_EQ(app.battle->moneyItems->GetCoinCount(), 0);
      EXPECT_EQ(app.sceneStep, BattleStep::ClearFade);
      EXPECT_EQ(app.battleMoney, 0);
    }
    EXPECT_EQ(app.timeLeft, time);
  }
}

TEST_F(BattleSteps, ClearRaisesTheReachedStageByTheLargerRuleAndOpensOnlyNewPlaces) {
  struct Case {
    const char* what;
    bool hasEntry;
    uint32_t reached;
    int number;
    uint32_t reachedAfter;
  };
  const Case cases[] = {
      {"below the reached stage", true, 3, 1, 3},
      {"at the reached stage", true, 1, 1, 2},
      {"above it", true, 1, 4, 5},
      {"no entry for the place", false, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseSlot(0);
    GameRecord& live = app.liveRecord;
    live.stageProgress.erase("ガルム砂漠");
    if (c.hasEntry) live.stageProgress["ガルム砂漠"] = StageProgress{1, c.reached, 0};
    live.stageProgress["鉄の要塞"] = StageProgress{0, 0, 0};  // listed already, closed
    StageSpec stage;
    stage.number = c.number;
    stage.addPlaces = {"鉄の要塞", "ノルン渓谷"};
    StoreStage("Clear1.stg", stage);
    EnterBattle("Clear1.stg");
    Run();
    ASSERT_EQ(app.sceneId, SceneId::SaveMenu);
    EXPECT_EQ(live.stageProgress.count("ガルム砂漠"), c.hasEntry ? 1u : 0u);
    if (c.hasEntry) {
      EXPECT_EQ(live.stageProgress.at("ガルム砂漠").reachedStage, c.reachedAfter);
    }
    const StageProgress iron = live.stageProgress.at("鉄の要塞");
    EXPECT_EQ(iron.opened, 0);
    EXPECT_EQ(iron.reachedStage, 0u);
    const StageProgress norn = live.stageProgress.at("ノルン渓谷");
    EXPECT_EQ(norn.opened, 1);
    EXPECT_EQ(norn.reachedStage, 1u);
    EXPECT_EQ(norn.lastStartedStage, 0);
  }
}

TEST_F(BattleSteps, NextCycleChoosesTheSaveMenuTheEndingOrTheSameStageAgain) {
  const struct {
    const char* word;
    int scene;
  } cases[] = {{"Nothing", SceneId::SaveMenu}, {"エンディング", SceneId::Ending}, {"ガルム砂漠1", SceneId::Battle}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    UseSlot(0);
    StageSpec stage;
    stage.nextCycle = c.word;
    StoreStage("Cycle1.stg", stage);
    EnterBattle("Cycle1.stg");
    Run([&] { return app.sceneStep != BattleStep::Cleared; });
    ASSERT_EQ(app.sceneStep, BattleStep::Cleared);
    app.liveRecord.stageProgress["ガルム砂漠"].lastStartedStage = 0;
    Update();
    EXPECT_EQ(app.sceneId, c.scene);
    if (c.scene == SceneId::Battle) {
      // Played again from its start: read again (the stage counts as started once more).
      EXPECT_EQ(app.sceneStep, BattleStep::Intro);
      EXPECT_EQ(app.liveRecord.stageProgress["ガルム砂漠"].lastStartedStage, 1);
      EXPECT_EQ(app.liveRecord.stageProgress["ガルム砂漠"].reachedStage, 2u);
      EXPECT_EQ(app.battle->tanks.size(), 1u);
      EXPECT_EQ(app.battle->stageModel->GetAlpha(), 0);
    }
  }
}

TEST_F(BattleSteps, LossesTakeBackTheMoneyPickedUpInTheBattle) {
  StageSpec stage;
  stage.enemies = {Target("標的Ａ", {0, 0, 6}, 600), Target("標的Ｂ", {5, 0, 10})};
  StoreStage("Loss1.stg", stage);
  for (bool timeUp : {true, false}) {
    SCOPED_TRACE(timeUp ? "time up" : "destroyed");
    UseSlot(0);
    const int start = app.GetMoney();
    EnterBattle("Loss1.stg");
    ASSERT_TRUE(RunToStep(BattleStep::Fighting));
    ASSERT_TRUE(Destroy(0));
    CoinsOntoThePlayer();
    Update();
    ASSERT_EQ(app.GetMoney(), start + 600);
    ASSERT_EQ(app.battleMoney, 600);
    if (timeUp) app.timeLeft = 0;
    else Player().SetHP(-3);
    Run();
    EXPECT_EQ(app.sceneId, SceneId::TownMap);
    EXPECT_EQ(app.GetMoney(), start);
  }
}

TEST_F(BattleSteps, PickupPastTheLimitAddsNothingAndTheCoinsGo) {
  StageSpec stage;
  stage.enemies = {Target("標的Ａ", {0, 0, 6}, 500), Target("標的Ｂ", {5, 0, 10})};
  StoreStage("Limit1.stg", stage);
  EnterBattle("Limit1.stg");
  app.SetMoney(999900);
  ASSERT_TRUE(RunToStep(BattleStep::Fighting));
  ASSERT_TRUE(Destroy(0));
  ASSERT_EQ(app.battle->moneyItems->GetCoinCount(), 1);
  CoinsOntoThePlayer();
  ASSERT_TRUE(SoundRegistered("お金ゲット"));
  const int plays = Plays("お金ゲット");
  Update();
  EXPECT_EQ(app.battle->moneyItems->GetCoinCount(), 0);
  EXPECT_EQ(app.GetMoney(), 999900);
  EXPECT_EQ(app.battleMoney, 0);
  EXPECT_EQ(Plays("お金ゲット"), plays + 1);
}

TEST_F(BattleSteps, PlayerDestroyedInTheUpdateThatFindsTheClearStillClears) {
  StoreStage("Target1.stg", OneTarget());
  EnterBattle("Target1.stg");
  ASSERT_TRUE(RunToStep(BattleStep::Fighting));
  // The enemy explodes one update ahead of the player: its removal leaves the exploding
  // player's tank alone, the clear is found, and the player's tank goes in that same update.
  Enemy(0).SetHP(0);
  Update();
  Player().SetHP(0);
  ASSERT_TRUE(UpdateUntil([&] { return app.sceneStep != BattleStep::Fighting; }, 400));
  EXPECT_EQ(app.sceneStep, BattleStep::ClearFade);
  EXPECT_TRUE(app.battle->tanks.empty());
  Run();
  EXPECT_EQ(app.sceneId, SceneId::SaveMenu);
}
