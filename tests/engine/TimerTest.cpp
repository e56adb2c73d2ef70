#include "engine/Timer.h"

#include <gtest/gtest.h>

#include "platform/Clock.h"

TEST(Timer, NeverStartedReportsZero) {
  plat::ManualClock clock;
  CTimer timer;
  clock.Advance(5000);
  EXPECT_EQ(timer.GetElapsed(), 0.0f);
  EXPECT_EQ(timer.GetTotalElapsed(), 0.0f);
}

TEST(Timer, ResetRestartsElapsedButNotTotal) {
  plat::ManualClock clock;
  CTimer timer;
  timer.Start();
  clock.Advance(1500);
  timer.Reset();
  clock.Advance(250);
  EXPECT_FLOAT_EQ(timer.GetElapsed(), 0.25f);
  EXPECT_FLOAT_EQ(timer.GetTotalElapsed(), 1.75f);
  EXPECT_EQ(timer.CountFrame(), 1);
  EXPECT_EQ(timer.CountFrame(), 2);
  timer.ResetFrameCount();
  EXPECT_EQ(timer.CountFrame(), 1);
}

TEST(Timer, WaitSecondsDropsTheFractionAndRearms) {
  plat::ManualClock clock;
  CTimer timer;
  timer.Start();
  int waiting = 0;
  while (timer.WaitSeconds(2.9f) == 1) {
    ++waiting;
    clock.Advance(16);
    ASSERT_LT(waiting, 1000);
  }
  // 2.9 waits two whole seconds: 125 calls of 16 ms see the wait running.
  EXPECT_EQ(waiting, 125);
  // The next call arms a new wait.
  EXPECT_EQ(timer.WaitSeconds(2.0f), 1);
  clock.Advance(2000);
  EXPECT_EQ(timer.WaitSeconds(2.0f), 0);
  // Below one second the wait is over at once.
  EXPECT_EQ(timer.WaitSeconds(0.5f), 0);
}
