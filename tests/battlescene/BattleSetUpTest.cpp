// The battle's set-up from the stage file and the sortie unit: the tanks by type in pilot-name
// order with their values, the stage data kept across stage files, units lacking parts, and
// the set-ups that fail.
#include <typeinfo>

#include "BattleSceneTestUtil.h"
#include "battle/RootTracer.h"
#include "battle/Zako.h"
#include "engine/MidiPlayer.h"
#include "platform/Result.h"

using namespace battlescene;

namespace {

// Expected values are read from the master parts the game has loaded, so a change of part data
// does not break the tests. The name given to Master must exist in the table, since the lookup's
// result is dereferenced at once.
class BattleSetUp : public BattleSceneTest {
 protected:
  // The master part of that name; its value at a level.
  const PartRecord& Master(PartKind kind, const char* name) { return *app.masterByName[KindIndex(kind)].find(name)->second; }
};

}  // namespace

TEST_F(BattleSetUp, TanksByTypeInPilotOrderWithTheirUnitsValues) {
  StageSpec stage;
  stage.playerPosition = {1, 0, -5};
  stage.playerAngle = {0, 90, 0};
  EnemySpec tracer;
  tracer.pilot = "Ｃ兵";
  tracer.tankType = "RootTracer1";
  tracer.route = {{10, 0, 20}, {30, 0, 40}};
  tracer.position = {4, 0, 8};
  tracer.weapon = "ガトリング砲";
  tracer.weaponLevel = 2;
  tracer.bodyLevel = 3;
  tracer.caterpillar = "高速キャタピラ";
  tracer.caterpillarLevel = 2;
  // HP and CP differ from their maximums, so a set-up that fills them up or swaps the pairs fails
  // the checks below.
  tracer.maxHp = 120, tracer.hp = 70, tracer.maxCp = 40, tracer.cp = 30, tracer.money = 150;
  EnemySpec grunt;
  grunt.pilot = "Ａ兵";
  grunt.tankType = "Zako1";
  grunt.position = {-4, 0, 8};
  EnemySpec plain;
  plain.pilot = "Ｂ兵";
  plain.tankType = "Zako2";  // a whole word: no grunt
  plain.route = {{1, 0, 1}};  // read only after a tracer's type: no route
  // Stored in the order Ｃ, Ａ, Ｂ, which is not the pilot-name order, so the checks can tell sorting
  // from plain file order.
  stage.enemies = {tracer, grunt, plain};
  StoreStage("SetUp1.stg", stage);
  EnterBattle("SetUp1.stg");

  // The player plus three enemies. The player's tank is tanks[0], and Enemy(k) reads tanks[k + 1].
  ASSERT_EQ(app.battle->tanks.size(), 4u);
  // typeid of a reference gives the object's exact dynamic type, so a derived tank does not pass
  // as a plain CTank.
  EXPECT_EQ(typeid(Player()), typeid(CTank));
  EXPECT_EQ(typeid(Enemy(0)), typeid(CZako)) << "Ａ兵 first";
  EXPECT_EQ(typeid(Enemy(1)), typeid(CTank)) << "Ｂ兵";
  EXPECT_EQ(typeid(Enemy(2)), typeid(CRootTracer)) << "Ｃ兵 last";
  EXPECT_EQ(Enemy(0).GetPosition().x, -4.0f);
  EXPECT_EQ(Enemy(2).GetPosition().x, 4.0f);

  // The player's tank from the sortie unit (レイ of the initial game) at the stage's start.
  const UnitRecord& rei = *app.liveRecord.sortieUnit;
  EXPECT_EQ(rei.pilotName, "レイ");
  EXPECT_EQ(Player().IsPlayer(), 1);
  EXPECT_EQ(Player().IsEnemySide(), 0);
  EXPECT_EQ(Player().GetPosition().x, 1.0f);
  // The stage file gives degrees, the orientation yields radians: 90 degrees is 1.5708.
  EXPECT_NEAR(battletest::Yaw(Player().GetOrientation()), 1.5708f, 1e-4f);
  EXPECT_EQ(Player().GetHP(), rei.hp);
  EXPECT_EQ(*Player().GetMaxHPPtr(), rei.maxHp);
  EXPECT_EQ(Player().GetCP(), rei.cp);
  EXPECT_EQ(Player().GetMoney(), 0);
  EXPECT_TRUE(Player().route.empty());
  const PartRecord& missile = Master(PartKind::Weapon, "ミサイル砲");
  // The value arrays of a part are indexed by the level itself, so [1] is level 1.
  EXPECT_EQ(Player().GetAttack(), missile.attack[1]);
  EXPECT_EQ(Player().GetAmmo(), missile.maxAmmo[1]);
  EXPECT_EQ(Player().GetWeaponName(), "ミサイル砲");

  // The tracer: its unit's HP (not the maximum), CP, money, route and part values at their
  // levels, the ammunition full.
  CTank& c = Enemy(2);
  EXPECT_EQ(c.IsEnemySide(), 1);
  EXPECT_EQ(c.IsPlayer(), 0);
  EXPECT_EQ(c.GetHP(), 70);
  EXPECT_EQ(*c.GetMaxHPPtr(), 120);
  EXPECT_EQ(c.GetCP(), 30);
  EXPECT_EQ(c.GetMaxCP(), 40);
  EXPECT_EQ(c.GetMoney(), 150);
  ASSERT_EQ(c.route.size(), 2u);
  EXPECT_EQ(c.route[1].z, 40.0f);
  const PartRecord& gatling = Master(PartKind::Weapon, "ガトリング砲");
  EXPECT_EQ(c.GetAttack(), gatling.attack[2]);
  EXPECT_EQ(c.GetRateOfFire(), gatling.rateOfFire[2]);
  EXPECT_EQ(c.GetHoming(), gatling.homing[2]);
  EXPECT_EQ(c.GetAmmo(), gatling.maxAmmo[2]);
  EXPECT_EQ(c.GetDurability(), Master(PartKind::Body, "軽装甲ボディ").durability[3]);
  const int mobility = Master(PartKind::Caterpillar, "高速キャタピラ").mobility[2];
  // Each mobility point above 1 adds 0.01 to a base of 0.1; mobility 5, for example, gives 0.14.
  EXPECT_FLOAT_EQ(c.acceleration, 0.1f + 0.01f * static_cast<float>(mobility - 1));
  ASSERT_NE(c.launcher, nullptr);
  EXPECT_EQ(Enemy(1).GetMoney(), 0);
  EXPECT_TRUE(Enemy(1).route.empty()) << "a route only after a tracer's type";
  EXPECT_TRUE(Enemy(0).route.empty());

  // The plain enemy never moves or fires on its own.
  ASSERT_TRUE(RunToStep(BattleStep::Fighting));
  const plat::Vec3 at = Enemy(1).GetPosition();
  // At 16 ms an update this is about 1.9 s of fighting.
  Updates(120);
  EXPECT_EQ(Enemy(1).GetPosition().x, at.x);
  EXPECT_EQ(Enemy(1).GetPosition().z, at.z);
  EXPECT_TRUE(Enemy(1).launcher->shots.empty());
}

// With no enemy to beat, the clear condition already holds when the fight begins, so a single
// update must be enough to leave the Fighting step.
TEST_F(BattleSetUp, StageWithoutEnemiesIsClearedInTheFirstFightingUpdate) {
  StoreStage("Empty1.stg", StageSpec{});
  EnterBattle("Empty1.stg");
  ASSERT_EQ(app.battle->tanks.size(), 1u);
  ASSERT_TRUE(RunToStep(BattleStep::Fighting));
  Update();
  EXPECT_EQ(app.sceneStep, BattleStep::ClearFade);
}

// Two stage files are entered one after the other in the same game, so whatever the second leaves
// out shows which stage data carries over and which is reset.
TEST_F(BattleSetUp, NextStageFileHoldsTheCategoryNextFileAndMusicOfTheStageBefore) {
  StageSpec first;
  first.category = "ノルン渓谷";
  first.number = 2;
  first.next = "Later1.stg";
  first.bgm = "Battle2.mid";
  first.addPlaces = {"鉄の要塞"};
  first.nextCycle = "エンディング";
  first.opening = "ガルム砂漠1OP.Dat";
  StoreStage("First1.stg", first);
  StageSpec bare;  // leaves those keys out, and the stories and the next cycle
  bare.category = bare.next = bare.bgm = bare.nextCycle = bare.opening = bare.ending = "";
  bare.number = 5;
  StoreStage("Bare1.stg", bare);

  EnterBattle("First1.stg");
  // The set-up puts the Stage folder in front of the story name given in the file.
  EXPECT_EQ(app.stageInfo.openingStory, "Stage\\ガルム砂漠1OP.Dat");
  EnterBattle("Bare1.stg");
  EXPECT_EQ(app.stageInfo.category, "ノルン渓谷");
  EXPECT_EQ(app.stageInfo.nextStageFile, "Later1.stg");
  EXPECT_EQ(app.stageInfo.bgmFile, "Battle2.mid");
  EXPECT_EQ(app.stageInfo.number, 5);
  // The place list does not carry over: its line is written even when the list is empty. The next
  // cycle and the story, whose keys are missing, also fall back instead of keeping the first
  // stage's values.
  EXPECT_TRUE(app.stageInfo.addPlaces.empty());
  EXPECT_EQ(app.stageInfo.nextCycle, "Nothing");
  EXPECT_EQ(app.stageInfo.openingStory, "");
  EXPECT_EQ(app.stageInfo.modelFile, "Stage\\Arena1.x");
}

TEST_F(BattleSetUp, MissingPartsCountAsNothing) {
  // Loaded here so the units can be changed before the battle. EnterBattle loads the slot only
  // when there is neither a sortie unit nor any unit, so it keeps these changes.
  UseSlot(0);
  // The sortie unit without its weapon and body; an enemy without a caterpillar.
  app.liveRecord.sortieUnit = nullptr;
  // Found by pilot name, because the sortie pointer has just been cleared and the set-up has to
  // find the unit again.
  UnitRecord& rei = *app.liveRecord.unitsByPilot.at("レイ");
  rei.weapon.reset();
  rei.body.reset();
  StageSpec stage;
  EnemySpec enemy;
  // An empty name makes StageSpec::Text skip this enemy's line in the caterpillar list.
  enemy.caterpillar = "";
  stage.enemies = {enemy};
  StoreStage("Parts1.stg", stage);
  EnterBattle("Parts1.stg");

  ASSERT_EQ(app.battle->tanks.size(), 2u);
  EXPECT_EQ(Player().GetWeaponName(), "");
  EXPECT_EQ(Player().launcher, nullptr);
  EXPECT_EQ(Player().GetAttack(), 0);
  EXPECT_EQ(Player().GetAmmo(), 0);
  EXPECT_EQ(Player().GetDurability(), 0);
  const int mobility = Master(PartKind::Caterpillar, "標準キャタピラ").mobility[1];
  EXPECT_FLOAT_EQ(Player().acceleration, 0.1f + 0.01f * static_cast<float>(mobility - 1)) << "the caterpillar stays";
  // A missing caterpillar goes through the same formula: 0.1 + 0.01 * (0 - 1) = 0.09.
  EXPECT_FLOAT_EQ(Enemy(0).acceleration, 0.09f) << "mobility 0";
  EXPECT_NE(Enemy(0).launcher, nullptr);

  // The battle runs; the fire keys do nothing.
  ASSERT_TRUE(RunToStep(BattleStep::Fighting));
  // The player has no launcher here, so both keys must cope with a null one. The target stays
  // alive, which keeps the step at Fighting.
  Press(ActionIndex::Decide);
  Press(ActionIndex::Homing);
  Updates(30);
  EXPECT_EQ(app.sceneStep, BattleStep::Fighting);
}

// Each case breaks one precondition of the set-up and then checks the error line, the state of the
// battle scene, and that money and progress are untouched after the return.
TEST_F(BattleSetUp, FailedSetUpLeavesEverythingAsItWasAndGoesBackToTheTownMap) {
  struct Case {
    const char* what;
    bool sortie;
    const char* stage;
    const char* message;
  };
  StoreStage("Fine1.stg", StageSpec{});
  const Case cases[] = {
      {"no sortie unit", false, "Fine1.stg", "no unit of the game is flagged for the sortie"},
      {"missing stage file", true, "Missing9.stg", "the stage file cannot be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseSlot(0);
    app.SetMoney(4321);
    // The units stay loaded, so EnterBattle does not reload the slot and the cleared flags reach
    // the set-up.
    if (!c.sortie)
      for (auto& [pilot, unit] : app.liveRecord.unitsByPilot) unit->sortieFlag = 0;
    const auto progressBefore = app.liveRecord.stageProgress.at("ガルム砂漠").lastStartedStage;
    Enter(SceneId::TownMap);
    // Capturing starts after the town map is entered, so the text holds only what entering the
    // battle prints.
    testing::internal::CaptureStderr();
    EnterBattle(c.stage);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_NE(err.find(std::string("GameData\\Stage\\") + c.stage), std::string::npos) << err;
    // Exactly one line, so the reason and the stage file's path checked above stand in the same
    // message.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

    // The scene has changed to the battle although no battle object exists; the return comes only
    // with the next update. Until then, device initialisation and drawing have to work without
    // one.
    ASSERT_EQ(app.sceneId, SceneId::Battle);
    EXPECT_EQ(app.battle, nullptr);
    EXPECT_EQ(app.midiPlayer->deviceId, 0) << "no stale music";
    EXPECT_EQ(app.BattleInitDeviceObjects(), E_FAIL);
    EXPECT_EQ(app.battle, nullptr);
    EXPECT_TRUE(DrawFrame().empty());
    Update();
    EXPECT_EQ(app.sceneId, SceneId::TownMap);
    EXPECT_EQ(app.GetMoney(), 4321);
    EXPECT_EQ(app.liveRecord.stageProgress.at("ガルム砂漠").lastStartedStage, progressBefore);
    // Puts the sortie flag back on レイ alone; the comparison yields 1 for that pilot and 0 for the
    // others.
    for (auto& [pilot, unit] : app.liveRecord.unitsByPilot) unit->sortieFlag = pilot == "レイ";
  }
}
