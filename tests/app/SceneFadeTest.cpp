// The one fade of the scenes, on the test clock, over a clamped image and an unclamped model.
#include <gtest/gtest.h>

#include "app/SceneFade.h"
#include "engine/Model.h"
#include "engine/TexturedObject.h"
#include "engine/Timer.h"
#include "platform/Clock.h"

namespace {

// Runs a fade of `quad` (the reference) and `model` to its end, one call every `ms`.
struct FadeRun {
  int calls = 0;  // calls that returned 1
  int ticks = 0;  // of them, the calls that moved the alphas
};

FadeRun RunFade(plat::ManualClock& clock, CTimer& timer, CScreenQuad& quad, CModel& model, int target,
                FadeDirection direction, int step, int ms) {
  FadeRun run;
  for (;;) {
    const int before = quad.GetAlpha();
    const int result = StepFade(timer, quad.GetAlpha(), target, direction, step, [&](const FadeMove& move) {
      move(&quad);
      move(&model);
    });
    if (result == 0) break;
    EXPECT_EQ(result, 1);
    ++run.calls;
    if (quad.GetAlpha() != before) ++run.ticks;
    if (run.calls > 1000) break;
    clock.Advance(static_cast<uint64_t>(ms));
  }
  return run;
}

}  // namespace

TEST(SceneFade, StepsOncePerTickThenSetsEveryObjectToTheTarget) {
  struct Case {
    int from, target;
    FadeDirection direction;
    int step, ms, calls, ticks, modelEnd;
  };
  const Case cases[] = {
      {0, 255, kFadeUp, kFadeStep, 30, 51, 51, 255},     // the title's fade in: 51 ticks of 0.03 s
      {0, 255, kFadeUp, kFadeStep, 10, 151, 51, 255},    // calls between ticks do not move
      {255, 0, kFadeDown, kFadeStep, 30, 51, 51, 0},
      {0, 125, kFadeUp, kFadeStep, 30, 25, 25, 125},     // the battle's intro
      {0, 253, kFadeUp, kFadeStep, 30, 51, 51, 253},     // the last tick passes the target; the end sets it
      {200, 200, kFadeUp, kFadeStep, 30, 0, 0, 200},     // already there: set at once
      {100, 200, kFadeDown, kFadeStep, 30, 0, 0, 200},     // down to a target above: set at once
  };
  for (const Case& c : cases) {
    plat::ManualClock clock;
    CTimer timer;
    timer.Start();
    clock.Advance(30);  // the first call may tick
    CScreenQuad quad;
    CModel model;
    quad.SetAlpha(c.from);
    model.SetAlpha(c.from);
    const FadeRun run = RunFade(clock, timer, quad, model, c.target, c.direction, c.step, c.ms);
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.target << " every " << c.ms << " ms");
    EXPECT_EQ(run.calls, c.calls);
    EXPECT_EQ(run.ticks, c.ticks);
    EXPECT_EQ(quad.GetAlpha(), c.target);
    EXPECT_EQ(model.GetAlpha(), c.modelEnd);
  }
}

TEST(SceneFade, AMoveSkipsAbsentObjectsAndDrivesSetterPairs) {
  plat::ManualClock clock;
  CTimer timer;
  timer.Start();
  clock.Advance(30);
  std::unique_ptr<CModel> absent;
  CModel* none = nullptr;
  int shared = 0;
  auto drive = [&](const FadeMove& move) {
    move(absent);
    move(none);
    move.Apply([&](int a) { shared = a; }, [&](int d) { shared += d; });
  };
  EXPECT_EQ(StepFade(timer, 0, 255, kFadeUp, kFadeStep, drive), 1);
  EXPECT_EQ(shared, 5);
  EXPECT_EQ(StepFade(timer, 5, 255, kFadeUp, kFadeStep, drive), 1) << "no tick before 0.03 s";
  EXPECT_EQ(shared, 5);
  EXPECT_EQ(StepFade(timer, 255, 255, kFadeUp, kFadeStep, drive), 0);
  EXPECT_EQ(shared, 255);
}
