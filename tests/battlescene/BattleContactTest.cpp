// Stage contact: the floor, ceiling and wall rays of a tank against a fixture stage, from its
// previous position into its position override, and the stage's bounds in a fighting update.
#include "BattleSceneTestUtil.h"

using namespace battlescene;

namespace {

class BattleContact : public BattleSceneTest {
 protected:
  void PrepareData() override {
    BattleSceneTest::PrepareData();
    // Two floors with their tops at y = 1 and a gap between them (x -1 to 1), a step 0.3 high
    // on the right one, a wall facing each way, and one more wall across +x that starts 1.3
    // above the floor (z 14 to 20).
    WriteModel("Fixture\\Contact.x", BoxesX({
                                         {{-20, 0.8f, -20}, {-1, 1, 20}},
                                         {{1, 0.8f, -20}, {20, 1, 20}},
                                         {{5, 1, -2}, {8, 1.3f, 2}},
                                         {{12, 0.8f, -20}, {12.2f, 5, 10}},
                                         {{12, 2.3f, 14}, {12.2f, 5, 20}},
                                         {{-12.2f, 0.8f, -20}, {-12, 5, 20}},
                                         {{-11, 0.8f, 12}, {-2, 5, 12.2f}},
                                         {{-11, 0.8f, -12.2f}, {-2, 5, -12}},
                                     }));
    WriteModel("Fixture\\Floor0.x", battletest::BoxX({-20, -0.2f, -20}, {20, 0, 20}));
  }
  void SetUp() override {
    BattleSceneTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    StageSpec stage;
    stage.model = "Fixture\\Contact.x";
    stage.playerPosition = {-5, 1, 0};
    StoreStage("Contact1.stg", stage);
    EnterBattle("Contact1.stg");
    ASSERT_NE(app.battle->stageModel->GetMesh(), nullptr);
  }
};

}  // namespace

TEST_F(BattleContact, RaysFromThePreviousPositionWriteTheOverride) {
  const plat::Vec3 none{0, 0, 0};
  const struct Case {
    const char* what;
    const char* tank;
    plat::Vec3 previous;
    bool fallingBefore;
    plat::Vec3 override;
    bool fallingAfter;
  } cases[] = {
      {"floor 0.3 below: stood on", "Fixture\\Tank08.x", {-5, 1.3f, 0}, true, {0, 1, 0}, false},
      {"floor 0.5 below: stood on", "Fixture\\Tank08.x", {-5, 1.5f, 0}, false, {0, 1, 0}, false},
      {"floor 0.6 below: falls", "Fixture\\Tank08.x", {-5, 1.6f, 0}, false, none, true},
      {"no floor below: nothing", "Fixture\\Tank08.x", {0, 1, 0}, true, none, true},
      {"no floor below, standing: nothing", "Fixture\\Tank08.x", {0, 1, 0}, false, none, false},
      {"step 0.3 overhead: lifted onto it", "Fixture\\Tank08.x", {6, 1, 0}, false, {0, 1.3f, 0}, false},
      {"+x wall 0.69 away: thrown back", "Fixture\\Tank08.x", {11.31f, 1, 0}, false, {10.62f, 1, 0}, false},
      {"+x wall 0.71 away: nothing", "Fixture\\Tank08.x", {11.29f, 1, 0}, false, {0, 1, 0}, false},
      {"-x wall 0.69 away", "Fixture\\Tank08.x", {-11.31f, 1, 0}, false, {-10.62f, 1, 0}, false},
      {"-x wall 0.71 away", "Fixture\\Tank08.x", {-11.29f, 1, 0}, false, {0, 1, 0}, false},
      {"+z wall 0.69 away", "Fixture\\Tank08.x", {-5, 1, 11.31f}, false, {0, 1, 10.62f}, false},
      {"+z wall 0.71 away", "Fixture\\Tank08.x", {-5, 1, 11.29f}, false, {0, 1, 0}, false},
      {"-z wall 0.69 away", "Fixture\\Tank08.x", {-5, 1, -11.31f}, false, {0, 1, -10.62f}, false},
      {"-z wall 0.71 away", "Fixture\\Tank08.x", {-5, 1, -11.29f}, false, {0, 1, 0}, false},
      {"high wall, low tank: rays pass under it", "Fixture\\Tank08.x", {11.31f, 1, 17}, false, {0, 1, 0}, false},
      {"high wall, tall tank: raised by half its height", "Fixture\\TallTank.x", {11.31f, 1, 17}, false,
       {10.62f, 1, 0}, false},
  };
  CTank& tank = Player();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tank.model.Load(c.tank);
    tank.RemoveAction(TankAction::Fall);
    if (c.fallingBefore) tank.AddAction(TankAction::Fall, {0, 0, 0});
    tank.previousPosition = c.previous;
    plat::Vec3 override{0, 0, 0};
    app.BattleStageContact(tank, &override);
    EXPECT_NEAR(override.x, c.override.x, 1e-4f);
    EXPECT_NEAR(override.y, c.override.y, 1e-4f);
    EXPECT_NEAR(override.z, c.override.z, 1e-4f);
    EXPECT_EQ(tank.HasAction(TankAction::Fall), c.fallingAfter ? 1 : 0);
  }
}

TEST_F(BattleContact, FallTakesTheTanksVelocity) {
  CTank& tank = Player();
  tank.velocity = {0.5f, 0, 2};
  tank.previousPosition = {-5, 3, 0};
  plat::Vec3 override;
  app.BattleStageContact(tank, &override);
  ASSERT_EQ(tank.HasAction(TankAction::Fall), 1);
  const ModelAction& fall = *tank.model.actions.back();
  EXPECT_EQ(fall.vector.x, 0.5f);
  EXPECT_EQ(fall.vector.z, 2.0f);
}

TEST_F(BattleContact, FloorAtZeroAndNoStageMeshMoveNothing) {
  CTank& tank = Player();
  // The floor's top at exactly y = 0 gives an override of 0, which the tank takes as none.
  app.battle->stageModel->Load("Fixture\\Floor0.x");
  tank.SetPosition(0, 0.25f, 0);
  tank.previousPosition = {0, 0.25f, 0};
  plat::Vec3 override;
  app.BattleStageContact(tank, &override);
  EXPECT_EQ(override.y, 0.0f);
  EXPECT_EQ(tank.HasAction(TankAction::Fall), 0);
  tank.SetPositionOverride(override.x, override.y, override.z);
  tank.Update();
  EXPECT_EQ(tank.GetPosition().y, 0.25f);

  // Without a stage mesh no ray is cast: high above nothing, nothing happens.
  app.battle->stageModel->Load("Nothing");
  tank.previousPosition = {0, 5, 0};
  override = {0, 0, 0};
  app.BattleStageContact(tank, &override);
  EXPECT_EQ(override.y, 0.0f);
  EXPECT_EQ(tank.HasAction(TankAction::Fall), 0);
}

TEST_F(BattleContact, FightingUpdateStandsTanksOnTheFloorAndKeepsThem09InsideTheStage) {
  StageSpec stage;
  stage.model = "Fixture\\Floor1.x";
  stage.playerPosition = {0, 1.3f, 0};
  EnemySpec edge;
  edge.position = {-19.5f, 1, 5};
  EnemySpec corner;
  corner.pilot = "標的Ｂ";
  corner.position = {19.6f, 1, 19.6f};
  stage.enemies = {edge, corner};
  StoreStage("Floor1.stg", stage);
  EnterBattle("Floor1.stg");
  ASSERT_TRUE(RunToStep(BattleStep::Fighting));
  EXPECT_EQ(Player().GetPosition().y, 1.3f) << "no contact before the fight";
  Update();
  EXPECT_NEAR(Player().GetPosition().y, 1.0f, 1e-5f);
  // The stage's box is x and z from -20 to 20: a box within 0.3 of an edge puts the tank's
  // centre 0.9 inside it.
  EXPECT_NEAR(Enemy(0).GetPosition().x, -19.1f, 1e-5f);
  EXPECT_EQ(Enemy(0).GetPosition().z, 5.0f);
  EXPECT_NEAR(Enemy(1).GetPosition().x, 19.1f, 1e-5f);
  EXPECT_NEAR(Enemy(1).GetPosition().z, 19.1f, 1e-5f);
}
