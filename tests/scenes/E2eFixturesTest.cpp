// The word-file fixtures of the end-to-end tests (tests/e2e/fixtures) read as the game reads
// them, so a change of a format cannot leave them behind unnoticed.
#include <fstream>
#include <sstream>

#include "SceneTestUtil.h"
#include "data/WordFileConverter.h"

namespace {

// Stores a UTF-8 fixture of tests/e2e/fixtures under a game path, as lib.sh's store_fixture does.
void StoreE2eFixture(const std::string& name, const std::string& gamePath) {
  // The path starts at the source folder, so the test does not depend on the directory it runs in.
  // Binary mode keeps the fixture's bytes and line ends as they are.
  std::ifstream in(std::string(TP_SOURCE_DIR) + "/tests/e2e/fixtures/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // A file that cannot be opened also ends up as empty text, so this catches a missing fixture
  // before anything is stored.
  ASSERT_FALSE(text.str().empty()) << name;
  ASSERT_EQ(EncipherPlainText(text.str(), PlainEncoding::Utf8, CDataFile(1).StoredName(gamePath)), 0) << name;
}

using E2eFixtures = SceneTest;

}  // namespace

TEST_F(E2eFixtures, TheSaveSlotAndTheStageRead) {
  StoreE2eFixture("SaveSlot.Dat", app.savePaths[1]);
  // The slot's file was just replaced, so the slot records have to be read again before they are
  // looked at.
  ReloadData();
  const GameRecord& slot = app.slotRecords[1];
  ASSERT_EQ(slot.valid, 1);
  EXPECT_EQ(slot.money, 12345);
  EXPECT_EQ(TitleSlotRowText(1, slot), "Data1:Tue Sep 10 14:05:31 2002");
  EXPECT_EQ(slot.stageProgress.at("ガルム砂漠").reachedStage, 2u);
  EXPECT_EQ(slot.unitsByPilot.size(), 2u);

  StoreE2eFixture("OneEnemyStage.stg", "GameData\\Stage\\ガルム砂漠1.stg");
  UseSlot(1);
  // The sortie unit is set by hand from the live record, which is why UseSlot must come first.
  app.liveRecord.sortieUnit = app.liveRecord.unitsByPilot.at("レイ");
  EXPECT_EQ(app.LoadStageFile("GameData\\Stage\\ガルム砂漠1.stg"), 1);
  EXPECT_EQ(app.stageInfo.enemies.size(), 1u);
  EXPECT_EQ(app.stageInfo.enemies.at("的Ａ")->hp, 10);
  EXPECT_FALSE(app.stageInfo.enemies.at("的Ａ")->modelFile.empty()) << "the part combination is known";
}

TEST_F(E2eFixtures, TheBattleSlotAndItsStageRead) {
  StoreE2eFixture("BattleSlot.Dat", app.savePaths[1]);
  ReloadData();
  const GameRecord& slot = app.slotRecords[1];
  ASSERT_EQ(slot.valid, 1);
  ASSERT_EQ(slot.stageProgress.size(), 1u) << "one place open";
  EXPECT_EQ(slot.stageProgress.at("ガルム砂漠").reachedStage, 1u);

  StoreE2eFixture("StandingTargetStage.stg", "GameData\\Stage\\ガルム砂漠1.stg");
  UseSlot(1);
  // Here the game's own selection picks the sortie unit. It reports success as 0, while
  // LoadStageFile reports it as 1.
  ASSERT_EQ(app.SelectSortieUnit(), 0);
  EXPECT_EQ(app.LoadStageFile("GameData\\Stage\\ガルム砂漠1.stg"), 1);
  const UnitRecord& target = *app.stageInfo.enemies.at("的Ａ");
  EXPECT_EQ(target.tankType, "Target1") << "neither tracer nor grunt: it never moves or fires";
  // Only the distance along z is fixed, so both can be moved together in the fixture without
  // failing this check.
  EXPECT_EQ(target.position.z - app.stageInfo.playerPosition.z, 6.0f);
  EXPECT_EQ(target.money, 150);
  EXPECT_EQ(app.stageInfo.nextCycle, "Nothing");
  EXPECT_EQ(app.stageInfo.openingStory, "Stage\\Nothing");
  EXPECT_FALSE(target.modelFile.empty());
}
