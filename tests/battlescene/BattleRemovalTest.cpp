// Removal of destroyed tanks: an enemy's money falls as coins, and nothing (locks, homing
// shots, the lock gauges) refers to a removed tank any more, whichever goes first. Run under
// ASan these also show that no freed tank is read.
#include <algorithm>

#include "BattleSceneTestUtil.h"
#include "engine/SoundManager.h"

using namespace battlescene;

namespace {

class BattleRemoval : public BattleSceneTest {
 protected:
  // Whether any tank still locks or homes on the key.
  bool Referred(const plat::Vec3* key) {
    for (const auto& tank : app.battle->tanks) {
      const auto& locks = tank->GetLockTargets();
      if (std::find(locks.begin(), locks.end(), key) != locks.end()) return true;
      if (tank->launcher)
        for (const ShotEntry& shot : tank->launcher->shots)
          if (shot.target == key) return true;
    }
    return false;
  }
  // A homing shot from the tank at the key, as a volley would fire it.
  static void FireAt(CTank& from, const plat::Vec3* key) {
    FireParams params = from.MakeFireParams();
    const plat::Vec3* targets[] = {key};
    params.targets = targets;
    params.damage = 10;
    params.homingTime = 5;
    from.launcher->Fire(params);
  }
  // Updates until the exploding tank is about to be removed (its fade nearly done), fires a
  // homing shot at it from `from`, then updates until it is gone.
  bool ShootAtTheEnd(CTank& dying, CTank& from, size_t tanksAfter) {
    const plat::Vec3* key = dying.GetAimPoint();
    if (!UpdateUntil([&] { return dying.model.GetAlpha() > 0 && dying.model.GetAlpha() <= 30; }, 400)) return false;
    FireAt(from, key);
    bool inFlight = false;
    const bool gone = UpdateUntil([&] {
      if (app.battle->tanks.size() > tanksAfter)
        inFlight = std::any_of(from.launcher->shots.begin(), from.launcher->shots.end(),
                               [&](const ShotEntry& s) { return s.target == key; });
      return app.battle->tanks.size() == tanksAfter;
    }, 100);
    EXPECT_TRUE(inFlight) << "a shot was on its way to it";
    return gone;
  }
};

}  // namespace

TEST_F(BattleRemoval, EnemyMoneyFallsAsCoinsAndThePlayersDoesNot) {
  StageSpec stage;
  stage.enemies = {Target("標的Ａ", {3, 0, 9}, 1260), Target("標的Ｂ", {-3, 0, 9})};
  StoreStage("Drop1.stg", stage);
  EnterBattle("Drop1.stg");
  ASSERT_TRUE(RunToStep(BattleStep::Fighting));
  ASSERT_TRUE(SoundRegistered("お金出現"));
  const int appear = Plays("お金出現");
  ASSERT_TRUE(Destroy(0));
  EXPECT_EQ(Plays("お金出現"), appear + 1);
  std::vector<int> values;
  for (const MoneyCoin& coin : app.battle->moneyItems->coins) values.push_back(coin.denomination->first);
  EXPECT_EQ(values, (std::vector<int>{500, 500, 100, 100, 50})) << "10 is lost";
  for (const MoneyCoin& coin : app.battle->moneyItems->coins) EXPECT_NEAR(coin.position.x, 3.0f, 0.2f);

  // The player's tank carries money too, but drops none.
  app.battle->moneyItems->coins.clear();
  Player().SetMoney(500);
  Player().SetHP(0);
  ASSERT_TRUE(UpdateUntil([&] { return !app.battle->tanks.front()->IsPlayer(); }));
  EXPECT_TRUE(app.battle->moneyItems->coins.empty());
  EXPECT_EQ(Plays("お金出現"), appear + 1);
}

TEST_F(BattleRemoval, RemovedEnemyLeavesNoLockNorHomingShotOnIt) {
  StageSpec stage;
  stage.enemies = {Target("標的Ａ", {0, 0, 8}, 0, 100000), Target("標的Ｂ", {2, 0, 8}, 0, 100000)};
  StoreStage("Locks1.stg", stage);
  EnterBattle("Locks1.stg");
  ASSERT_TRUE(RunToStep(BattleStep::Fighting));
  Updates(2);
  const plat::Vec3* key = Enemy(0).GetAimPoint();
  ASSERT_TRUE(Referred(key)) << "locked";
  // It explodes; a homing shot is on its way as it goes.
  Enemy(0).SetHP(0);
  ASSERT_TRUE(ShootAtTheEnd(Enemy(0), Player(), 2));
  EXPECT_FALSE(Referred(key));
  EXPECT_EQ(Player().GetLockCount(), 1) << "the other enemy stays locked";
  Updates(120);  // the shots fly on straight; the gauges draw the one left
  DrawFrame();
  EXPECT_FALSE(Referred(key));
}

TEST_F(BattleRemoval, RemovedPlayerLeavesNoLockNorHomingShotOnItBeforeTheEnemiesUpdate) {
  StageSpec stage;
  // Facing the player, it locks it (it never fires by itself).
  stage.enemies = {Target("標的Ａ", {0, 0, 9}, 0, 100000)};
  StoreStage("Hunted1.stg", stage);
  EnterBattle("Hunted1.stg");
  ASSERT_TRUE(RunToStep(BattleStep::Fighting));
  Player().SetMaxHP(100000);
  // The enemy locks the player; the player explodes with a shot of the enemy's on its way.
  ASSERT_TRUE(UpdateUntil([&] { return Enemy(0).GetLockCount() == 1; }, 600));
  const plat::Vec3* key = Player().GetAimPoint();
  CTank& shooter = Enemy(0);
  Player().SetHP(0);
  ASSERT_TRUE(ShootAtTheEnd(Player(), shooter, 1));
  EXPECT_FALSE(Referred(key));
  EXPECT_EQ(app.battle->tanks.front()->GetLockCount(), 0);
  Update();
  EXPECT_EQ(app.sceneStep, BattleStep::DefeatFadeOut);
  Updates(30);
}
