// The balance of the shipped stages. Each is played from its start by a scripted player on the
// real keys, with the parts a player can have by then: it steers at the nearest enemy, keeps
// just beyond a grunt's sight, fires homing volleys at what it has locked, reads the stories
// with decide and drives over the coins; each stage must be cleared with time and HP to spare.
// And by the numbers: a grunt takes 2 to 4 hits, the player's tank survives about ten.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "BattleSceneTestUtil.h"

using namespace battlescene;

namespace {

// The kit a player can have at each stage: the initial parts in the desert; the missile and
// the light body raised once for the valley (1,100 of the start's money); for the fortress the
// missile raised to its limit and the heavy body bought and raised (4,700 of the 5,200 the
// start and the stages before bring).
struct Kit {
  const char* stage;
  int weapon;  // the missile's level
  const char* body;
  int bodyLevel, caterpillar;  // the standard caterpillar's level
};
const char kLight[] = "軽装甲ボディ";
const char kHeavy[] = "重装甲ボディ";
const Kit kStages[] = {
    {"ガルム砂漠1.stg", 1, kLight, 1, 1}, {"ガルム砂漠2.stg", 1, kLight, 1, 1}, {"ガルム砂漠3.stg", 1, kLight, 1, 1},
    {"ノルン渓谷1.stg", 2, kLight, 2, 1}, {"ノルン渓谷2.stg", 2, kLight, 2, 1}, {"ノルン渓谷3.stg", 2, kLight, 2, 1},
    {"鉄の要塞1.stg", 3, kHeavy, 2, 1},   {"鉄の要塞2.stg", 3, kHeavy, 2, 1},
};

// The place's rival, tougher than its grunts.
const char kBoss[] = "ヴォルク";

// Hits of `attack` that take `hp` against `durability`.
int HitsToDestroy(int hp, int attack, int durability) {
  const int damage = std::max(attack * 10 - 5 * durability, 1);
  return (hp + damage - 1) / damage;
}

struct Outcome {
  bool cleared = false;
  int scene = 0;
  float seconds = 0;      // of fighting
  int playerHpLeft = 0;
  int timeLeft = 0;       // on the clock at the clear
  int hitsTaken = 0;      // updates in which the player's HP fell
  int damageTaken = 0;
  std::map<std::string, int> hitsToDestroy;  // by pilot
};

class ShippedStages : public BattleSceneTest {
 protected:
  // Holds or lets go of an action's key, sending an event only when that changes.
  void Hold(int action, bool down) {
    bool& held = held_[action];
    if (held == down) return;
    held = down;
    if (down) Press(action);
    else Release(action);
  }
  void LetGoOfAll() {
    for (auto& [action, held] : held_)
      if (held) Release(action);
    held_.clear();
  }

  // One update of the scripted player: steer at the nearest live enemy (or the nearest coin),
  // keep it just beyond a grunt's sight (10) but within the lock's reach, hold homing while
  // something is locked.
  static constexpr float kNear = 10.5f, kFar = 12.5f;
  void Steer() {
    CTank& me = Player();
    const plat::Vec3 at = me.GetPosition();
    const plat::Vec3* goal = nullptr;
    plat::Vec3 coin;
    float best = 1e9f;
    for (size_t i = 1; i < app.battle->tanks.size(); ++i) {
      CTank& t = *app.battle->tanks[i];
      if (t.HasAction(TankAction::Explode) || t.HasAction(TankAction::Dead)) continue;
      const plat::Vec3 d = t.GetPosition() - at;
      const float dist = std::sqrt(d.x * d.x + d.z * d.z);
      if (dist < best) best = dist, goal = t.GetPositionPtr();
    }
    bool toCoin = false;
    if (!goal && !app.battle->moneyItems->coins.empty()) {
      coin = app.battle->moneyItems->coins.front().position;
      goal = &coin;
      toCoin = true;
      const plat::Vec3 d = coin - at;
      best = std::sqrt(d.x * d.x + d.z * d.z);
    }
    if (!goal) {
      for (int a : {ActionIndex::TurnLeft, ActionIndex::TurnRight, ActionIndex::Forward, ActionIndex::Back, ActionIndex::Homing})
        Hold(a, false);
      return;
    }
    const float want = std::atan2(goal->x - at.x, goal->z - at.z);
    float turn = want - battletest::Yaw(me.GetOrientation());
    while (turn > 3.14159265f) turn -= 6.2831853f;
    while (turn < -3.14159265f) turn += 6.2831853f;
    Hold(ActionIndex::TurnRight, turn > 0.08f);
    Hold(ActionIndex::TurnLeft, turn < -0.08f);
    const bool facing = std::fabs(turn) < 0.6f;
    Hold(ActionIndex::Forward, facing && (toCoin || best > kFar));
    Hold(ActionIndex::Back, !toCoin && best < kNear);
    Hold(ActionIndex::Homing, !toCoin && me.GetLockCount() > 0);
  }

  // The sortie unit (レイ) equipped with master parts at the levels given.
  void Equip(int weaponLevel, const char* body, int bodyLevel, int caterpillarLevel) {
    UnitRecord& rei = *app.liveRecord.unitsByPilot.at("レイ");
    const auto part = [&](PartKind kind, const char* name, int level) {
      auto copy = std::make_shared<PartRecord>(*app.masterByName[KindIndex(kind)].find(name)->second);
      copy->level = level;
      return copy;
    };
    rei.weapon = part(PartKind::Weapon, "ミサイル砲", weaponLevel);
    rei.body = part(PartKind::Body, body, bodyLevel);
    rei.caterpillar = part(PartKind::Caterpillar, "標準キャタピラ", caterpillarLevel);
  }

  Outcome Play(const std::string& stageFile, int weaponLevel, const char* body, int bodyLevel, int caterpillarLevel) {
    Outcome out;
    UseSlot(0);
    Equip(weaponLevel, body, bodyLevel, caterpillarLevel);
    EnterBattle(stageFile);
    int lastHp = Player().GetHP();
    std::map<const CTank*, std::pair<std::string, int>> enemyHp;  // pilot and HP seen last
    size_t index = 1;
    for (const auto& [pilot, unit] : app.stageInfo.enemies) enemyHp[app.battle->tanks[index++].get()] = {pilot, unit->hp};
    std::map<const CTank*, int> hits;
    int fightUpdates = 0;
    for (int i = 0; i < 20000 && app.sceneId == SceneId::Battle; ++i) {
      const int step = app.sceneStep;
      const bool story = step == BattleStep::OpeningStory || step == BattleStep::EndingStory;
      Hold(ActionIndex::Decide, story);
      if (step == BattleStep::Fighting && !app.battle->tanks.empty() && app.battle->tanks[0]->IsPlayer()) Steer();
      if (step == BattleStep::Fighting) ++fightUpdates;
      Update();
      if (app.sceneId == SceneId::Battle && app.sceneStep == BattleStep::ClearFade) out.timeLeft = app.timeLeft;
      if (app.sceneId != SceneId::Battle || app.sceneStep != BattleStep::Fighting) continue;
      if (!app.battle->tanks.empty() && app.battle->tanks[0]->IsPlayer()) {
        const int hp = Player().GetHP();
        if (hp < lastHp) ++out.hitsTaken, out.damageTaken += lastHp - hp;
        lastHp = hp;
        out.playerHpLeft = hp;
      } else {
        out.playerHpLeft = 0;
      }
      for (auto& tank : app.battle->tanks) {
        auto seen = enemyHp.find(tank.get());
        if (seen == enemyHp.end()) continue;
        if (tank->GetHP() < seen->second.second && seen->second.second > 0) ++hits[tank.get()];
        if (tank->GetHP() <= 0 && seen->second.second > 0) out.hitsToDestroy[seen->second.first] = hits[tank.get()];
        seen->second.second = tank->GetHP();
      }
    }
    LetGoOfAll();
    out.scene = app.sceneId;
    out.cleared = app.sceneId != SceneId::TownMap && app.sceneId != SceneId::Battle;
    out.seconds = static_cast<float>(fightUpdates) * 0.016f;
    return out;
  }

  std::map<int, bool> held_;
};

}  // namespace

TEST_F(ShippedStages, ScriptedPlayerClearsEveryStage) {
  for (const auto& [stage, weapon, body, bodyLevel, caterpillar] : kStages) {
    SCOPED_TRACE(stage);
    const Outcome o = Play(stage, weapon, body, bodyLevel, caterpillar);
    std::string hits;
    for (const auto& [pilot, n] : o.hitsToDestroy) {
      hits += ' ';
      hits += std::to_string(n);
    }
    std::printf("%s: %s in %.1f s (%d s left), HP left %d, hits taken %d (%d damage), hits to destroy:%s\n",
                plat::Cp932ToUtf8(stage).c_str(), o.cleared ? "cleared" : "LOST", o.seconds, o.timeLeft, o.playerHpLeft,
                o.hitsTaken, o.damageTaken, hits.c_str());
    EXPECT_TRUE(o.cleared);
    EXPECT_EQ(o.scene, std::string(stage) == "鉄の要塞2.stg" ? SceneId::Ending : SceneId::SaveMenu);
    EXPECT_GE(o.playerHpLeft, 100) << "a margin for a player less exact than the script";
    EXPECT_GE(o.timeLeft, 20);
  }
}

TEST_F(ShippedStages, GruntsTakeTwoToFourHitsAndThePlayerSurvivesAboutTen) {
  for (const auto& [stage, weapon, body, bodyLevel, caterpillar] : kStages) {
    SCOPED_TRACE(stage);
    UseSlot(0);
    Equip(weapon, body, bodyLevel, caterpillar);
    EnterBattle(stage);
    const CTank& me = Player();
    size_t index = 1;
    for (const auto& [pilot, unit] : app.stageInfo.enemies) {
      SCOPED_TRACE(plat::Cp932ToUtf8(pilot));
      const CTank& enemy = *app.battle->tanks.at(index++);
      const int toDestroy = HitsToDestroy(enemy.GetHP(), me.GetAttack(), enemy.GetDurability());
      const int toSurvive = HitsToDestroy(me.GetHP(), enemy.GetAttack(), me.GetDurability());
      if (pilot == kBoss) {
        EXPECT_GE(toDestroy, 8);
        EXPECT_LE(toDestroy, 15);
        EXPECT_GE(toSurvive, 6);
      } else {
        EXPECT_GE(toDestroy, 2);
        EXPECT_LE(toDestroy, 4);
        EXPECT_GE(toSurvive, 8);
        if (enemy.GetWeaponName() == "ミサイル砲") {
          EXPECT_LE(toSurvive, 12);
        }
      }
    }
  }
}
