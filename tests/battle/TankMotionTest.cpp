/*
 * Checks how a tank turns its list of actions into motion, camera sway, matrices and finally its
 * own end. The tests add actions and call Move against a clock moved by hand, so waits and rates
 * come out the same on each run. Move works through the actions in list order and changes
 * velocity, alpha and the list itself; the matrices are then built from the resulting pose. Time
 * has to be advanced before the Move that is meant to notice it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "battle/Tank.h"
#include "battle/Zako.h"
#include "tests/battle/BattleTestUtil.h"

namespace {

using battletest::BattleWorld;
using battletest::Yaw;

class TankMotionTest : public BattleWorld {
 protected:
  // One update of a tank on its own: move, then the matrices, 17 ms apart.
  static void Step(CTank& tank, plat::ManualClock& clock) {
    tank.Move();
    // An all-zero override replaces no component, so the tank stays where Move took it.
    tank.SetPositionOverride(0, 0, 0);
    tank.Update();
    clock.Advance(17);
  }
};

TEST_F(TankMotionTest, HeldForwardAndTurnSettleAtTheirSteadyRates) {
  // Two mobilities show that the rates scale with the acceleration. With a = 0.1 the speed settles
  // at 1.0 and the displacement at 10 * 0.1 * 0.1 * 1.25 = 0.125 per update.
  for (int mobility : {1, 5}) {
    auto tank = MakeTank();
    tank->SetMobility(mobility);
    const float a = tank->acceleration;
    tank->AddAction(TankAction::Forward, {0, 0, 0});
    for (int i = 0; i < 200; ++i) Step(*tank, clock);
    EXPECT_NEAR(tank->GetVelocity().z, 10 * a, 1e-5) << mobility;
    EXPECT_NEAR(plat::Vec3Length(tank->displacement), 10 * a * a * 1.25f, 1e-5) << mobility;

    tank->RemoveAction(TankAction::Forward);
    tank->AddAction(TankAction::TurnLeft, {0, 0, 0});
    // These 200 updates let the turn reach its steady rate and also let the forward speed left
    // from the first half fade to 0, which the last check relies on.
    for (int i = 0; i < 200; ++i) Step(*tank, clock);
    const float before = Yaw(tank->GetOrientation());
    Step(*tank, clock);
    float step = Yaw(tank->GetOrientation()) - before;
    // Yaw wraps at half a turn, so a small step across the seam reads as almost a full turn. From
    // -3.12 by -0.04 the new reading is 3.123, a difference of 6.243; taking off 2 pi gives -0.04
    // again.
    if (step > plat::kPi) step -= 2 * plat::kPi;
    if (step < -plat::kPi) step += 2 * plat::kPi;
    EXPECT_NEAR(step, -0.4f * a, 1e-5) << mobility;
    EXPECT_NEAR(tank->GetVelocity().z, 0, 1e-6) << "the move has died away";
  }
}

TEST_F(TankMotionTest, TurningSwaysTheCameraTo016AndNoTurnBringsItBack) {
  auto tank = MakeTank();
  // The phases share one tank, so each starts from the sway the last one left. The sway moves 0.04
  // per update and stops at 0.16, which is why NoTurn needs exactly four updates to undo it.
  const struct { TankAction action; std::vector<float> eyeX; } phases[] = {
      {TankAction::TurnLeft, {0.04f, 0.08f, 0.12f, 0.16f, 0.16f, 0.16f}},
      {TankAction::NoTurn, {0.12f, 0.08f, 0.04f, 0}},
      {TankAction::TurnRight, {-0.04f, -0.08f, -0.12f, -0.16f, -0.16f}},
      {TankAction::NoTurn, {-0.12f, -0.08f, -0.04f, 0}},
  };
  for (const auto& phase : phases) {
    tank->RemoveAction(TankAction::TurnLeft);
    tank->RemoveAction(TankAction::TurnRight);
    tank->AddAction(phase.action, {0, 0, 0});
    for (float expected : phase.eyeX) {
      Step(*tank, clock);
      EXPECT_NEAR(tank->cameraEye.x, expected, 1e-6);
      // The look-at point shifts by the same amount as the eye, so the camera slides sideways
      // without turning.
      EXPECT_EQ(tank->cameraLookAt.x, tank->cameraEye.x);
    }
    // NoTurn goes by itself once the sway is back at 0.
    if (phase.action == TankAction::NoTurn) {
      // Compared exactly: the sway has to land on 0 itself, with no rounding residue left over.
      EXPECT_EQ(tank->cameraEye.x, 0.0f);
      EXPECT_EQ(tank->HasAction(TankAction::NoTurn), 0);
    }
  }
}

// World: the mesh scaled 1.25, turned, moved; the camera rides behind and above; the mesh is
// drawn half turned inside the tank.
TEST_F(TankMotionTest, MatricesOfOnePose) {
  auto tank = MakeTank();
  tank->SetPosition(1, 2, 3);
  tank->SetRotationDegrees({0, 30, 0});
  tank->UpdateMatrices();
  const float yaw = 30 * 0.017453292f;
  // Scaling comes first in the product, so it does not stretch the translation and the last row
  // stays at 1, 2, 3.
  const plat::Matrix world = plat::MatrixMultiply(
      plat::MatrixMultiply(plat::MatrixScaling(1.25f, 1.25f, 1.25f), plat::MatrixRotationY(yaw)),
      plat::MatrixTranslation(1, 2, 3));
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(tank->world.m[r][c], world.m[r][c], 1e-5) << r << c;

  // The view sees from the tank-space eye (0, 2.5, -3) towards (0, 1, 0), both in world space.
  const plat::Matrix& view = *tank->GetViewMatrix();
  const plat::Vec3 eye = plat::Vec3TransformCoord({0, 2.5f, -3}, world);
  const plat::Vec3 at = plat::Vec3TransformCoord({0, 1, 0}, world);
  const plat::Vec3 eyeInView = plat::Vec3TransformCoord(eye, view);
  const plat::Vec3 atInView = plat::Vec3TransformCoord(at, view);
  // A correct view puts the eye at its origin and the look-at point straight ahead on +z. In tank
  // space the two are sqrt(1.5 * 1.5 + 3 * 3) = 3.354 apart.
  EXPECT_NEAR(plat::Vec3Length(eyeInView), 0, 1e-5);
  EXPECT_NEAR(atInView.x, 0, 1e-5);
  EXPECT_NEAR(atInView.y, 0, 1e-5);
  // The view works in tank units: the world's scale of 1.25 is undone first.
  EXPECT_NEAR(atInView.z, plat::Vec3Length(at - eye) / 1.25f, 1e-4);
  plat::Matrix copy;
  tank->CopyViewMatrix(&copy);
  EXPECT_EQ(copy, view);

  // The mesh's +z end is drawn at the tank's back.
  const plat::Vec3 meshFront = plat::Vec3TransformCoord({0, 0, 1}, *tank->model.GetWorldMatrixPtr());
  const plat::Vec3 back = plat::Vec3TransformCoord({0, 0, -1}, world);
  EXPECT_NEAR(meshFront.x, back.x, 1e-5);
  EXPECT_NEAR(meshFront.y, back.y, 1e-5);
  EXPECT_NEAR(meshFront.z, back.z, 1e-5);
  EXPECT_EQ(tank->model.GetWorldPosition(), plat::Vec3(1, 2, 3));
}

TEST_F(TankMotionTest, ExplodeWaitsBlinksFadesAndEndsDead) {
  auto tank = MakeTank();
  tank->SetPosition(2, 0, 4);
  tank->AddAction(TankAction::Explode, {0, 0, 0});
  tank->AddAction(TankAction::Forward, {0, 0, 0});  // after Explode: never runs
  // The blast is due 2 s after the start: nothing shows at 1999 ms, and the puff and the sound
  // come together at 2001 ms.
  clock.Advance(1999);
  tank->Move();
  EXPECT_TRUE(tank->puffs->puffs.empty());
  EXPECT_EQ(Plays("爆発"), 0);
  clock.Advance(2);
  tank->Move();
  ASSERT_EQ(tank->puffs->puffs.size(), 1u);
  EXPECT_EQ(tank->puffs->puffs[0].world.m[3][0], 2);
  EXPECT_EQ(tank->puffs->puffs[0].world.m[3][2], 4);
  EXPECT_EQ(Plays("爆発"), 1);
  EXPECT_EQ(tank->model.GetAlpha(), 255);

  // Six toggles 0.2 s apart: out, in, out, in, out, then 250.
  for (int expected : {-256, 255, -256, 255, -256, 250}) {
    // Each wait counts from the toggle before it, not from a fixed schedule. Rounds last 201 ms,
    // so a schedule of exact 200 ms marks would have toggled by the third early check, at 402 +
    // 199 = 601 ms.
    clock.Advance(199);
    tank->Move();
    EXPECT_NE(tank->model.GetAlpha(), expected);
    clock.Advance(2);
    tank->Move();
    EXPECT_EQ(tank->model.GetAlpha(), expected);
  }
  // Then 10 less at every update at least 0.01 s apart: 25 steps to exactly 0, then Dead.
  for (int step = 1; step <= 25; ++step) {
    // Checked before each step, so Dead may only appear in the very update that brings alpha to
    // 250 - 10 * 25 = 0.
    EXPECT_EQ(tank->HasAction(TankAction::Dead), 0);
    clock.Advance(17);
    tank->Move();
    EXPECT_EQ(tank->model.GetAlpha(), 250 - 10 * step);
  }
  EXPECT_EQ(tank->HasAction(TankAction::Dead), 1);
  EXPECT_EQ(tank->HasAction(TankAction::Explode), 0);
  EXPECT_EQ(tank->HasAction(TankAction::Forward), 0);
  EXPECT_EQ(tank->model.actions.size(), 1u);
  EXPECT_EQ(tank->GetVelocity().z, 0) << "Forward never ran behind Explode";
  EXPECT_EQ(Plays("爆発"), 1);
}

TEST_F(TankMotionTest, ActionsBeforeExplodeRunAndBehaviourStops) {
  auto tank = MakeTank();
  tank->AddAction(TankAction::Forward, {0, 0, 0});
  tank->AddAction(TankAction::Explode, {0, 0, 0});
  tank->AddAction(TankAction::Forward, {0, 0, 0});  // runs already: nothing
  EXPECT_EQ(tank->model.actions.size(), 3u);
  tank->Move();
  // Forward stands ahead of Explode and still gets its turn: one update from rest adds one
  // acceleration.
  EXPECT_FLOAT_EQ(tank->GetVelocity().z, tank->acceleration);

  auto zako = MakeTank<CZako>();
  zako->SetEnemySide();
  zako->AddAction(TankAction::Explode, {0, 0, 0});
  zako->Move();
  EXPECT_EQ(zako->moveStep, 0) << "no behaviour while exploding";
  EXPECT_EQ(zako->HasAction(TankAction::Forward), 0);
}

TEST_F(TankMotionTest, FallPullsDownWithTimeAndKeepsTheDrift) {
  auto tank = MakeTank();
  tank->AddAction(TankAction::Fall, {1, 0, 2});
  clock.Advance(500);
  tank->Move();
  // The drift is a tenth of the action's vector, so (1, 0, 2) gives 0.1 and 0.2; the downward part
  // is -0.0294 after half a second.
  EXPECT_FLOAT_EQ(tank->GetVelocity().x, 0.1f);
  EXPECT_FLOAT_EQ(tank->GetVelocity().y, -0.5f * 9.8f * 0.006f);
  EXPECT_FLOAT_EQ(tank->GetVelocity().z, 0.2f);
  EXPECT_LT(tank->GetPosition().y, 0);
}

// Adding and removing actions every update reuses the removed ones.
TEST_F(TankMotionTest, ActionsComeBackFromTheRemovedOnes) {
  auto tank = MakeTank();
  tank->AddAction(TankAction::NoTurn, {0, 0, 0});
  // The address serves as the action's identity and is only compared, never read through.
  ModelAction* first = tank->model.actions.back().get();
  for (int i = 0; i < 10; ++i) {
    Step(*tank, clock);  // removes NoTurn: the sway is at 0
    EXPECT_EQ(tank->HasAction(TankAction::NoTurn), 0);
    tank->AddAction(TankAction::NoTurn, {0, 0, 0});
    EXPECT_EQ(tank->model.actions.back().get(), first);
  }
}

}  // namespace
