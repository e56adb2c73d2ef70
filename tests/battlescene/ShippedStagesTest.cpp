// The balance of the shipped stages. Each is played from its start by a scripted player on the
// real keys, with the kit a player can have by then and the simplest way to play: drive at the
// nearest enemy (at a coin when one lies nearer, at the coins once the enemies are gone) and
// stop a few lengths short of it, hold the homing key while something is in the lock frame,
// decide through the stories. Per stage it reports the seconds to clear, the HP lost and the
// money picked up, as a table; the bounds: every stage is cleared, the first place's with the
// initial kit with 20 s left and 40 % of the HP, the HP lost grows by at most 1.6 times from
// one stage to the next, each place's boss stage is its hardest, and the first place's coins
// buy the cheapest part of the parts shop.
// And by the numbers: a grunt takes 2 to 4 hits, the player's tank survives about ten; the
// coins show on screen and land where the player sees them; held fire lasts 6 s.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "BattleSceneTestUtil.h"
#include "engine/Model.h"
#include "tools/gamedatacheck/ChaseView.h"

using namespace battlescene;
using gamedatacheck::ChaseView;
using gamedatacheck::ScreenBox;

namespace {

// The kit a player can have at each stage: the initial game's in the first place (no part
// named); for the valley the missile and the light body raised once (1,100 of the start's
// money); for the fortress the missile raised to its limit and the heavy body bought and
// raised (4,700 of the 5,200 the start and the stages before bring).
struct Kit {
  const char* stage;
  int weapon;  // the missile's level; 0: the initial game's parts as they are
  const char* body;
  int bodyLevel, caterpillar;  // the standard caterpillar's level
};
const char kLight[] = "軽装甲ボディ";
const char kHeavy[] = "重装甲ボディ";
const Kit kStages[] = {
    {"ガルム砂漠1.stg", 0, nullptr, 0, 0},  {"ガルム砂漠2.stg", 0, nullptr, 0, 0},  {"ガルム砂漠3.stg", 0, nullptr, 0, 0},
    {"ノルン渓谷1.stg", 2, kLight, 2, 1}, {"ノルン渓谷2.stg", 2, kLight, 2, 1}, {"ノルン渓谷3.stg", 2, kLight, 2, 1},
    {"鉄の要塞1.stg", 3, kHeavy, 2, 1},   {"鉄の要塞2.stg", 3, kHeavy, 2, 1},
};
const char kFirstPlace[] = "ガルム砂漠";

// The place's rival, tougher than its grunts: the stage it is in is its place's boss stage.
const char kBoss[] = "ヴォルク";

// Hits of `attack` that take `hp` against `durability`.
int HitsToDestroy(int hp, int attack, int durability) {
  const int damage = std::max(attack * 10 - 5 * durability, 1);
  return (hp + damage - 1) / damage;
}

float Flat(const plat::Vec3& a, const plat::Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

struct Outcome {
  std::string place;
  bool boss = false;
  bool cleared = false;
  int scene = 0;
  float seconds = 0;  // of fighting, to the clear (or to the loss)
  int timeLeft = 0;   // on the clock at the clear
  int maxHp = 0, hpLost = 0;
  int money = 0;  // picked up
  float nearest = 0, farthest = 0;  // the enemies' starts from the player's
};

std::string KitText(const Kit& kit) {
  if (kit.weapon == 0) return "initial";
  return "missile " + std::to_string(kit.weapon) + ", " + plat::Cp932ToUtf8(kit.body) + " " +
         std::to_string(kit.bodyLevel) + ", caterpillar " + std::to_string(kit.caterpillar);
}

class ShippedStages : public BattleSceneTest {
 protected:
  // What the scripted player and the checks see of the battle, the one place where the test
  // reads the battle's tanks and coins.
  struct Field {
    CTank* me = nullptr;                              // null once destroyed
    std::vector<CTank*> enemies;                      // the live ones
    std::vector<std::pair<plat::Vec3, int>> coins;    // position and value
  };
  Field Look() {
    Field f;
    if (!app.battle) return f;
    const auto& tanks = app.battle->tanks;
    if (!tanks.empty() && tanks[0]->IsPlayer()) f.me = tanks[0].get();
    for (const auto& tank : tanks)
      if (tank->IsEnemySide() && !tank->HasAction(TankAction::Explode) && !tank->HasAction(TankAction::Dead))
        f.enemies.push_back(tank.get());
    for (const MoneyCoin& coin : app.battle->moneyItems->coins) f.coins.emplace_back(coin.position, coin.denomination->first);
    return f;
  }
  void DropMoney(const plat::Vec3& at, int amount) { app.battle->moneyItems->SpawnMoney(at, amount); }

  // Where a local box drawn with `world` falls on the screen through the player's camera.
  static ScreenBox Seen(const CTank& me, const plat::Vec3& lo, const plat::Vec3& hi, const plat::Matrix& world) {
    return ChaseView::ProjectBox(lo, hi, world, *me.GetViewMatrix(), *me.GetProjectionMatrix());
  }
  static ScreenBox Seen(const CTank& me, CTank& tank) {
    return Seen(me, tank.model.GetBoundsMin(), tank.model.GetBoundsMax(), *tank.model.GetWorldMatrixPtr());
  }
  // A coin of that value, drawn at its own size where it lies (its box as a model takes it).
  static ScreenBox SeenCoin(const CTank& me, const plat::Vec3& at, int value) {
    MeshRecord& mesh = *GetMeshCache().meshes.at("Money" + std::to_string(value) + ".x");
    ComputeMeshBounds(&mesh);
    EXPECT_GT(mesh.boundsMax.y - mesh.boundsMin.y, 0.4f) << "the coin's model";
    return Seen(me, mesh.boundsMin, mesh.boundsMax, plat::MatrixTranslation(at.x, at.y, at.z));
  }
  static bool WholeOnScreen(const ScreenBox& b) {
    return b.inFront && b.left >= 0 && b.right <= gamedatacheck::kScreenWidth && b.top >= 0 &&
           b.bottom <= gamedatacheck::kScreenHeight;
  }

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

  // One update of the scripted player: at the nearest enemy (a coin nearer than it first, the
  // coins once no enemy is left), forward while facing it and farther than a few lengths,
  // homing held while something is locked.
  static constexpr float kKeepOff = 3.0f;
  void Steer(const Field& f) {
    const plat::Vec3 at = f.me->GetPosition();
    plat::Vec3 goal;
    float best = 1e9f;
    bool found = false, toCoin = false;
    for (CTank* e : f.enemies)
      if (Flat(e->GetPosition(), at) < best) best = Flat(e->GetPosition(), at), goal = e->GetPosition(), found = true;
    for (const auto& [c, value] : f.coins)
      if (Flat(c, at) < best) best = Flat(c, at), goal = c, found = toCoin = true;
    Hold(ActionIndex::Homing, f.me->GetLockCount() > 0);
    if (!found) {
      for (int a : {ActionIndex::TurnLeft, ActionIndex::TurnRight, ActionIndex::Forward}) Hold(a, false);
      return;
    }
    float turn = std::atan2(goal.x - at.x, goal.z - at.z) - battletest::Yaw(f.me->GetOrientation());
    while (turn > 3.14159265f) turn -= 6.2831853f;
    while (turn < -3.14159265f) turn += 6.2831853f;
    Hold(ActionIndex::TurnRight, turn > 0.08f);
    Hold(ActionIndex::TurnLeft, turn < -0.08f);
    Hold(ActionIndex::Forward, std::fabs(turn) < 0.6f && (toCoin || best > kKeepOff));
  }

  // The sortie unit (レイ) equipped with master parts at the levels given: a copy of it in the
  // live record, the slot it came from left as it was.
  void Equip(const char* weapon, int weaponLevel, const char* body, int bodyLevel, int caterpillarLevel) {
    UnitPtr& unit = app.liveRecord.unitsByPilot.at("レイ");
    unit = std::make_shared<UnitRecord>(*unit);
    UnitRecord& rei = *unit;
    const auto part = [&](PartKind kind, const char* name, int level) {
      auto copy = std::make_shared<PartRecord>(*app.masterByName[KindIndex(kind)].find(name)->second);
      copy->level = level;
      return copy;
    };
    rei.weapon = part(PartKind::Weapon, weapon, weaponLevel);
    rei.body = part(PartKind::Body, body, bodyLevel);
    rei.caterpillar = part(PartKind::Caterpillar, "標準キャタピラ", caterpillarLevel);
  }
  void Enter(const Kit& kit) {
    UseSlot(0);
    if (kit.weapon > 0) Equip("ミサイル砲", kit.weapon, kit.body, kit.bodyLevel, kit.caterpillar);
    EnterBattle(kit.stage);
  }

  Outcome Play(const Kit& kit) {
    Outcome out;
    Enter(kit);
    out.place = app.stageInfo.category;
    out.boss = app.stageInfo.enemies.count(kBoss) > 0;
    out.nearest = 1e9f;
    for (const auto& [pilot, unit] : app.stageInfo.enemies) {
      const float d = Flat(unit->position, app.stageInfo.playerPosition);
      out.nearest = std::min(out.nearest, d), out.farthest = std::max(out.farthest, d);
    }
    out.maxHp = Look().me->GetHP();
    int hp = out.maxHp, fightUpdates = 0;
    for (int i = 0; i < 20000 && app.sceneId == SceneId::Battle; ++i) {
      const int step = app.sceneStep;
      Hold(ActionIndex::Decide, step == BattleStep::OpeningStory || step == BattleStep::EndingStory);
      if (step == BattleStep::Fighting) {
        ++fightUpdates;
        const Field f = Look();
        if (f.me) Steer(f);
        hp = f.me ? f.me->GetHP() : 0;
      }
      Update();
      if (app.sceneId == SceneId::Battle && app.sceneStep == BattleStep::ClearFade && out.seconds == 0) {
        out.timeLeft = app.timeLeft;
        out.money = app.battleMoney;
        out.seconds = static_cast<float>(fightUpdates) * 0.016f;
      }
    }
    LetGoOfAll();
    if (out.seconds == 0) out.seconds = static_cast<float>(fightUpdates) * 0.016f;
    out.hpLost = out.maxHp - std::max(hp, 0);
    out.scene = app.sceneId;
    out.cleared = app.sceneId != SceneId::TownMap && app.sceneId != SceneId::Battle;
    return out;
  }

  // The price of the cheapest part the parts shop sells (for sale and below its level limit).
  int CheapestPartForSale() const {
    int cheapest = 1 << 30;
    for (const PartsByName& parts : app.masterByName)
      for (const auto& [name, part] : parts)
        if (!part->notForSale && part->level < part->levelLimit) cheapest = std::min(cheapest, static_cast<int>(part->price));
    return cheapest;
  }

  std::map<int, bool> held_;
};

}  // namespace

TEST_F(ShippedStages, ScriptedPlayerClearsEveryStageOnACurveWithoutCliffs) {
  std::vector<Outcome> outcomes;
  std::printf("| stage | kit | enemies' starts | result | s to clear | s left | HP lost | HP left | money |\n"
              "|---|---|---|---|---|---|---|---|---|\n");
  for (const Kit& kit : kStages) {
    SCOPED_TRACE(kit.stage);
    const Outcome o = Play(kit);
    std::printf("| %s | %s | %.0f-%.0f | %s | %.1f | %d | %d | %d %% | %d |\n", plat::Cp932ToUtf8(kit.stage).c_str(),
                KitText(kit).c_str(), o.nearest, o.farthest, o.cleared ? "cleared" : "LOST", o.seconds, o.timeLeft,
                o.hpLost, (o.maxHp - o.hpLost) * 100 / std::max(o.maxHp, 1), o.money);
    EXPECT_TRUE(o.cleared);
    EXPECT_EQ(o.scene, std::string(kit.stage) == "鉄の要塞2.stg" ? SceneId::Ending : SceneId::SaveMenu);
    if (o.place == kFirstPlace) {
      EXPECT_GE(o.timeLeft, 20);
      EXPECT_GE((o.maxHp - o.hpLost) * 10, o.maxHp * 4) << "40 % of the HP left";
    }
    outcomes.push_back(o);
  }
  int firstPlaceMoney = 0;
  for (size_t i = 0; i < outcomes.size(); ++i) {
    SCOPED_TRACE(kStages[i].stage);
    if (outcomes[i].place == kFirstPlace) firstPlaceMoney += outcomes[i].money;
    if (i > 0) {
      EXPECT_GT(outcomes[i - 1].hpLost, 0) << "a stage that never hurts is no step of a curve";
      EXPECT_LE(outcomes[i].hpLost * 10, outcomes[i - 1].hpLost * 16) << "more than 1.6 times the stage before";
    }
    if (!outcomes[i].boss) continue;
    for (const Outcome& other : outcomes) {
      if (other.place == outcomes[i].place && &other != &outcomes[i]) {
        EXPECT_LT(other.hpLost, outcomes[i].hpLost) << "the boss stage is the hardest";
      }
    }
  }
  std::printf("money picked up in %s: %d (the cheapest part for sale: %d)\n", plat::Cp932ToUtf8(kFirstPlace).c_str(),
              firstPlaceMoney, CheapestPartForSale());
  EXPECT_GE(firstPlaceMoney, CheapestPartForSale());
}

TEST_F(ShippedStages, GruntsTakeTwoToFourHitsAndThePlayerSurvivesAboutTen) {
  for (const Kit& kit : kStages) {
    SCOPED_TRACE(kit.stage);
    Enter(kit);
    const Field start = Look();
    const CTank& me = *start.me;
    size_t index = 0;
    for (const auto& [pilot, unit] : app.stageInfo.enemies) {
      SCOPED_TRACE(plat::Cp932ToUtf8(pilot));
      const CTank& enemy = *start.enemies.at(index++);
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

// At every start the player sees an enemy whole on screen; the coins it would drop there land
// on screen too (ten coins of every value, each pushed its own way), and a coin 10 ahead is at
// least 24 pixels across, the smallest included.
TEST_F(ShippedStages, CoinsShowAndLandOnScreen) {
  for (const Kit& kit : kStages) {
    SCOPED_TRACE(kit.stage);
    Enter(kit);
    const Field start = Look();
    CTank* shown = nullptr;
    for (CTank* e : start.enemies)
      if (WholeOnScreen(Seen(*start.me, *e)) && Seen(*start.me, *e).top >= gamedatacheck::kHudBandBottom) shown = e;
    ASSERT_NE(shown, nullptr) << "no enemy below the head-up display's band at the start";
    DropMoney(shown->GetPosition(), 8 * 500 + 100 + 50);
    // The coins settle in about a second, while the battle fades in (the player stands).
    Updates(70);
    const Field f = Look();
    ASSERT_NE(f.me, nullptr);
    ASSERT_EQ(f.coins.size(), 10u);
    for (const auto& [at, value] : f.coins) {
      const ScreenBox b = SeenCoin(*f.me, at, value);
      EXPECT_TRUE(WholeOnScreen(b)) << value << " at (" << at.x << ", " << at.y << ", " << at.z << ") shows at " << b.left
                                    << ".." << b.right << ", " << b.top << ".." << b.bottom;
    }
  }

  // On a stage without an opening story, so that the frame shows them on the floor as the
  // fight begins.
  Enter(kStages[1]);
  CTank& me = *Look().me;
  const plat::Vec3 ahead = plat::Vec3TransformNormal({0, 0, 10}, plat::MatrixRotationQuaternion(me.GetOrientation()));
  DropMoney(me.GetPosition() + ahead, 500 + 100 + 50);
  ASSERT_TRUE(RunToStep(BattleStep::Fighting));
  std::map<int, float> across;
  for (const auto& [at, value] : Look().coins) {
    const ScreenBox b = SeenCoin(me, at, value);
    across[value] = std::min(b.right - b.left, b.bottom - b.top);
  }
  ASSERT_EQ(across.size(), 3u);
  for (const auto& [value, pixels] : across) {
    SCOPED_TRACE(value);
    EXPECT_GE(pixels, 24.0f);
  }
  EXPECT_LT(across[50], across[100]);
  EXPECT_LT(across[100], across[500]);
  DrawFrame();
  SaveFrame("coins");
}

// Held fire (decide held) empties no weapon at level 1 in under 6 s.
TEST_F(ShippedStages, HeldFireLastsSixSeconds) {
  StageSpec stage;
  stage.enemies.push_back(Target("的Ａ", {0, 0, -12}));  // behind the player, never acts
  StoreStage("Range.stg", stage);
  for (const auto& [name, part] : app.masterByName[KindIndex(PartKind::Weapon)]) {
    SCOPED_TRACE(plat::Cp932ToUtf8(name));
    UseSlot(0);
    Equip(name.c_str(), 1, kLight, 1, 1);
    EnterBattle("Range.stg");
    ASSERT_TRUE(RunToStep(BattleStep::Fighting));
    const int magazine = Player().GetAmmo();
    ASSERT_EQ(magazine, part->maxAmmo.at(1));
    Press(ActionIndex::Decide);
    int updates = 0;
    while (Player().GetAmmo() > 0 && updates < 2000) Update(), ++updates;
    Release(ActionIndex::Decide);
    std::printf("%s: %d rounds in %.2f s\n", plat::Cp932ToUtf8(name).c_str(), magazine, updates * 0.016f);
    EXPECT_GE(static_cast<float>(updates) * 0.016f, 6.0f);
  }
}
