// The fighting update's pair loop on the player and two enemies, seen from the scene: which
// shots are tested against which tank, what two hits in one update do, who locks whom, and
// which tank's position override a push-out writes.
#include <algorithm>
#include <vector>

#include "BattleSceneTestUtil.h"

using namespace battlescene;

namespace {

// Tank indices in the battle's list: the player first, then the stage's enemies in order.
enum : size_t { kPlayer = 0, kNear = 1, kFar = 2 };

class BattlePairLoop : public BattleSceneTest {
 protected:
  void SetUp() override {
    BattleSceneTest::SetUp();
    // On a plain floor (top at y = 1): the player at the middle facing +z, one enemy 8 ahead
    // and one 12 ahead, both facing the player, so the far one has the near one in its sight
    // too. Neither enemy ever acts by itself.
    StageSpec stage;
    stage.model = "Fixture\\Floor1.x";
    stage.playerPosition = {0, 1, 0};
    stage.enemies = {Target("標的Ａ", {0, 1, 8}, 0, 100000), Target("標的Ｂ", {0, 1, 12}, 0, 100000)};
    StoreStage("Pairs1.stg", stage);
    EnterBattle("Pairs1.stg");
    ASSERT_TRUE(RunToStep(BattleStep::Fighting));
    ASSERT_EQ(app.battle->tanks.size(), 3u);
    Player().SetMaxHP(100000);
    // Every tank the same known box, 0.8 wide and 1.2 long; two updates stand them on it.
    for (auto& tank : app.battle->tanks) {
      tank->model.Load("Fixture\\Tank08.x");
      ASSERT_NE(tank->launcher, nullptr) << "every tank carries a weapon";
      tank->launcher->shots.clear();
    }
    Updates(2);
  }
  CTank& Tank(size_t i) { return *app.battle->tanks.at(i); }
  // A straight shot of the shooter's standing still with its box's low x edge 0.2 inside the
  // +x face of the target's box, level with the box's middle: inside the band a hit needs.
  void ShotAcross(size_t shooter, size_t target, int damage) {
    CShotLauncher& launcher = *Tank(shooter).launcher;
    const plat::Vec3 lo = Tank(target).model.GetWorldBoundsMin(), hi = Tank(target).model.GetWorldBoundsMax();
    ShotEntry shot;
    shot.position = {hi.x - 0.2f - launcher.GetShotBoundsMin().x, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    shot.velocity = {0, 0, 0};
    shot.speedScale = 0;
    shot.damage = damage;
    launcher.shots.push_back(shot);
  }
  size_t Shots(size_t shooter) { return Tank(shooter).launcher->shots.size(); }
  int DamageSum(size_t i) const { return app.battle->tankFrames.at(i).damageSum; }
};

}  // namespace

TEST_F(BattlePairLoop, ShotsAreTestedOnlyAgainstTheOtherSide) {
  const struct Case {
    size_t shooter, target;
    bool hits;
  } kCases[] = {
      {kPlayer, kNear, true}, {kPlayer, kFar, true},  {kNear, kPlayer, true},
      {kFar, kPlayer, true},  {kNear, kFar, false},   {kFar, kNear, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "tank " << c.shooter << " at tank " << c.target);
    for (auto& tank : app.battle->tanks) tank->launcher->shots.clear();
    const int hpBefore = Tank(c.target).GetHP();
    ShotAcross(c.shooter, c.target, 40);
    Update();
    EXPECT_EQ(Shots(c.shooter), c.hits ? 0u : 1u);
    for (size_t i = 0; i < app.battle->tanks.size(); ++i)
      EXPECT_EQ(DamageSum(i), c.hits && i == c.target ? 40 : -1) << "damage sum of tank " << i;
    if (c.hits) {
      // A hit holds the tank where it stands: its whole position goes into its own override.
      const plat::Vec3 at = Tank(c.target).GetPosition();
      EXPECT_TRUE(at == app.battle->tankFrames[c.target].positionOverride);
    } else {
      EXPECT_EQ(Tank(c.target).GetHP(), hpBefore);
    }
  }
}

TEST_F(BattlePairLoop, TwoHitsInOneUpdateAreSummedBeforeTheDamageRule) {
  // Durability 3 takes 15 off a sum: 10 + 12 gives 7. Hit by hit it would give 1 + 1.
  Tank(kNear).SetDurability(3);
  const int hpBefore = Tank(kNear).GetHP();
  ShotAcross(kPlayer, kNear, 10);
  ShotAcross(kPlayer, kNear, 12);
  Update();
  EXPECT_EQ(Shots(kPlayer), 0u);
  EXPECT_EQ(DamageSum(kNear), 22);
  EXPECT_EQ(Tank(kNear).GetHP(), hpBefore - 7);
  // A sum of less than the durability still takes one.
  ShotAcross(kPlayer, kNear, 10);
  Update();
  EXPECT_EQ(Tank(kNear).GetHP(), hpBefore - 8);
}

TEST_F(BattlePairLoop, EnemiesLockOnlyThePlayerAndThePlayerLocksBoth) {
  // The far enemy has the near one in its lock area as well as the player.
  CTank& far = Tank(kFar);
  CTank& near = Tank(kNear);
  ASSERT_EQ(far.IsInLockArea(app.GetViewport(), far.GetProjectionMatrix(), far.GetViewMatrix(),
                             near.model.GetWorldMatrixPtr(), near.model.GetBoundsMinPtr(), near.model.GetBoundsMaxPtr()),
            1);
  Updates(3);
  using Keys = std::vector<const plat::Vec3*>;
  const plat::Vec3* playerKey = Player().GetAimPoint();
  EXPECT_EQ(near.GetLockTargets(), Keys{playerKey});
  EXPECT_EQ(far.GetLockTargets(), Keys{playerKey});
  Keys playerLocks = Player().GetLockTargets();
  std::sort(playerLocks.begin(), playerLocks.end());
  Keys enemies = {near.GetAimPoint(), far.GetAimPoint()};
  std::sort(enemies.begin(), enemies.end());
  EXPECT_EQ(playerLocks, enemies);
}

TEST_F(BattlePairLoop, EachOfTwoOverlappingTanksIsPushedByTheOthersBox) {
  // The far enemy beside the near one, their boxes 0.2 into each other along x.
  const plat::Vec3 a = Tank(kNear).GetPosition();
  Tank(kFar).SetPosition(a.x + 0.6f, a.y, a.z);
  Update();  // the boxes move with this update's end; the pairs saw the old ones
  const plat::Vec3 nearMax = Tank(kNear).model.GetWorldBoundsMax();
  const plat::Vec3 farMin = Tank(kFar).model.GetWorldBoundsMin();
  ASSERT_NEAR(nearMax.x - farMin.x, 0.2f, 1e-4f);
  Update();
  // Each tank's push writes the other's override: the near one goes to 0.3 short of the far
  // one's low face, the far one to 0.3 past the near one's high face; nothing else moves.
  const plat::Vec3 nearOverride = app.battle->tankFrames[kNear].positionOverride;
  const plat::Vec3 farOverride = app.battle->tankFrames[kFar].positionOverride;
  EXPECT_NEAR(nearOverride.x, farMin.x - 0.3f, 1e-4f);
  EXPECT_NEAR(farOverride.x, nearMax.x + 0.3f, 1e-4f);
  EXPECT_EQ(nearOverride.z, 0.0f);
  EXPECT_EQ(farOverride.z, 0.0f);
  EXPECT_EQ(app.battle->tankFrames[kPlayer].positionOverride.x, 0.0f);
  EXPECT_EQ(app.battle->tankFrames[kPlayer].positionOverride.z, 0.0f);
  EXPECT_NEAR(Tank(kNear).GetPosition().x, a.x - 0.1f, 1e-4f);
  EXPECT_NEAR(Tank(kFar).GetPosition().x, a.x + 0.7f, 1e-4f);
  EXPECT_EQ(Player().GetPosition().x, 0.0f);
}
