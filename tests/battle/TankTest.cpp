/*
 * Checks a tank's rules outside its motion: which launcher a weapon name gives, when a shot may
 * leave, what it costs in ammunition and CP, and how damage, reloading, position overrides and the
 * aim point behave. A fire call passes the rate gate first, then needs ammunition, and a homing
 * volley is finally weighed against CP and the locks held. Tests that need a model or launcher use
 * MakeTank, while those about plain values construct a bare CTank. Locks and homing shots know a
 * target by the address of its position, so those positions must stay put.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "battle/GatlingLauncher.h"
#include "battle/LaserLauncher.h"
#include "battle/MissileLauncher.h"
#include "battle/Tank.h"
#include "tests/battle/BattleTestUtil.h"

namespace {

using battletest::BattleWorld;

class TankTest : public BattleWorld {
 protected:
  // Three targets the tank holds locks on (the matrices are not read until UpdateLocks).
  void LockThree(CTank& tank) {
    // The lock is given addresses, so everything it points at is a member of the fixture and not a
    // local of this method.
    for (plat::Vec3& p : targets) tank.AddLock(&p, &viewport, &identity, &identity, &identity, &boxMin, &boxMax,
                                               &targetHp, &targetHp, 0, 1);
  }
  // Their order matters: shot i of a homing volley is expected to carry the address of targets[i].
  plat::Vec3 targets[3] = {{0, 0, 10}, {3, 0, 10}, {-3, 0, 10}};
  plat::Viewport viewport;
  plat::Matrix identity;
  plat::Vec3 boxMin{-1, -1, -1}, boxMax{1, 1, 1};
  int targetHp = 50;
};

TEST_F(TankTest, ConstructorDefaults) {
  // A bare tank has loaded nothing, hence the model name "Nothing" and the null launcher.
  CTank tank;
  EXPECT_FLOAT_EQ(tank.acceleration, 0.135f);
  EXPECT_FLOAT_EQ(tank.turnStep, 0.04f);
  EXPECT_FLOAT_EQ(tank.sightRange, 10.0f);
  EXPECT_EQ(tank.hp, 100);
  EXPECT_EQ(tank.cp, 10);
  EXPECT_EQ(tank.maxCp, 10);
  EXPECT_EQ(tank.cpPerLock, 2);
  EXPECT_EQ(tank.ammo, 0);
  EXPECT_EQ(tank.launcher, nullptr);
  EXPECT_EQ(tank.GetLockCount(), 0);
  EXPECT_EQ(tank.model.fileName, "Nothing");
}

TEST_F(TankTest, MobilitySetsTheAcceleration) {
  // The values follow 0.09 + 0.01 * mobility: 5 gives 0.14. The constructor's 0.135 lies between
  // two whole mobilities.
  const struct { int mobility; float acceleration; } cases[] = {{1, 0.1f}, {5, 0.14f}, {10, 0.19f}};
  for (const auto& c : cases) {
    CTank tank;
    tank.SetMobility(c.mobility);
    EXPECT_EQ(tank.mobility, c.mobility);
    EXPECT_FLOAT_EQ(tank.acceleration, c.acceleration) << c.mobility;
  }
}

TEST_F(TankTest, LauncherByExactWeaponName) {
  // The whole name has to match: a shorter name and one with a trailing space both give no
  // launcher, yet the tank still gets its model and puffs.
  const struct { const char* name; const std::type_info* launcher; const char* shotModel; int puffStep; } cases[] = {
      {"ミサイル砲", &typeid(CMissileLauncher), "Missile1.x", 30},
      {"バックパック付きミサイル砲", &typeid(CMissileLauncher), "Missile1.x", 30},
      {"コンボミサイル砲", &typeid(CMissileLauncher), "Missile1.x", 30},
      {"ガトリング砲", &typeid(CGatlingLauncher), "GatlingMissile1.x", 40},
      {"レーザー砲", &typeid(CLaserLauncher), "Lazer1.x", 40},
      {"レーザー", nullptr, nullptr, 0},
      {"ミサイル砲 ", nullptr, nullptr, 0},
      {"", nullptr, nullptr, 0},
  };
  for (const auto& c : cases) {
    auto tank = MakeTank(c.name);
    EXPECT_EQ(tank->model.fileName, "Tank.x");
    EXPECT_EQ(tank->puffs->lifeStep, 20);
    if (!c.launcher) {
      EXPECT_EQ(tank->launcher, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(tank->launcher, nullptr) << c.name;
    // typeid reports the dynamic type only for an object, not for a pointer to it, so the launcher
    // is bound to a reference first.
    CShotLauncher& launcher = *tank->launcher;
    EXPECT_EQ(typeid(launcher), *c.launcher) << c.name;
    EXPECT_EQ(launcher.shotModel.fileName, c.shotModel);
    EXPECT_EQ(launcher.puffs->lifeStep, c.puffStep);
    EXPECT_EQ(launcher.GetShotBoundsMax(), battletest::kShotMax);
  }
}

// The rate gate counts calls of both fire operations on one counter and resets it per shot.
TEST_F(TankTest, RateOfFireCountsCallsOnTheSharedCounter) {
  // The expected gaps are 30 / rate rounded up to whole calls: rate 7 gives 4.29, so 5, and rate
  // 40 gives 0.75, so 1. The 0 in the last case marks a rate that never fires.
  const struct { int rate; int callsPerShot; } cases[] = {{3, 10}, {7, 5}, {30, 1}, {40, 1}, {0, 0}};
  for (const auto& c : cases) {
    auto tank = MakeTank("ミサイル砲", c.rate, 100);
    std::vector<int> fired;
    for (int call = 1; call <= 40; ++call) {
      // Both controls held: the two operations alternate on the same counter.
      const int shot = call % 2 ? tank->FireStraight(tank->MakeFireParams())
                                : tank->FireHoming(tank->MakeFireParams());
      if (shot) fired.push_back(call);
    }
    if (c.callsPerShot == 0) {
      EXPECT_TRUE(fired.empty()) << "rate 0 never fires";
      EXPECT_EQ(tank->ammo, 100);
      continue;
    }
    ASSERT_EQ(fired.size(), size_t(40 / c.callsPerShot)) << c.rate;
    // With a counter for each operation, rate 3 would first fire at call 19, the tenth straight
    // call. The shared counter makes it call 10.
    for (size_t i = 0; i < fired.size(); ++i) EXPECT_EQ(fired[i], int(i + 1) * c.callsPerShot) << c.rate;
    EXPECT_EQ(tank->ammo, 100 - int(fired.size()));
  }
}

TEST_F(TankTest, VolleysByLocksAndCp) {
  // Each lock costs 2 CP, so three locks need 6. With 5 the volley falls back to one straight shot
  // and leaves CP at 0; with 9 it leaves 3.
  const struct { int locks, cp; size_t shots; int homing, cpAfter; } cases[] = {
      {3, 5, 1, 0, 0},  // short of CP: one straight shot, and the CP goes
      {3, 6, 3, 1, 0},  // three homing shots
      {3, 9, 3, 1, 3},
      {0, 5, 1, 0, 5},  // no lock: a straight shot at no cost
  };
  for (const auto& c : cases) {
    auto tank = MakeTank();
    if (c.locks) LockThree(*tank);
    tank->SetCP(c.cp);
    FireParams params = tank->MakeFireParams();
    params.targets = tank->GetLockTargets();
    // The result is 1 per volley, whether one or three shots leave.
    ASSERT_EQ(tank->FireHoming(params), 1);
    const auto& shots = tank->launcher->shots;
    ASSERT_EQ(shots.size(), c.shots) << c.locks << " locks, CP " << c.cp;
    for (size_t i = 0; i < shots.size(); ++i) {
      EXPECT_EQ(shots[i].homing, c.homing);
      // Targets are compared by address, and a straight shot carries null.
      EXPECT_EQ(shots[i].target, c.homing ? &targets[i] : nullptr);
      EXPECT_EQ(shots[i].damage, 30);
      EXPECT_FLOAT_EQ(shots[i].homingTime, 1.0f);
    }
    EXPECT_EQ(tank->GetCP(), c.cpAfter);
    EXPECT_EQ(tank->GetAmmo(), 9) << "one ammunition per volley";
  }
  // A straight shot never costs CP, locks or not.
  auto tank = MakeTank();
  LockThree(*tank);
  // CP 4 is short of the 6 that three locks would need, so a homing call here would have taken it
  // to 0.
  tank->SetCP(4);
  ASSERT_EQ(tank->FireStraight(tank->MakeFireParams()), 1);
  EXPECT_EQ(tank->GetCP(), 4);
  EXPECT_EQ(tank->launcher->shots.size(), 1u);
}

TEST_F(TankTest, DamageCostsAtLeastOneHpAndIsNotFloored) {
  // At durability 5 a hit loses 25 of its damage, and what is left counts as at least 1: 30 costs
  // 5, while 25, 20 and 0 cost 1. Damage -1 costs nothing. HP may go below zero: 3 - 75 = -72.
  const struct { int hp, damage, hpAfter; } cases[] = {
      {100, 30, 95}, {100, 20, 99}, {100, 25, 99}, {100, -1, 100}, {100, 0, 99}, {3, 100, -72},
  };
  for (const auto& c : cases) {
    CTank tank;
    tank.SetDurability(5);
    tank.SetHP(c.hp);
    tank.ApplyDamage(c.damage);
    EXPECT_EQ(tank.GetHP(), c.hpAfter) << c.damage;
  }
}

TEST_F(TankTest, EmptyMagazineResetsTheCounterAndReloadsAfterSixTenths) {
  auto tank = MakeTank("ミサイル砲", 3, 2);
  tank->SetAmmo(0);
  // Rate 3 opens the gate on the tenth call, so these nine only count.
  for (int call = 1; call < 10; ++call) EXPECT_EQ(tank->FireStraight(tank->MakeFireParams()), 0);
  EXPECT_EQ(tank->shotTimer.frameCount, 9);
  EXPECT_EQ(tank->FireStraight(tank->MakeFireParams()), 0);  // the gate opens, no ammunition
  // The opened gate starts over even with nothing to fire, so the next chance is ten calls away.
  EXPECT_EQ(tank->shotTimer.frameCount, 0);
  EXPECT_TRUE(tank->launcher->shots.empty());

  // Starts the wait at a known moment, so that 599 ms falls just short of the 0.6 s and 601 ms
  // just past it.
  tank->reloadTimer.Reset();
  clock.Advance(599);
  EXPECT_EQ(tank->ReloadTick(), 0);
  clock.Advance(2);
  EXPECT_EQ(tank->ReloadTick(), 1);
  EXPECT_EQ(tank->GetAmmo(), 1);
  // Two more waits would bring the count from 1 to 3, but the magazine holds 2.
  clock.Advance(601);
  tank->ReloadTick();
  clock.Advance(601);
  tank->ReloadTick();
  EXPECT_EQ(tank->GetAmmo(), 2) << "capped at the magazine";

  // A shot restarts the reload wait.
  for (int call = 0; call < 10; ++call) tank->FireStraight(tank->MakeFireParams());
  EXPECT_EQ(tank->GetAmmo(), 1);
  clock.Advance(599);
  EXPECT_EQ(tank->ReloadTick(), 0);
}

// No launcher: neither fire operation counts, spends or fires.
TEST_F(TankTest, UnknownWeaponFiresNothingAndSpendsNothing) {
  // Rate 40 would fire on every call and there is ammunition, so only the missing launcher can
  // hold the shots back.
  auto tank = MakeTank("竹槍", 40, 5);
  LockThree(*tank);
  FireParams params = tank->MakeFireParams();
  params.targets = tank->GetLockTargets();
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(tank->FireHoming(params), 0);
    EXPECT_EQ(tank->FireStraight(tank->MakeFireParams()), 0);
  }
  // Still 0 after forty calls: a tank without a launcher returns before it counts.
  EXPECT_EQ(tank->shotTimer.frameCount, 0);
  EXPECT_EQ(tank->GetAmmo(), 5);
  EXPECT_EQ(tank->GetCP(), 10);
  // The rest of the tank works as ever.
  tank->HitTestShots(tank->GetPositionPtr(), {-1, -1, -1}, {1, 1, 1}, nullptr, nullptr);
  // The shot calls here must cope with a null launcher; getting through them is the check.
  tank->CullShots({-1, -1, -1}, {1, 1, 1});
  tank->HitTestShotsOnMesh(nullptr);
  tank->ForgetTarget(&targets[0]);
  tank->AddAction(TankAction::Forward, {0, 0, 0});
  tank->Move();
  EXPECT_GT(tank->GetVelocity().z, 0);
  EXPECT_EQ(tank->Update(), 0);
  EXPECT_EQ(tank->RenderShots(), 0);
}

TEST_F(TankTest, OverrideReplacesOnlyNonZeroComponents) {
  // A 0 means that the axis is left alone: (0, 3.2, 0) over (1, 7, 2) changes y only.
  const struct { plat::Vec3 override, after; } cases[] = {
      {{0, 3.2f, 0}, {1, 3.2f, 2}},
      {{0, 0, 0}, {1, 7, 2}},
      {{-4, 0, 9}, {-4, 7, 9}},
  };
  for (const auto& c : cases) {
    auto tank = MakeTank();
    tank->SetPosition(1, 7, 2);
    tank->SetPositionOverride(c.override.x, c.override.y, c.override.z);
    tank->Update();
    EXPECT_EQ(tank->GetPosition(), c.after);
    // The same Update also moves the model, so drawing does not lag behind the new position.
    EXPECT_EQ(tank->model.GetWorldPosition(), c.after);
  }
}

TEST_F(TankTest, AimPointIsRaisedByHalfTheModelHeight) {
  auto tank = MakeTank();
  tank->SetPosition(1, 2, 3);
  plat::Vec3* key = tank->GetAimPoint();
  // The address is the tank's identity for locks and homing shots, so it must stay the same while
  // the value behind it follows the tank.
  EXPECT_EQ(key, &tank->aimPoint);
  EXPECT_EQ(*key, plat::Vec3(1, 2.2f, 3));
  tank->SetPosition(4, 0, 0);
  // This call also refreshes the point for the new position, so it has to come before the value is
  // read.
  EXPECT_EQ(tank->GetAimPoint(), key);
  EXPECT_EQ(*key, plat::Vec3(4, 0.2f, 0));
}

TEST_F(TankTest, AccessorsWithRules) {
  CTank tank;
  // Setting the maximum fills HP as well. HP may then drop below zero, whereas CP and ammunition
  // stop at 0.
  tank.SetMaxHP(80);
  EXPECT_EQ(tank.GetHP(), 80);
  EXPECT_EQ(*tank.GetMaxHPPtr(), 80);
  tank.SubtractHP(100);
  EXPECT_EQ(tank.GetHP(), -20);
  tank.SetCP(3);
  tank.SubtractCP(5);
  EXPECT_EQ(tank.GetCP(), 0);
  // The magazine size is set first because SetAmmo cuts its value to it: 9 becomes 6.
  tank.SetMaxAmmo(6);
  tank.SetAmmo(9);
  EXPECT_EQ(tank.GetAmmo(), 6);
  tank.AddAmmo(-10);
  EXPECT_EQ(tank.GetAmmo(), 0);
  tank.AddAmmo(3);
  EXPECT_EQ(tank.GetAmmo(), 3);
  tank.SetRotationDegrees({0, 90, 0});
  EXPECT_NEAR(battletest::Yaw(tank.GetOrientation()), plat::kPi / 2, 1e-5);
}

}  // namespace
