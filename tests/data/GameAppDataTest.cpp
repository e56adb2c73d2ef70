// The game object's readers and writer on enciphered files made from the fixtures.
#include <gtest/gtest.h>

#include "DataTestUtil.h"
#include "app/GameApp.h"
#include "data/SaveFile.h"
#include "platform/Clock.h"
#include "script/MsgBox.h"

namespace {

class GameData : public testing::Test {
 protected:
  void SetUp() override {
    CLineCipher::SetTrace(false);
    ScratchFolder::StoreFixture("GameData\\Data\\PartsMaster.Dat", "PartsMaster.txt");
    ScratchFolder::StoreFixture("GameData\\Data\\CombinationPartsMaster.Dat", "CombinationPartsMaster.txt");
    ScratchFolder::StoreFixture("GameData\\Data\\MsgBoxCharaTexMaster.Dat", "MsgBoxCharaTexMaster.txt");
    ScratchFolder::StoreFixture("GameData\\Data\\MapItemDataMaster.Dat", "MapItemDataMaster.txt");
    ScratchFolder::StoreFixture("GameData\\Save\\InitData.Dat", "InitData.txt");
    ScratchFolder::StoreFixture("GameData\\Save\\SaveData1.Dat", "SaveData1.txt");
    ScratchFolder::StoreFixture("GameData\\Stage\\街1.stg", "Stage1.txt");
  }
  void TearDown() override {
    app.OneTimeCleanup();
    CLineCipher::SetTrace(true);
  }

  ScratchFolder dir;
  CGameApp app;
};

}  // namespace

TEST_F(GameData, OneTimeInitReadsMastersSavesAndAliases) {
  ASSERT_EQ(app.OneTimeInit(), 0);
  EXPECT_EQ(app.masterByName[0].size(), 2u);
  EXPECT_EQ(app.masterByName[0].find("ミサイルポッド")->second->tankTypes.size(), 2u);
  EXPECT_EQ(app.comboTable.size(), 3u);
  EXPECT_EQ(app.slotRecords[0].valid, 1);
  EXPECT_EQ(app.slotRecords[0].money, 500);
  EXPECT_EQ(app.slotRecords[1].valid, 1);
  EXPECT_EQ(app.slotRecords[1].money, 12345);
  EXPECT_EQ(app.slotRecords[1].unitsByPilot.at("ミナ")->weapon->level, 2);
  // A missing save file leaves its slot empty and start-up goes on.
  EXPECT_EQ(app.slotRecords[2].valid, 0);
  EXPECT_EQ(app.slotRecords[2].fileRead, 0);
  ASSERT_NE(g_msgBox, nullptr);
  EXPECT_EQ(g_msgBox->textureAliases.at("ミナ・普"), "Chara/Mina1.tga");  // the first file stays
  std::map<int, MapItemRecord> mapItems;
  EXPECT_EQ(app.LoadMapItemMaster(mapItems), 1);
  EXPECT_EQ(mapItems.at(2).maxStages, 3);
}

TEST_F(GameData, OneTimeInitFailsWithoutThePartsMasterOrTheInitialGame) {
  ASSERT_EQ(std::remove("GameData/Data/PartsMasterE.Dat"), 0);
  EXPECT_EQ(app.OneTimeInit(), E_FAIL);
  EXPECT_TRUE(app.slotRecords[0].unitsByPilot.empty());  // the later loads were not tried
  app.OneTimeCleanup();

  CGameApp second;
  ScratchFolder::StoreFixture("GameData\\Data\\PartsMaster.Dat", "PartsMaster.txt");
  ASSERT_EQ(std::remove("GameData/Save/InitDataE.Dat"), 0);
  EXPECT_EQ(second.OneTimeInit(), E_FAIL);
  EXPECT_EQ(second.slotRecords[1].valid, 1);  // the save slots are still read
  EXPECT_TRUE(g_msgBox->textureAliases.empty());  // the aliases come after the saves
  second.OneTimeCleanup();
}

TEST_F(GameData, SaveWrittenAndReadBackGivesAnEqualRecord) {
  ASSERT_EQ(app.OneTimeInit(), 0);
  app.liveRecord = app.slotRecords[1];
  app.SetMoney(777);
  // The save is stamped with the local time of the wall clock.
  std::tm when{};
  when.tm_year = 2003 - 1900, when.tm_mon = 1, when.tm_mday = 7, when.tm_hour = 23, when.tm_min = 59;
  when.tm_sec = 58, when.tm_isdst = -1;
  plat::ManualWallClock wallClock(std::mktime(&when));
  ASSERT_EQ(app.WriteSaveFile(app.savePaths[2]), 1);
  EXPECT_EQ(app.liveRecord.money, 777);
  EXPECT_EQ(app.liveRecord.saveTime.tm_year, 103);
  EXPECT_EQ(app.liveRecord.saveTime.tm_mon, 1);
  EXPECT_EQ(app.liveRecord.saveTime.tm_mday, 7);
  EXPECT_EQ(app.liveRecord.saveTime.tm_wday, 5);  // a Friday
  EXPECT_EQ(app.liveRecord.saveTime.tm_hour, 23);
  EXPECT_EQ(app.liveRecord.saveTime.tm_sec, 58);

  CGameApp other;
  delete g_msgBox;  // one message box per process: the second game object makes its own
  g_msgBox = nullptr;
  ASSERT_EQ(other.OneTimeInit(), 0);
  const GameRecord& back = other.slotRecords[2];
  ASSERT_EQ(back.valid, 1);
  EXPECT_EQ(BuildSaveItems(back), BuildSaveItems(app.liveRecord));
  EXPECT_EQ(back.money, 777);
  EXPECT_EQ(back.saveTime.tm_min, app.liveRecord.saveTime.tm_min);
  EXPECT_EQ(back.unitsByPilot.at("ケン")->weapon->name, "ガトリング");
  EXPECT_EQ(back.partsByName[0].size(), 3u);
  other.OneTimeCleanup();

  // A save that cannot be written reports 0.
  EXPECT_EQ(app.WriteSaveFile("GameData\\NoFolder\\SaveData1.Dat"), 0);
}

TEST_F(GameData, StageFileSetsFlagsProgressAndModels) {
  ASSERT_EQ(app.OneTimeInit(), 0);
  app.liveRecord = app.slotRecords[1];
  app.liveRecord.sortieUnit = app.liveRecord.unitsByPilot.at("ミナ");
  app.stageInfo.Reset();
  EXPECT_EQ(app.LoadStageFile("GameData\\Stage\\街1.stg"), 1);
  EXPECT_EQ(app.openingStorySeen, 1);     // last started 2 >= stage 2
  EXPECT_EQ(app.stageClearedBefore, 1);   // reached 3 > stage 2
  EXPECT_EQ(app.liveRecord.stageProgress.at("街").lastStartedStage, 2);
  EXPECT_EQ(app.liveRecord.sortieUnit->modelFile, "TankA2.x");
  EXPECT_EQ(app.stageInfo.enemies.at("ザコ１")->modelFile, "TankB1.x");
  EXPECT_EQ(app.stageInfo.enemies.at("追跡１")->route.size(), 2u);
  EXPECT_EQ(app.stageInfo.openingStory, "Stage\\Op1.txt");
  // The slot record shares the live game's units: it sees the model too.
  EXPECT_EQ(app.slotRecords[1].unitsByPilot.at("ミナ")->modelFile, "TankA2.x");
  app.stageInfo.ReleaseEnemies();
  EXPECT_EQ(app.LoadStageFile("GameData\\Stage\\無い.stg"), 0);
}
