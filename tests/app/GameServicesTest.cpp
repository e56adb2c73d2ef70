#include <gtest/gtest.h>

#include "app/GameApp.h"

TEST(Money, AdditionsStopAtTheLimitAndSpendingIsNeverRefused) {
  struct Case { int start, add, expected; };
  const Case cases[] = {
      {999950, 50, 1000000},   // reaches the limit exactly
      {999950, 51, 999950},    // the whole amount is refused
      {999950, -2000, 997950},
      {100, -500, -400},       // money may go below zero
      {0, 1000000, 1000000},
      {1000000, 1, 1000000},
  };
  for (const Case& c : cases) {
    CGameApp app;
    app.SetMoney(c.start);
    app.AddMoney(c.add);
    EXPECT_EQ(app.GetMoney(), c.expected) << c.start << " + " << c.add;
  }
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
  struct Case { int from, target, up, step, ones; };
  const Case cases[] = {
      {-4000, 0, 1, 50, 80},    // 80 steps of 50; the 81st call sets the target
      {0, -4000, 0, 50, 80},
      {-4000, -3990, 1, 50, 1},  // overshoots in one step, still reports 1 for it
      {0, 0, 1, 50, 0},
  };
  for (const Case& c : cases) {
    CGameApp app;
    app.soundManager = std::make_unique<CSoundManager>();
    CSoundManager& sound = *app.soundManager;
    sound.SetVolume(c.from);
    int ones = 0;
    while (app.StepVolumeFade(c.target, c.up, c.step) == 1) ASSERT_LE(++ones, 1000);
    EXPECT_EQ(ones, c.ones) << c.from << " -> " << c.target;
    EXPECT_EQ(sound.GetVolume(), c.target);
  }
}
