/*
 * Checks shots from the muzzle to their removal, for the missile, gatling, laser and base
 * launchers. Some tests go through Fire; others push a hand-made entry straight into the
 * launcher's list, so that moving, culling and hitting can be tried apart from firing. A shot ages
 * when the test advances the shared clock, but moves only when MoveShots or the tank's Update
 * runs. The hit tests take a shot off the list and leave damage, sounds and puffs behind to be
 * compared. Homing shots hold their target by address, so the last test follows the order in which
 * a tank is forgotten and then deleted.
 */
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "battle/GatlingLauncher.h"
#include "battle/LaserLauncher.h"
#include "battle/MissileLauncher.h"
#include "battle/ShotLauncher.h"
#include "battle/Tank.h"
#include "tests/battle/BattleTestUtil.h"

namespace {

using battletest::BattleWorld;
using battletest::IsFinite;
using battletest::kShotMax;
using battletest::kShotMin;

// Adds to the battle world a launcher ready to fire, a shot placed by hand and a wall to hit.
class ShotTest : public BattleWorld {
 protected:
  // The model is loaded here because the tests need the shot's size, both for the muzzle offset
  // and for the edges that the hit tests and the cull compare.
  template <class T>
  std::unique_ptr<T> Launcher() {
    auto launcher = std::make_unique<T>();
    launcher->LoadShotModel(1);
    return launcher;
  }
  // A shot placed by hand, as MoveShots leaves it.
  static ShotEntry ShotAt(plat::Vec3 position, plat::Vec3 displacement = {0, 0, 0}) {
    ShotEntry shot;
    shot.position = position;
    shot.displacement = displacement;
    shot.damage = 30;
    // The shot's age counts from here, so a later clock.Advance(500) makes it 0.5 s old.
    shot.timer.Start();
    return shot;
  }
  // The mesh belongs to the wall member, so the pointer is for use within the test. It may be null
  // if loading fails, which the stage test asserts against.
  const plat::Mesh* Wall() {
    wall.Load("Wall.x");
    return wall.GetMesh();
  }
  CModel wall;
};

// The gatling key is the one refused, so asking for it finds nothing registered, while the four
// others stay usable.
TEST_F(ShotTest, RegisterSoundsRefusesTheSecondKeyOfOneFile) {
  for (const char* key : {"ヒット", "レーザー", "ミサイル", "爆発"}) EXPECT_TRUE(sound.IsRegistered(key)) << key;
  EXPECT_FALSE(sound.IsRegistered("ガトリング"));
  EXPECT_EQ(GetExplosionMeshes().soundManager, &sound);
}

TEST_F(ShotTest, ThreeTargetsGiveThreeHomingShotsFromOneMuzzleAndOneSound) {
  auto launcher = Launcher<CMissileLauncher>();
  plat::Vec3 a{0, 0, 9}, b{5, 0, 9}, c{-5, 0, 9};
  const plat::Vec3* keys[] = {&a, &b, &c};
  FireParams params;
  params.velocity = {0, 0, 1.35f};
  // The launcher gets the addresses of the targets, and each shot keeps its own pointer, not a
  // copy of the point. The points must outlive the shots or be forgotten first.
  params.targets = keys;
  params.damage = 40;
  params.homingTime = 1.5f;
  launcher->Fire(params);
  ASSERT_EQ(launcher->shots.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const ShotEntry& shot = launcher->shots[i];
    EXPECT_EQ(shot.homing, 1);
    EXPECT_EQ(shot.target, keys[i]);
    EXPECT_EQ(shot.position, launcher->shots[0].position);
    EXPECT_EQ(shot.velocity, params.velocity);
    EXPECT_EQ(shot.damage, 40);
    EXPECT_FLOAT_EQ(shot.homingTime, 1.5f);
    EXPECT_FLOAT_EQ(shot.speedScale, 0.06f);
  }
  // The sound belongs to the call of Fire and not to the shot: three shots, one play.
  EXPECT_EQ(Plays("ミサイル"), 1);
}

// The muzzle lies 0.5 up and 0.5 beyond the shot's length, in the scaled, turned shot space.
TEST_F(ShotTest, MuzzleOffsetFromTheShotLength) {
  // At yaw 0 the scale of 1.25 turns 0.5 up into 0.625, and 0.3 of length plus 0.5 into 0.8 * 1.25
  // = 1.0 forward. A yaw of 90 degrees swings that forward part onto x: 2 + 1.0 = 3.0, while z
  // stays 3.
  const struct { float yawDegrees; plat::Vec3 position, muzzle; } cases[] = {
      {0, {0, 0, 0}, {0, 0.625f, 1.0f}},
      {90, {2, 1, 3}, {3.0f, 1.625f, 3}},
      {180, {0, 0, 0}, {0, 0.625f, -1.0f}},
  };
  for (const auto& c : cases) {
    auto launcher = Launcher<CGatlingLauncher>();
    FireParams params;
    params.position = c.position;
    // The factor turns degrees into radians.
    params.orientation = plat::QuaternionRotationYawPitchRoll(c.yawDegrees * 0.017453292f, 0, 0);
    launcher->Fire(params);
    ASSERT_EQ(launcher->shots.size(), 1u);
    const ShotEntry& shot = launcher->shots[0];
    EXPECT_EQ(shot.homing, 0);
    EXPECT_EQ(shot.target, nullptr);
    EXPECT_NEAR(shot.position.x, c.muzzle.x, 1e-5) << c.yawDegrees;
    EXPECT_NEAR(shot.position.y, c.muzzle.y, 1e-5) << c.yawDegrees;
    EXPECT_NEAR(shot.position.z, c.muzzle.z, 1e-5) << c.yawDegrees;
    // The drawing matrix puts the shot's origin at the muzzle.
    const plat::Vec3 drawn = plat::Vec3TransformCoord({0, 0, 0}, shot.renderMatrix);
    EXPECT_NEAR(drawn.x, c.muzzle.x, 1e-5);
    EXPECT_NEAR(drawn.z, c.muzzle.z, 1e-5);
  }
  EXPECT_EQ(Plays("ミサイル"), 0) << "the gatling fires silently";
}

// Homing shots speed up by 1.0 per update, steer while 0.4 <= t < T at 0.5, then go straight.
TEST_F(ShotTest, HomingPhasesByAge) {
  // Steering needs an age of at least 0.4 s that is also below the homing time. With 1.0 s, 399 ms
  // is too early, 401 and 999 ms steer, and 1001 ms is too late. With 0.3 s the window is empty,
  // so such a shot never steers.
  const struct { float homingTime; int ms; float gain; bool steers; } cases[] = {
      {1.0f, 399, 1.0f, false}, {1.0f, 401, 0.5f, true}, {1.0f, 999, 0.5f, true},
      {1.0f, 1001, 1.0f, false}, {0.0f, 401, 1.0f, false}, {0.3f, 500, 1.0f, false},
  };
  for (const auto& c : cases) {
    auto launcher = Launcher<CMissileLauncher>();
    plat::Vec3 target{20, 0, 20};
    const plat::Vec3* key = &target;
    FireParams params;
    params.targets = std::span<const plat::Vec3* const>(&key, 1);
    params.homingTime = c.homingTime;
    launcher->Fire(params);
    clock.Advance(c.ms);
    // Heading and speed are copied, since MoveShots changes the entry in place.
    const plat::Quat before = launcher->shots[0].orientation;
    const plat::Vec3 v = launcher->shots[0].velocity;
    launcher->MoveShots();
    const ShotEntry& shot = launcher->shots[0];
    // A tenth of the old speed is lost before the gain is added. These shots start from rest, so
    // after one update the speed equals the gain.
    EXPECT_FLOAT_EQ(shot.velocity.z, v.z * 0.9f + c.gain) << c.homingTime << " at " << c.ms;
    const bool turned = !(shot.orientation.y == before.y && shot.orientation.w == before.w);
    EXPECT_EQ(turned, c.steers) << c.homingTime << " at " << c.ms;
    if (c.steers) {
      EXPECT_GT(battletest::Yaw(shot.orientation), 0) << "towards +x";
    }
  }
  // A straight shot gains 1.0 at every age.
  auto launcher = Launcher<CMissileLauncher>();
  launcher->Fire(FireParams{});
  clock.Advance(600);
  launcher->MoveShots();
  EXPECT_FLOAT_EQ(launcher->shots[0].velocity.z, 1.0f);
  // One update covers the speed of 1.0 times the speed scale 0.06 times the world scale 1.25,
  // which is 0.075.
  EXPECT_FLOAT_EQ(plat::Vec3Length(launcher->shots[0].displacement), 0.06f * 1.25f);
}

// While steering, an axis on which the shot reached or passed its target holds it there.
TEST_F(ShotTest, SteeringSnapsOntoTheTargetPerAxis) {
  auto launcher = Launcher<CMissileLauncher>();
  plat::Vec3 target{0.02f, -1, 0.2f};
  ShotEntry shot = ShotAt({0, 0, 0});
  shot.homing = 1;
  shot.target = &target;
  shot.homingTime = 10;
  // Speed 10 becomes 10 * 0.9 + 0.5 = 9.5, a move of 9.5 * 0.06 = 0.57 along z. That is past the
  // target at 0.2, so z is set to 0.2 exactly. Without the hold the shot would overshoot and have
  // to turn back.
  shot.velocity = {0, 0, 10};
  launcher->shots.push_back(shot);
  clock.Advance(500);
  launcher->MoveShots();
  const plat::Vec3 p = launcher->shots[0].position;
  EXPECT_EQ(p.z, 0.2f) << "passed on z: held";
  EXPECT_EQ(p.x, 0.0f) << "short of it on x";
  EXPECT_EQ(p.y, 0.0f) << "above the target, not past it";
}

TEST(RotationTowards, NoDirectionFromAPointToItselfOrStraightUpOrDown) {
  // The heading comes from the horizontal offset alone, so a point straight above or below gives
  // none, however far away. An offset of 0.001 in z is already enough.
  const struct { plat::Vec3 at; bool ok; float yaw; } cases[] = {
      {{1, 1, 1}, false, 0}, {{1, 7, 1}, false, 0},  {{1, -7, 1}, false, 0},
      {{1, 7, 1.001f}, true, 0}, {{3, 1, 1}, true, plat::kPi / 2}, {{1, 1, -4}, true, plat::kPi},
  };
  for (const auto& c : cases) {
    // The nines are a marker: they must still be there after a failed call, which lets a caller
    // keep its old heading.
    plat::Quat q{9, 9, 9, 9};
    EXPECT_EQ(RotationTowards({1, 1, 1}, c.at, &q), c.ok) << c.at.x << " " << c.at.y << " " << c.at.z;
    if (!c.ok) {
      EXPECT_EQ(q.w, 9) << "left alone";
      continue;
    }
    EXPECT_TRUE(IsFinite(q));
    // Straight behind may come out as plus or minus pi, so the sign is dropped.
    EXPECT_NEAR(std::fabs(battletest::Yaw(q)), c.yaw, 1e-4);
  }
}

// A target that the steering shot reaches exactly, or that lies straight above or below it
// after its move, gives no direction: the shot keeps its heading and flies on.
TEST_F(ShotTest, DegenerateTargetsKeepTheShotFinite) {
  // The three offsets put the target exactly where the first move ends, then 6 above and 6 below
  // that point. None leaves a horizontal direction to turn to.
  for (plat::Vec3 offset : {plat::Vec3(0, 0, 0), plat::Vec3(0, 6, 0), plat::Vec3(0, -6, 0)}) {
    auto launcher = Launcher<CMissileLauncher>();
    ShotEntry shot = ShotAt({1, 1, 1});
    shot.homing = 1;
    shot.homingTime = 0.6f;
    shot.orientation = plat::QuaternionRotationYawPitchRoll(0.3f, 0, 0);
    // The first move, steering from rest with the identity world: 0.5 x 0.06 along z.
    plat::Vec3 target = shot.position + plat::Vec3(0, 0, 0.5f * 0.06f) + offset;
    shot.target = &target;
    launcher->shots.push_back(shot);
    // 0.5 s lies inside the steering window of 0.4 to 0.6 s, so this move does try to turn.
    clock.Advance(500);
    launcher->MoveShots();
    ASSERT_EQ(launcher->shots.size(), 1u);
    EXPECT_TRUE(IsFinite(launcher->shots[0].position));
    EXPECT_TRUE(IsFinite(launcher->shots[0].orientation));
    // The yaw of 0.3 set above must survive the failed turn.
    EXPECT_NEAR(battletest::Yaw(launcher->shots[0].orientation), 0.3f, 1e-5);
    // The first few steps of 17 ms still fall in the steering window; after 0.6 s the shot flies
    // straight and gains speed until it leaves the field.
    for (int i = 0; i < 300 && !launcher->shots.empty(); ++i) {
      clock.Advance(17);
      launcher->MoveShots();
      ASSERT_TRUE(launcher->shots.empty() || IsFinite(launcher->shots[0].position)) << i;
      launcher->CullShots({-20, -1, -20}, {20, 1, 20});
    }
    EXPECT_TRUE(launcher->shots.empty()) << "flies on to the cull";
  }
}

// One edge of the shot must have crossed a face of the box by less than 0.5.
TEST_F(ShotTest, BoxHitsOnlyInTheBandInsideAFace) {
  const plat::Vec3 tankMin = battletest::kTankMin, tankMax = battletest::kTankMax;
  const plat::Vec3 bigMin{-2, 0, -2}, bigMax{2, 1, 2};
  // The shot reaches 0.05 to either side in x and 0.15 in z, which is why the places are written
  // as face, half size and depth. At the centre of the narrow box its right edge is at 0.05, which
  // is 0.45 past the face at -0.4, a hit. In the wide box the same edge is 2.05 past the face at
  // -2, too deep for the band.
  const struct { const char* what; plat::Vec3 at, boxMin, boxMax; bool hit; } cases[] = {
      {"left edge in", {-0.4f - 0.05f + 0.1f, 0, 0}, tankMin, tankMax, true},
      {"touching only", {-0.4f - 0.05f, 0, 0}, tankMin, tankMax, false},
      {"anywhere inside a narrow box", {0, 0, 0}, tankMin, tankMax, true},
      {"right edge in", {0.4f + 0.05f - 0.3f, 0, 0}, tankMin, tankMax, true},
      {"front face in", {0, 0, 0.6f + 0.15f - 0.2f}, tankMin, tankMax, true},
      {"far above counts", {0, 50, 0}, tankMin, tankMax, true},
      {"deep inside a wide box", {0, 0, 0}, bigMin, bigMax, false},
      {"0.49 past the left face", {-2 + 0.49f - 0.05f, 0, 0}, bigMin, bigMax, true},
      {"0.51 past the left face", {-2 + 0.51f - 0.05f, 0, 0}, bigMin, bigMax, false},
      {"tunnelled through", {0.4f + 0.06f, 0, 0}, tankMin, tankMax, false},
      {"beside in z", {0, 0, 0.6f + 0.16f}, tankMin, tankMax, false},
  };
  for (const auto& c : cases) {
    auto launcher = Launcher<CGatlingLauncher>();
    launcher->shots.push_back(ShotAt(c.at));
    plat::Vec3 tankPosition{7, 8, 9}, out{0, 0, 0};
    // A miss must leave both outputs as they were, so the -1 and the zero vector show whether
    // anything was written.
    int damage = -1;
    launcher->HitTestBox(&tankPosition, c.boxMin, c.boxMax, &out, &damage);
    EXPECT_EQ(launcher->shots.empty(), c.hit) << c.what;
    EXPECT_EQ(damage, c.hit ? 30 : -1) << c.what;
    EXPECT_EQ(out, c.hit ? tankPosition : plat::Vec3(0, 0, 0)) << c.what;
  }
}

// A sum of -1 means no hit so far. The first hit counts from 0, so three shots of 30 make 90 and
// not 89.
TEST_F(ShotTest, DamageSumsStartFromMinusOneAsZero) {
  auto launcher = Launcher<CMissileLauncher>();
  for (int i = 0; i < 3; ++i) launcher->shots.push_back(ShotAt({0, 0, 0}));
  launcher->shots.push_back(ShotAt({10, 0, 0}));
  plat::Vec3 at;
  int damage = -1;
  launcher->HitTestBox(&at, battletest::kTankMin, battletest::kTankMax, &at, &damage);
  EXPECT_EQ(damage, 90);
  ASSERT_EQ(launcher->shots.size(), 1u);
  EXPECT_EQ(launcher->shots[0].position.x, 10) << "the others stay in order";
  launcher->shots.push_back(ShotAt({0, 0, 0}));
  // Both outputs may be null; the shot that hits is removed all the same, leaving the one at x =
  // 10.
  launcher->HitTestBox(&at, battletest::kTankMin, battletest::kTankMax, nullptr, nullptr);
  EXPECT_EQ(launcher->shots.size(), 1u);
}

TEST_F(ShotTest, CullIgnoresHeight) {
  // The cull acts 0.3 inside the field's edge and goes by the shot's outer edge. In x the limit
  // for the centre is 10 - 0.3 - 0.05 = 9.65, in z it is 10 - 0.3 - 0.15 = 9.55.
  const struct { plat::Vec3 at; bool stays; } cases[] = {
      {{0, 500, 0}, true},       {{0, -500, 0}, true},     {{9.64f, 0, 0}, true}, {{9.66f, 0, 0}, false},
      {{-9.66f, 0, 0}, false},   {{0, 0, 9.54f}, true},    {{0, 0, 9.56f}, false}, {{0, 0, -9.56f}, false},
  };
  for (const auto& c : cases) {
    auto launcher = Launcher<CMissileLauncher>();
    launcher->shots.push_back(ShotAt(c.at));
    launcher->CullShots({-10, 0, -10}, {10, 1, 10});
    EXPECT_EQ(launcher->shots.size(), c.stays ? 1u : 0u) << c.at.x << " " << c.at.y << " " << c.at.z;
    // Leaving the field is no hit: it makes neither a puff nor, as checked below, a sound.
    EXPECT_TRUE(launcher->puffs->puffs.empty());
  }
  EXPECT_EQ(Plays("ヒット"), 0);
}

// Two diagonal probes, (-1, 0, -1) then (1, 0, 1), each hitting when nearer than 0.5.
TEST_F(ShotTest, StageHitsOnEachDiagonal) {
  // The wall's faces are at x = 5 and x = 5.2. The probe directions aren't of unit length, so the
  // 0.5 counts along x: from 0.49 away the diagonal path is about 0.69 long and still hits. The
  // shot left of the wall is caught by the second probe, the one right of it by the first.
  const struct { float x; bool hit; } cases[] = {
      {5 - 0.49f, true}, {5 - 0.51f, false}, {5.2f + 0.49f, true}, {5.2f + 0.51f, false}, {0, false},
  };
  const plat::Mesh* mesh = Wall();
  ASSERT_NE(mesh, nullptr);
  for (const auto& c : cases) {
    auto launcher = Launcher<CMissileLauncher>();
    launcher->shots.push_back(ShotAt({c.x, 1, 0}));
    launcher->HitTestMesh(mesh);
    EXPECT_EQ(launcher->shots.empty(), c.hit) << c.x;
  }
  auto launcher = Launcher<CMissileLauncher>();
  // 0.1 from the wall would be a hit with the mesh, so the shot's survival shows that a null mesh
  // ends the test without touching the list.
  launcher->shots.push_back(ShotAt({5 - 0.1f, 1, 0}));
  launcher->HitTestMesh(nullptr);  // a stage without mesh
  EXPECT_EQ(launcher->shots.size(), 1u);
}

// Fire sound, hit sound and puffs of each launcher, and where the puffs go.
TEST_F(ShotTest, FeedbackOfEachLauncher) {
  const struct { const char* what; std::unique_ptr<CShotLauncher> (*make)(); const char* fireSound; bool boxPuff, meshPuff, meshSound; } cases[] = {
      {"missile", [] { return std::unique_ptr<CShotLauncher>(new CMissileLauncher); }, "ミサイル", true, true, true},
      {"gatling", [] { return std::unique_ptr<CShotLauncher>(new CGatlingLauncher); }, nullptr, false, false, true},
      {"laser", [] { return std::unique_ptr<CShotLauncher>(new CLaserLauncher); }, "レーザー", false, false, true},
      {"base", [] { return std::make_unique<CShotLauncher>(); }, "ミサイル", true, true, false},
  };
  const plat::Mesh* mesh = Wall();
  for (const auto& c : cases) {
    auto launcher = c.make();
    launcher->LoadShotModel(1);
    // Plays counts on through the whole loop, so each case compares against the counts it started
    // with.
    const int missile = Plays("ミサイル"), laser = Plays("レーザー"), hit = Plays("ヒット");
    launcher->Fire(FireParams{});
    const std::string fired = c.fireSound ? c.fireSound : "";
    EXPECT_EQ(Plays("ミサイル") - missile, fired == "ミサイル" ? 1 : 0) << c.what;
    EXPECT_EQ(Plays("レーザー") - laser, fired == "レーザー" ? 1 : 0) << c.what;
    // The fired shot has to go, or the hit tests below would meet it as well as the placed ones.
    launcher->shots.clear();

    plat::Vec3 tankAt{1, 2, 3};
    launcher->shots.push_back(ShotAt({0, 0, 0}, {0, 0, 0.2f}));
    launcher->HitTestBox(&tankAt, battletest::kTankMin, battletest::kTankMax, nullptr, nullptr);
    launcher->shots.push_back(ShotAt({0, 0, 0}, {0, 0, 0.2f}));
    launcher->HitTestBoxes({{battletest::kTankMin, battletest::kTankMax}});
    // 4.7 is 0.3 short of the wall's face at 5, within reach of the probe.
    launcher->shots.push_back(ShotAt({4.7f, 1, 0}, {0.2f, 0, 0}));
    launcher->HitTestMesh(mesh);
    EXPECT_TRUE(launcher->shots.empty()) << c.what;
    // Two box hits sound for every launcher; the wall hit adds a third except for the base
    // launcher.
    EXPECT_EQ(Plays("ヒット") - hit, 2 + int(c.meshSound)) << c.what;
    const auto& puffs = launcher->puffs->puffs;
    // The two box tests give two puffs together and the wall gives one, so the missile has three
    // and the gatling and laser none.
    ASSERT_EQ(puffs.size(), size_t(c.boxPuff) * 2 + size_t(c.meshPuff)) << c.what;
    if (c.boxPuff) {
      EXPECT_EQ(puffs[0].world.m[3][0], 1) << "at the tank";
      EXPECT_EQ(puffs[0].world.m[3][2], 3);
      // HitTestBoxes is given no tank position, so the puff goes back along the shot's path: 0 -
      // 1.5 * 0.2 = -0.3.
      EXPECT_FLOAT_EQ(puffs[1].world.m[3][2], -0.3f) << "1.5 displacements back";
    }
    if (c.meshPuff) {
      // The wall puff steps back in the same way: 4.7 - 1.5 * 0.2 = 4.4, on the near side of the
      // wall.
      EXPECT_FLOAT_EQ(puffs.back().world.m[3][0], 4.4f);
    }
  }
}

// The scene forgets a tank before deleting it: shots homing on it fly on straight.
TEST_F(ShotTest, ShotsOnAForgottenTargetFlyOnStraight) {
  auto shooter = MakeTank();
  auto target = MakeTank();
  target->SetPosition(6, 0, 12);
  plat::Vec3 boxMin{-1, -1, -1}, boxMax{1, 1, 1};
  plat::Matrix identity;
  plat::Viewport viewport;
  // The lock holds pointers to the target's aim point and hit points, which live inside the target
  // tank.
  shooter->AddLock(target->GetAimPoint(), &viewport, &identity, &identity, &identity, &boxMin, &boxMax,
                   target->GetMaxHPPtr(), target->GetHPPtr(), 0, 1);
  FireParams params = shooter->MakeFireParams();
  params.targets = shooter->GetLockTargets();
  ASSERT_EQ(shooter->FireHoming(params), 1);
  // The last of the thirty updates comes at 29 * 17 = 493 ms, past the 0.4 s before which a shot
  // doesn't steer.
  for (int i = 0; i < 30; ++i) {
    shooter->Update();
    clock.Advance(17);
  }
  // A copy, because the entry itself is changed when the target is forgotten.
  const ShotEntry steered = shooter->launcher->shots[0];
  ASSERT_EQ(steered.target, &target->aimPoint);
  // Both calls must come before the reset: the first drops the lock and the second clears the
  // pointer in shots already in flight. Otherwise the next Update could read the aim point of a
  // deleted tank.
  shooter->RemoveLock(&target->aimPoint);
  shooter->ForgetTarget(&target->aimPoint);
  target.reset();
  const ShotEntry& shot = shooter->launcher->shots[0];
  EXPECT_EQ(shot.homing, 0);
  EXPECT_EQ(shot.target, nullptr);
  // Forgetting ends the homing but doesn't touch place, speed or heading, so the shot goes on
  // without a jump.
  EXPECT_EQ(shot.position, steered.position);
  EXPECT_EQ(shot.velocity, steered.velocity);
  EXPECT_EQ(shot.orientation.y, steered.orientation.y);
  // Runs on after the target is gone, to show that moving no longer needs it.
  for (int i = 0; i < 400 && !shooter->launcher->shots.empty(); ++i) {
    shooter->Update();
    shooter->CullShots({-30, 0, -30}, {30, 1, 30});
    clock.Advance(17);
  }
  EXPECT_TRUE(shooter->launcher->shots.empty()) << "it reached the cull";
}

}  // namespace
