/*
 * Checks how two self-driving tanks, CZako and CRootTracer, steer and fire. The tests build a tank
 * with MakeTank, give it a target, a route or a lock, then call Think for a single decision, or
 * Move and Update for whole frames. The clock is advanced by hand, so the length of a phase can be
 * tested to the millisecond. Results are read from the orientation, the action flags, moveStep,
 * routeCursor and the launcher's shots.
 */
#include <gtest/gtest.h>

#include "battle/RootTracer.h"
#include "battle/Zako.h"
#include "tests/battle/BattleTestUtil.h"

namespace {

using battletest::BattleWorld;
using battletest::IsFinite;
using battletest::Yaw;

class BehaviourTest : public BattleWorld {
 protected:
  // Adds a lock directly, without asking whether the target is in the lock area. The tank is given
  // pointers into the fixture, and a shot carries the key as its target, so these members must
  // outlive the tank.
  void Lock(CTank& tank) {
    tank.AddLock(&player, &viewport, &identity, &identity, &identity, &boxMin, &boxMax, &hp, &hp, 0, 1);
  }
  plat::Vec3 player{0, 0, 5};
  plat::Viewport viewport;
  plat::Matrix identity;
  plat::Vec3 boxMin{-1, -1, -1}, boxMax{1, 1, 1};
  int hp = 100;
};

// The grunt turns a tenth of the way towards a player nearer than 10 on the level.
TEST_F(BehaviourTest, GruntTurnsTowardsAPlayerWithinSight) {
  // Distance is measured on x and z alone and must be below 10: (7, 7.1) is 9.97 away and turns
  // the tank, (7.1, 7.1) is 10.04 away and does not, and a height of 50 changes nothing.
  const struct { plat::Vec3 target; bool turns; } cases[] = {
      {{9.9f, 0, 0}, true},   {{10, 0, 0}, false},   {{7, 0, 7.1f}, true},
      {{7.1f, 0, 7.1f}, false}, {{9.9f, 50, 0}, true}, {{12, -3, 0}, false},
  };
  for (const auto& c : cases) {
    auto zako = MakeTank<CZako>();
    EXPECT_FLOAT_EQ(zako->sightRange, 10.0f);
    zako->SetPosition(0, 1, 0);
    zako->SetTargetPosition(c.target.x, c.target.y + 1, c.target.z);
    zako->Think();
    const float yaw = Yaw(zako->GetOrientation());
    if (c.turns) {
      // For the target at x 9.9, z 0 the full angle is a quarter turn, 1.571, so one Think turns
      // the tank by 0.157.
      const float full = std::atan2(c.target.x, c.target.z);
      EXPECT_NEAR(yaw, full * 0.1f, 1e-4) << c.target.x << " " << c.target.z;
      // On the level: the turn is about y alone.
      EXPECT_NEAR(zako->GetOrientation().x, 0, 1e-6);
      EXPECT_NEAR(zako->GetOrientation().z, 0, 1e-6);
    } else {
      EXPECT_EQ(yaw, 0) << c.target.x << " " << c.target.z;
    }
    EXPECT_EQ(zako->yawRate, 0);
    EXPECT_EQ(zako->cameraEye.x, 0);
  }
}

TEST_F(BehaviourTest, GruntPatternPhasesEndAtTheFirstUpdateAfterTheirTime) {
  auto zako = MakeTank<CZako>();
  auto only = [&](TankAction expected) {
    for (TankAction a : {TankAction::Forward, TankAction::Backward, TankAction::TurnRight, TankAction::NoTurn})
      if (zako->HasAction(a) != (a == expected)) return false;
    return true;
  };
  for (int round = 0; round < 2; ++round) {
    zako->Think();
    EXPECT_TRUE(only(TankAction::Forward)) << "round " << round;
    const struct { int ms; TankAction before, after; } phases[] = {
        {3000, TankAction::Forward, TankAction::Backward},
        {1000, TankAction::Backward, TankAction::TurnRight},
        {1000, TankAction::TurnRight, TankAction::NoTurn},
    };
    for (const auto& p : phases) {
      // A phase counts from the Think that began it: Forward still holds after 2999 ms and has
      // given way at 3001, and the 1000 ms of Backward run from there.
      clock.Advance(p.ms - 1);
      zako->Think();
      EXPECT_TRUE(only(p.before)) << p.ms;
      clock.Advance(2);
      zako->Think();
      EXPECT_TRUE(only(p.after)) << p.ms;
    }
    clock.Advance(1299);
    zako->Think();
    EXPECT_TRUE(only(TankAction::NoTurn));
    EXPECT_EQ(zako->moveStep, 4);
    clock.Advance(2);
    zako->Think();
    EXPECT_EQ(zako->moveStep, 0);
    EXPECT_FALSE(zako->HasAction(TankAction::NoTurn));
    clock.Advance(17);
  }
}

// Both behaviours fire only while they hold a lock; the grunt's first step only arms its gate.
TEST_F(BehaviourTest, FireOnlyWithALock) {
  auto zako = MakeTank<CZako>();
  auto tracer = MakeTank<CRootTracer>();
  tracer->SetRoute({{0, 0, 20}});
  tracer->Reset();
  for (CTank* tank : {static_cast<CTank*>(zako.get()), static_cast<CTank*>(tracer.get())}) {
    tank->SetEnemySide();
    tank->SetTargetPosition(0, 0, 2);  // the player close by
    for (int i = 0; i < 30; ++i) tank->Move();
    EXPECT_TRUE(tank->launcher->shots.empty());
    EXPECT_EQ(tank->GetAmmo(), 10);
  }
  auto armed = MakeTank<CZako>();
  Lock(*armed);
  armed->Think();
  EXPECT_TRUE(armed->launcher->shots.empty()) << "the first step arms the gate";
  // The clock does not move between these two Thinks, so the shot depends on the second step and
  // not on time passed.
  armed->Think();
  ASSERT_EQ(armed->launcher->shots.size(), 1u);
  EXPECT_EQ(armed->launcher->shots[0].target, &player);
  EXPECT_EQ(armed->GetCP(), 8);

  auto firstStep = MakeTank<CRootTracer>();
  firstStep->SetRoute({{0, 0, 20}});
  firstStep->Reset();
  Lock(*firstStep);
  firstStep->Think();
  EXPECT_EQ(firstStep->launcher->shots.size(), 1u) << "the tracer fires from its first step";
  EXPECT_FALSE(firstStep->HasAction(TankAction::Forward)) << "and drives from its second";
  firstStep->Think();
  EXPECT_TRUE(firstStep->HasAction(TankAction::Forward));
}

TEST_F(BehaviourTest, TracerHeadsForTheNextPointAndWrapsRound) {
  // In x and z, (0.5, 9.2) is 0.94 from the point at (0, 10), so the cursor moves on; (9.5, 0.5)
  // is 0.71 from the last point, so it wraps to 0.
  const struct { std::vector<plat::Vec3> route; plat::Vec3 at; size_t cursorBefore, cursorAfter; } cases[] = {
      {{{0, 0, 10}, {10, 0, 10}, {10, 0, 0}}, {0, 0, 0}, 0, 0},
      {{{0, 0, 10}, {10, 0, 10}, {10, 0, 0}}, {0.5f, 3, 9.2f}, 0, 1},  // within 1.0, height ignored
      {{{0, 0, 10}, {10, 0, 10}, {10, 0, 0}}, {9.5f, 0, 0.5f}, 2, 0},  // past the last: the first
      {{{4, 0, 4}}, {4.5f, 0, 4.5f}, 0, 0},                             // one point: circles it
  };
  for (const auto& c : cases) {
    auto tracer = MakeTank<CRootTracer>();
    tracer->SetRoute(c.route);
    tracer->Reset();
    tracer->routeCursor = c.cursorBefore;
    tracer->SetPosition(c.at.x, c.at.y, c.at.z);
    tracer->Think();
    EXPECT_EQ(tracer->routeCursor, c.cursorAfter);
    // The tank aims at the newly chosen point within the same Think. In the second case that point
    // is 9.5 away in x and 0.8 in z, an angle of 1.487, so the tank turns by 0.149.
    const plat::Vec3 goal = c.route[c.cursorAfter] - c.at;
    const float yaw = Yaw(tracer->GetOrientation());
    EXPECT_NEAR(yaw, std::atan2(goal.x, goal.z) * 0.1f, 1e-4);
  }
  // Reset rewinds the route, not the drive.
  auto tracer = MakeTank<CRootTracer>();
  tracer->SetRoute({{0, 0, 10}, {10, 0, 10}});
  tracer->Reset();
  // Half a unit short of the first point, so the first Think already moves the cursor to 1. The
  // drive is at step 1 when Reset comes, and stays there.
  tracer->SetPosition(0, 0, 9.5f);
  tracer->Think();
  tracer->Think();
  EXPECT_EQ(tracer->routeCursor, 1u);
  tracer->Reset();
  EXPECT_EQ(tracer->routeCursor, 0u);
  EXPECT_EQ(tracer->moveStep, 1);
}

// Without route points the tracer does nothing by itself, like a plain enemy tank.
TEST_F(BehaviourTest, TracerWithoutRouteIsAPlainEnemy) {
  auto tracer = MakeTank<CRootTracer>();
  tracer->SetEnemySide();
  Lock(*tracer);
  for (int i = 0; i < 20; ++i) {
    tracer->Move();
    tracer->Update();
    clock.Advance(17);
  }
  EXPECT_EQ(tracer->GetPosition(), plat::Vec3(0, 0, 0));
  EXPECT_EQ(Yaw(tracer->GetOrientation()), 0);
  EXPECT_EQ(tracer->moveStep, 0);
  EXPECT_TRUE(tracer->launcher->shots.empty());
}

// Aiming at its own x-z point gives no direction: the tank keeps its heading.
TEST_F(BehaviourTest, AimAtItsOwnPositionStaysFinite) {
  auto zako = MakeTank<CZako>();
  zako->SetRotationDegrees({0, 40, 0});
  const plat::Quat before = zako->GetOrientation();
  zako->SetPosition(3, 0, 3);
  // Only the height differs, so the level direction has zero length, and normalising it unchecked
  // would give NaN.
  zako->SetTargetPosition(3, 8, 3);
  zako->Think();
  EXPECT_TRUE(IsFinite(zako->GetOrientation()));
  EXPECT_NEAR(Yaw(zako->GetOrientation()), Yaw(before), 1e-5);

  auto tracer = MakeTank<CRootTracer>();
  tracer->SetRoute({{2, 5, 2}});
  tracer->Reset();
  tracer->SetEnemySide();
  tracer->SetPosition(2, 0, 2);
  for (int i = 0; i < 50; ++i) {
    tracer->Move();
    tracer->Update();
    clock.Advance(17);
    // Stops at the first bad step, since a NaN would carry over into the steps after it.
    ASSERT_TRUE(IsFinite(tracer->GetOrientation())) << i;
    ASSERT_TRUE(IsFinite(tracer->GetPosition())) << i;
  }
  EXPECT_NE(tracer->GetPosition(), plat::Vec3(2, 0, 2)) << "it drives on round its point";
}

}  // namespace
