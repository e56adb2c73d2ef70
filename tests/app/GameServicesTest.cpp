#include <gtest/gtest.h>

#include "app/GameApp.h"
#include "platform/Result.h"

TEST(Money, AdditionsStopAtTheLimitAndSpendingIsNeverRefused) {
  struct Case { int start, add, expected; };
  const Case cases[] = {
      {999950, 50, 1000000},   // reaches the limit exactly
      {999950, 51, 999950},    // the whole amount is refused
      {999950, -2000, 997950},
      {100, -500, -400},       // money may go below zero
      {0, 1000000, 1000000},
      {1000000, 1, 1000000},
      {1500000, -500, 1499500},  // a save may hold more than the limit; spending still counts
      {1500000, 1, 1500000},
      {1000000, -1, 999999},
  };
  for (const Case& c : cases) {
    CGameApp app;
    app.SetMoney(c.start);
    app.AddMoney(c.add);
    EXPECT_EQ(app.GetMoney(), c.expected) << c.start << " + " << c.add;
  }
}

namespace {
UnitPtr Unit(const std::string& pilot, int sortieFlag) {
  auto unit = std::make_shared<UnitRecord>();
  unit->pilotName = pilot;
  unit->sortieFlag = sortieFlag;
  return unit;
}
}  // namespace

TEST(SortieUnit, TheFlaggedUnitWhosePilotSortsFirstIsChosen) {
  CGameApp app;
  GameRecord& live = app.liveRecord;
  // Byte-wise order on unsigned bytes: "Zed" < "ab" < "ケン" (83 50) < "ミナ" (83 7E).
  for (const UnitPtr& unit : {Unit("ミナ", 1), Unit("ab", 0), Unit("ケン", 1), Unit("Zed", 0)})
    live.unitsByPilot[unit->pilotName] = unit;
  live.sortieUnit = live.unitsByPilot["ミナ"];
  EXPECT_GE(app.SelectSortieUnit(), 0);
  ASSERT_TRUE(live.sortieUnit);
  EXPECT_EQ(live.sortieUnit, live.unitsByPilot["ケン"]);

  // A flag on a unit that sorts before: that one wins next time.
  live.unitsByPilot["ab"]->sortieFlag = 2;
  EXPECT_GE(app.SelectSortieUnit(), 0);
  EXPECT_EQ(live.sortieUnit, live.unitsByPilot["ab"]);
}

TEST(SortieUnit, NoFlaggedUnitFailsAndLeavesTheSortieUnit) {
  CGameApp app;
  GameRecord& live = app.liveRecord;
  EXPECT_EQ(app.SelectSortieUnit(), E_FAIL);  // no units at all
  EXPECT_FALSE(live.sortieUnit);

  const UnitPtr earlier = Unit("以前", 0);
  for (const UnitPtr& unit : {Unit("ケン", 0), Unit("ミナ", 0)}) live.unitsByPilot[unit->pilotName] = unit;
  live.sortieUnit = earlier;
  EXPECT_EQ(app.SelectSortieUnit(), E_FAIL);
  EXPECT_EQ(live.sortieUnit, earlier);
}

TEST(GameApp, ConstructorDefaults) {
  CGameApp app;
  EXPECT_EQ(app.title, "Tobrinax Pelk Ver0.80");
  EXPECT_EQ(app.sceneId, SceneId::Title);
  EXPECT_EQ(app.GetMoney(), 0);
  EXPECT_EQ(app.width, 800);
  EXPECT_EQ(app.height, 600);
  const plat::Viewport* vp = app.GetViewport();
  EXPECT_EQ(vp->width, 800u);
  EXPECT_EQ(vp->height, 600u);
  EXPECT_EQ(vp->minZ, 0.0f);
  EXPECT_EQ(vp->maxZ, 1.0f);
}

#include "engine/SoundManager.h"

TEST(VolumeFade, StepsUntilTheTargetThenSetsItExactly) {
  struct Case {
    int from, target;
    FadeDirection direction;
    int step, ones;
  };
  const Case cases[] = {
      {-4000, 0, kFadeUp, 50, 80},    // 80 steps of 50; the 81st call sets the target
      {0, -4000, kFadeDown, 50, 80},
      {-4000, -3990, kFadeUp, 50, 1},  // overshoots in one step, still reports 1 for it
      {0, 0, kFadeUp, 50, 0},
  };
  for (const Case& c : cases) {
    CGameApp app;
    app.soundManager = std::make_unique<CSoundManager>();
    CSoundManager& sound = *app.soundManager;
    sound.SetVolume(c.from);
    int ones = 0;
    while (app.StepVolumeFade(c.target, c.direction, c.step) == 1) ASSERT_LE(++ones, 1000);
    EXPECT_EQ(ones, c.ones) << c.from << " -> " << c.target;
    EXPECT_EQ(sound.GetVolume(), c.target);
  }
}
