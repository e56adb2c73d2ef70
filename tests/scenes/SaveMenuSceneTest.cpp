// The save menu on the test clock, driven by key events through the real input, saving into
// the test's own work folder; and the save writer killed in the middle of its work.
#include <signal.h>
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "SceneTestUtil.h"
#include "data/SaveFile.h"
#include "data/SaveTime.h"
#include "engine/MidiPlayer.h"
#include "engine/TableMenu.h"
#include "engine/TextFont.h"
#include "platform/Encoding.h"
#include "scenes/SaveMenuObjects.h"

namespace {

// The bytes of a game file as stored, or nothing when it does not exist.
std::optional<std::string> StoredBytes(const std::string& gamePath) {
  std::ifstream in(plat::GamePathToFs(CDataFile(1).StoredName(gamePath)), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A local time of the wall clock.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900, t.tm_mon = month - 1, t.tm_mday = day;
  t.tm_hour = hour, t.tm_min = minute, t.tm_sec = second;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

long MonotonicUs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000000L + ts.tv_nsec / 1000;
}

class SaveMenu : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    for (int slot = 1; slot <= 3; ++slot) GameDataFolder::Remove(app.savePaths[slot]);
    ReloadData();
    UseSlot(0);
    app.stageInfo.nextStageFile = "Nothing";
  }

  // Writes slot `slot` with the initial game, `money` and the wall clock at `when`, and
  // reads the slots again (the live game stays the initial game).
  void StoreSlot(int slot, int money, std::time_t when) {
    const std::time_t now = wallClock.Now();
    wallClock.Set(when);
    app.liveRecord = app.slotRecords[0];
    app.SetMoney(money);
    ASSERT_EQ(app.WriteSaveFile(app.savePaths[slot]), 1);
    wallClock.Set(now);
    ReloadData();
    UseSlot(0);
  }

  // The save menu entered and faded in: step 1, on "セーブしない".
  void EnterChoice() {
    Enter(SceneId::SaveMenu);
    ASSERT_TRUE(UpdateUntil([&] { return app.sceneStep == SaveMenuStep::Choice; }, 100, 30));
  }
  // A key tapped, then a pass of the gate with every key up.
  void Choose(int action) {
    Tap(action);
    Update(80);
  }
  // Runs the fade-out until the scene has changed.
  void LeaveScene() {
    ASSERT_EQ(app.sceneStep, SaveMenuStep::FadeOut);
    ASSERT_TRUE(UpdateUntil([&] { return app.sceneId != SceneId::SaveMenu; }, 100, 30));
  }
  // Opens the slot table and moves to slot row `slot`.
  void ToSlotRow(int slot) {
    if (Selection() != "Table1：セーブする") Choose(ActionIndex::Back);
    Choose(ActionIndex::Decide);
    for (int i = 1; i < slot; ++i) Choose(ActionIndex::Back);
    ASSERT_EQ(Menu()->GetMenuDepth(), 2);
    ASSERT_EQ(Menu()->GetRowIndex(), slot);
  }

  CTableMenu* Menu() { return app.saveMenu->sceneMenus.at(0).get(); }
  std::string Selection() { return Menu()->GetSelection(); }
  const std::string& RowText(int slot) { return Menu()->rows.at("Table2").at(slot)->name; }
  // Whether the last frame drew the failure line: a text draw starting at (100, 200).
  bool FailureLineDrawn() {
    for (const testdev::Draw& d : DrawFrame())
      if (d.textureName.empty() && d.ScreenRect().left >= 100 && d.ScreenRect().left < 110 &&
          d.ScreenRect().top >= 200 && d.ScreenRect().top < 215)
        return true;
    return false;
  }
};

}  // namespace

TEST(SaveMenuRows, SlotRowIsDataNAndTheSaveTimeWithItsLineFeedOrNone) {
  GameRecord empty;
  EXPECT_EQ(CGameApp::SaveMenuSlotRow(2, empty), "Data2:None");
  GameRecord saved;
  saved.valid = 1;
  saved.saveTime.tm_year = 102, saved.saveTime.tm_mon = 8, saved.saveTime.tm_mday = 10;
  saved.saveTime.tm_wday = 2, saved.saveTime.tm_hour = 14, saved.saveTime.tm_min = 5, saved.saveTime.tm_sec = 31;
  EXPECT_EQ(CGameApp::SaveMenuSlotRow(1, saved), "Data1:Tue Sep 10 14:05:31 2002\n");
  // A hand-made save with fields out of every range still gives a bounded row.
  saved.saveTime.tm_year = INT_MAX, saved.saveTime.tm_wday = -3, saved.saveTime.tm_mon = 12;
  saved.saveTime.tm_mday = INT_MIN, saved.saveTime.tm_hour = 99;
  EXPECT_EQ(CGameApp::SaveMenuSlotRow(3, saved), "Data3:??? ??? -2147483648 99:05:31 2147485547\n");
}

TEST_F(SaveMenu, FadesInAndOutInFiftyOneTicksAndBlinksOnlyBetween) {
  Enter(SceneId::SaveMenu);
  EXPECT_EQ(app.sceneStep, SaveMenuStep::FadeIn);
  EXPECT_EQ(Menu()->GetAlpha(), 0);
  EXPECT_EQ(CTableMenu::GetSharedAlpha(), 0);
  EXPECT_EQ(Selection(), "Table1：セーブしない");
  Update(29);  // not yet a tick
  EXPECT_EQ(Menu()->GetAlpha(), 0);
  for (int tick = 1; tick <= 51; ++tick) {
    Update(30);
    ASSERT_EQ(Menu()->GetAlpha(), tick * 5) << tick;
    ASSERT_EQ(CTableMenu::GetSharedAlpha(), tick * 5) << tick;
    ASSERT_EQ(app.sceneStep, SaveMenuStep::FadeIn) << tick;
    if (tick == 51) break;
    Update(10);  // less than 0.03 s since the tick
    ASSERT_EQ(Menu()->GetAlpha(), tick * 5) << tick;
  }
  Update(16);  // the fade's next call sets the target
  ASSERT_EQ(app.sceneStep, SaveMenuStep::Choice);

  // The cursor blinks by 10 every 0.05 s; the frame and the text stay.
  EXPECT_EQ(Menu()->GetAlpha(), 255);
  Update(50);
  EXPECT_EQ(Menu()->GetAlpha(), 245);
  Update(48);
  EXPECT_EQ(Menu()->GetAlpha(), 245);
  Update(3);
  EXPECT_EQ(Menu()->GetAlpha(), 235);
  EXPECT_EQ(CTableMenu::GetSharedAlpha(), 255);

  // "セーブしない": everything at 255, then down by 5 per tick (no blink), then the town map.
  Choose(ActionIndex::Decide);
  ASSERT_EQ(app.sceneStep, SaveMenuStep::FadeOut);
  const int start = Menu()->GetAlpha();
  EXPECT_LT(start, 255) << "the fade has begun";
  EXPECT_EQ(start % 5, 0) << "steps of 5 from 255, no blink";
  EXPECT_EQ(CTableMenu::GetSharedAlpha(), start);
  for (int alpha = start - 5; alpha >= 0; alpha -= 5) {
    Update(30);
    ASSERT_EQ(Menu()->GetAlpha(), alpha);
    ASSERT_EQ(CTableMenu::GetSharedAlpha(), alpha);
  }
  EXPECT_EQ(app.sceneId, SceneId::SaveMenu);
  Update(30);
  EXPECT_EQ(app.sceneId, SceneId::TownMap);
  EXPECT_EQ(app.saveMenu, nullptr);
}

TEST_F(SaveMenu, NoSaveWritesNothingAndSavingFillsOrOverwritesTheSlot) {
  // Slot 1 holds an older game every time; slot 0 stands for "セーブしない".
  struct Case {
    const char* what;
    int slot;
  };
  const Case cases[] = {{"don't save", 0}, {"empty slot 2", 2}, {"occupied slot 1", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int slot = 1; slot <= 3; ++slot) GameDataFolder::Remove(app.savePaths[slot]);
    StoreSlot(1, 100, LocalTime(2001, 1, 2, 3, 4, 5));
    const std::optional<std::string> slot1Before = StoredBytes(app.savePaths[1]);
    ASSERT_TRUE(slot1Before);
    const std::vector<std::string> slot1Record = BuildSaveItems(app.slotRecords[1]);

    // The game being played: more money, and one more place reached.
    app.SetMoney(4321);
    app.liveRecord.stageProgress["ガルム砂漠"].reachedStage = 2;
    EnterChoice();
    EXPECT_EQ(RowText(1), "Data1:Tue Jan 02 03:04:05 2001\n");
    EXPECT_EQ(RowText(2), "Data2:None");
    EXPECT_EQ(RowText(3), "Data3:None");
    if (c.slot == 0) {
      Choose(ActionIndex::Decide);
    } else {
      ToSlotRow(c.slot);
      Choose(ActionIndex::Decide);
    }
    ASSERT_EQ(app.sceneStep, SaveMenuStep::FadeOut);

    if (c.slot == 0) {
      EXPECT_EQ(StoredBytes(app.savePaths[1]), slot1Before);
      EXPECT_FALSE(StoredBytes(app.savePaths[2]));
      EXPECT_EQ(BuildSaveItems(app.slotRecords[1]), slot1Record);
      EXPECT_EQ(app.slotRecords[2].valid, 0);
    } else {
      // The slot record is the live game, sharing its units and parts.
      GameRecord& saved = app.slotRecords[c.slot];
      EXPECT_EQ(saved.money, 4321);
      EXPECT_EQ(saved.unitsByPilot, app.liveRecord.unitsByPilot);
      EXPECT_EQ(BuildSaveItems(saved), BuildSaveItems(app.liveRecord));
      EXPECT_EQ(FormatSaveTime(saved.saveTime), "Tue Sep 10 14:05:31 2002\n");
      // And the file reads back as that game.
      const std::vector<std::string> liveItems = BuildSaveItems(app.liveRecord);
      LeaveScene();
      ReloadData();
      EXPECT_EQ(BuildSaveItems(app.slotRecords[c.slot]), liveItems);
      EXPECT_EQ(app.slotRecords[c.slot].money, 4321);
      EXPECT_EQ(app.slotRecords[c.slot].stageProgress["ガルム砂漠"].reachedStage, 2u);
      if (c.slot != 1) {
        EXPECT_EQ(StoredBytes(app.savePaths[1]), slot1Before);
      }
      // The next visit shows the save time.
      UseSlot(0);
      Enter(SceneId::SaveMenu);
      EXPECT_EQ(RowText(c.slot), "Data" + std::to_string(c.slot) + ":Tue Sep 10 14:05:31 2002\n");
    }
    UseSlot(0);
  }
}

TEST_F(SaveMenu, NextSceneIsTheNextStagesBattleOrTheTownMap) {
  struct Case {
    const char* nextStageFile;
    int scene;
    const char* stageFile;
  };
  const Case cases[] = {
      {"Nothing", SceneId::TownMap, "ガルム砂漠1.stg"},
      {"ガルム砂漠2.stg", SceneId::Battle, "ガルム砂漠2.stg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nextStageFile);
    UseStageFile("ガルム砂漠1.stg");
    app.stageInfo.nextStageFile = c.nextStageFile;
    EnterChoice();
    // The music of the scene before plays on through the menu and its change.
    const int music = app.midiPlayer->Play("Town.mid") ? app.midiPlayer->deviceId : 0;
    Choose(ActionIndex::Decide);
    LeaveScene();
    EXPECT_EQ(app.sceneId, c.scene);
    EXPECT_EQ(app.stageFileName, c.stageFile);
    if (music) {
      EXPECT_EQ(app.midiPlayer->deviceId, music);
    }
    app.midiPlayer->Stop();
  }
}

TEST_F(SaveMenu, FailedSaveKeepsTheSlotTellsThePlayerAndLetsHimGoOn) {
  StoreSlot(1, 100, LocalTime(2001, 1, 2, 3, 4, 5));
  const std::vector<std::string> slot1Record = BuildSaveItems(app.slotRecords[1]);
  app.savePaths[1] = "GameData\\NoSuchFolder\\SaveData1.Dat";
  EnterChoice();
  ToSlotRow(1);
  EXPECT_FALSE(FailureLineDrawn());

  testing::internal::CaptureStderr();
  Tap(ActionIndex::Decide);  // Update asserts that the update returns 0
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(app.sceneStep, SaveMenuStep::Choice);
  EXPECT_EQ(app.sceneId, SceneId::SaveMenu);
  EXPECT_EQ(BuildSaveItems(app.slotRecords[1]), slot1Record);
  EXPECT_EQ(FormatSaveTime(app.slotRecords[1].saveTime), "Tue Jan 02 03:04:05 2001\n");
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_NE(errors.find("GameData/NoSuchFolder/SaveData1E.Dat"), std::string::npos) << errors;

  // The line stays, in white at (100, 200), until the next decide.
  Updates(10, 30);
  ASSERT_TRUE(FailureLineDrawn());
  const MeanRgb line = MeanColor(100, 200, 200, 20);
  EXPECT_GT(line.r, 15);
  EXPECT_EQ(line.r, line.g);
  EXPECT_EQ(line.g, line.b);
  SaveFrame("failed");
  EXPECT_EQ(Selection(), "Table2：" + CGameApp::SaveMenuSlotRow(1, app.slotRecords[1]));

  // "セーブしない" goes on to the next scene, saving nothing.
  Choose(ActionIndex::Cancel);
  EXPECT_TRUE(FailureLineDrawn()) << "cancel is no decide";
  Choose(ActionIndex::Forward);
  ASSERT_EQ(Selection(), "Table1：セーブしない");
  Choose(ActionIndex::Decide);
  EXPECT_FALSE(FailureLineDrawn());
  LeaveScene();
  EXPECT_EQ(app.sceneId, SceneId::TownMap);
  EXPECT_EQ(BuildSaveItems(app.slotRecords[1]), slot1Record);
}

TEST_F(SaveMenu, GameTheWriterRefusesLeavesTheOldFileWhole) {
  StoreSlot(2, 100, LocalTime(2001, 1, 2, 3, 4, 5));
  const std::optional<std::string> before = StoredBytes(app.savePaths[2]);
  ASSERT_TRUE(before);
  // A pilot whose name would not read back as it stands (a byte that enciphers to a blank;
  // which byte does depends on the cipher key, so each candidate is tried).
  auto unit = std::make_shared<UnitRecord>(*app.liveRecord.unitsByPilot.begin()->second);
  bool refused = false;
  for (int k = 1; k <= 15 && !refused; ++k) {
    app.liveRecord.unitsByPilot.erase(unit->pilotName);
    unit->pilotName = std::string(10, static_cast<char>(0x20 + k));
    app.liveRecord.unitsByPilot[unit->pilotName] = unit;
    refused = !app.dataFile->ItemsReadBack(BuildSaveItems(app.liveRecord));
  }
  ASSERT_TRUE(refused);

  EnterChoice();
  ToSlotRow(2);
  testing::internal::CaptureStderr();
  Tap(ActionIndex::Decide);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(app.sceneStep, SaveMenuStep::Choice);
  EXPECT_TRUE(FailureLineDrawn());
  EXPECT_EQ(StoredBytes(app.savePaths[2]), before);
  EXPECT_EQ(FormatSaveTime(app.slotRecords[2].saveTime), "Tue Jan 02 03:04:05 2001\n");

  // A new press tries again (and fails again): the line goes at the press and comes back.
  Choose(ActionIndex::Decide);
  EXPECT_EQ(app.sceneStep, SaveMenuStep::Choice);
  EXPECT_TRUE(FailureLineDrawn());
  EXPECT_EQ(StoredBytes(app.savePaths[2]), before);
}

TEST_F(SaveMenu, HeldDecideOpensTheSlotsButSavesOnlyOnANewPress) {
  EnterChoice();
  Choose(ActionIndex::Back);
  ASSERT_EQ(Selection(), "Table1：セーブする");
  Press(ActionIndex::Decide);
  Update(75);
  ASSERT_EQ(Menu()->GetMenuDepth(), 2);
  ASSERT_EQ(Selection(), "Table2：Data1:None");
  Updates(20, 40);  // held through many passes of the gate
  EXPECT_EQ(app.sceneStep, SaveMenuStep::Choice);
  EXPECT_FALSE(StoredBytes(app.savePaths[1]));
  Release(ActionIndex::Decide);
  Update(16);  // up, but not on a pass of the gate
  Press(ActionIndex::Decide);
  Updates(3, 40);
  EXPECT_EQ(app.sceneStep, SaveMenuStep::Choice) << "the release was never seen by the gate";
  Release(ActionIndex::Decide);
  Update(80);
  Press(ActionIndex::Decide);
  Update(80);
  EXPECT_EQ(app.sceneStep, SaveMenuStep::FadeOut);
  EXPECT_TRUE(StoredBytes(app.savePaths[1]));
  EXPECT_EQ(app.slotRecords[1].valid, 1);
  EXPECT_FALSE(StoredBytes(app.savePaths[2]));
  Release(ActionIndex::Decide);
}

TEST_F(SaveMenu, CancelGoesBackToSaveAndHeldKeysRepeatAtTheGate) {
  EnterChoice();
  Choose(ActionIndex::Cancel);  // at the root: nothing
  EXPECT_EQ(Selection(), "Table1：セーブしない");
  EXPECT_EQ(Menu()->GetMenuDepth(), 1);
  ToSlotRow(3);
  Choose(ActionIndex::Cancel);
  EXPECT_EQ(Selection(), "Table1：セーブする");
  Choose(ActionIndex::Cancel);
  EXPECT_EQ(Selection(), "Table1：セーブする");

  // Down held in the slot table: one move per 0.07 s of the gate, wrapping.
  Choose(ActionIndex::Decide);
  ASSERT_EQ(Menu()->GetRowIndex(), 1);
  Press(ActionIndex::Back);
  int elapsed = 0, lastMove = 0, row = 1, moves = 0;
  while (elapsed < 1000) {
    Update(10);
    elapsed += 10;
    if (Menu()->GetRowIndex() == row) continue;
    EXPECT_EQ(Menu()->GetRowIndex(), row % 3 + 1);
    row = Menu()->GetRowIndex();
    if (moves > 0) {
      EXPECT_GE(elapsed - lastMove, 70);
      EXPECT_LE(elapsed - lastMove, 80);
    }
    lastMove = elapsed;
    ++moves;
  }
  Release(ActionIndex::Back);
  EXPECT_GE(moves, 12);
  EXPECT_EQ(app.sceneStep, SaveMenuStep::Choice);
}

TEST_F(SaveMenu, HandMadeSaveTimeOutOfRangeShowsBoundedAndSavesIntoItsSlot) {
  StoreWordFile("GameData\\Save\\SaveData3.Dat",
                "セーブ日時 2147483647 9 -1 1000 -5 77 99\n"
                "／／ステージ情報 ／／ステージ情報終わり ／／味方タンク情報 ／／味方タンク情報終わり\n"
                "／／所持パーツ情報 ／／所持パーツ情報終わり 所持金 5\n");
  ReloadData();
  UseSlot(0);
  ASSERT_EQ(app.slotRecords[3].valid, 1);
  EnterChoice();
  EXPECT_EQ(RowText(3), "Data3:??? ??? 1000 -05:77:99 2147485547\n");
  ToSlotRow(3);
  Choose(ActionIndex::Decide);
  EXPECT_EQ(app.sceneStep, SaveMenuStep::FadeOut);
  EXPECT_EQ(FormatSaveTime(app.slotRecords[3].saveTime), "Tue Sep 10 14:05:31 2002\n");
}

TEST_F(SaveMenu, DrawsTheMenuAtOneHundredFiftyAndTheSlotTableBesideIt) {
  StoreSlot(1, 100, LocalTime(2001, 1, 2, 3, 4, 5));
  EnterChoice();
  {
    const std::vector<testdev::Draw>& draws = DrawFrame();
    ASSERT_GE(draws.size(), 4u);
    EXPECT_EQ(draws[0].textureName, "MenuFrame1.tga");
    EXPECT_EQ(draws[0].ScreenRect(), (testdev::ScreenBox{100, 50, 240, 116}));
    EXPECT_EQ(draws.back().textureName, "MenuCursor1.tga");
    EXPECT_EQ(draws.back().ScreenRect(), (testdev::ScreenBox{110, 60, 230, 84}));
  }
  SaveFrame("root");
  const MeanRgb text = MeanColor(110, 60, 120, 48), black = MeanColor(300, 250, 400, 300);
  EXPECT_GT(text.r + text.g + text.b, 60);
  EXPECT_EQ(black.r + black.g + black.b, 0) << "nothing but the menu";

  ToSlotRow(1);
  Updates(6, 16);  // the cursor's blink away from the slot row
  const std::vector<testdev::Draw>& draws = DrawFrame();
  int slotFrames = 0;
  for (const testdev::Draw& d : draws)
    if (d.textureName == "MenuFrame1.tga" && d.ScreenRect() == testdev::ScreenBox{240, 22, 640, 109}) ++slotFrames;
  EXPECT_EQ(slotFrames, 1);
  SaveFrame("slots");
  // Each of the three rows holds text: the date of slot 1 and "None" twice.
  for (int row = 0; row < 3; ++row) {
    const MeanRgb rowColor = MeanColor(272, 30 + row * 24, 300, 20);
    EXPECT_GT(rowColor.r + rowColor.g + rowColor.b, 30) << row;
  }
}

// The save writer of the game, killed at random moments while it saves one of two games
// again and again: the slot's file always reads back whole, as one of them.
TEST(SaveMenuWriter, KilledAnywhereTheSlotFileReadsBackAsTheOldOrTheNewGame) {
  CLineCipher::SetTrace(false);
  GameDataFolder folder("savekill");
  ASSERT_TRUE(folder.Ready());
  CGameApp app;  // the writer and the readers only: no window
  app.dataFile = std::make_unique<CDataFile>(1);
  ASSERT_EQ(app.LoadPartsMaster(), 1);
  ASSERT_EQ(app.LoadSaveRecords(), 1);
  plat::ManualWallClock wallClock(LocalTime(2001, 1, 2, 3, 4, 5));

  // The two games, as the file holds each.
  GameRecord games[2] = {app.slotRecords[0], app.slotRecords[0]};
  games[1].stageProgress["ガルム砂漠"].reachedStage = 3;
  const int money[2] = {1111, 2222};
  const std::time_t times[2] = {LocalTime(2001, 1, 2, 3, 4, 5), LocalTime(2002, 9, 10, 14, 5, 31)};
  std::vector<std::string> expected[2];
  const std::string& path = app.savePaths[1];
  const auto save = [&](int which) {
    wallClock.Set(times[which]);
    app.liveRecord = games[which];
    app.SetMoney(money[which]);
    return app.WriteSaveFile(path);
  };
  for (int which = 0; which < 2; ++which) {
    ASSERT_EQ(save(which), 1);
    expected[which] = BuildSaveItems(app.liveRecord);
  }
  // One save's time sets the range of the kill moments.
  const long startUs = MonotonicUs();
  ASSERT_EQ(save(0), 1);
  const long saveUs = std::max<long>(50, MonotonicUs() - startUs);

  std::mt19937 random(20020910);
  std::uniform_int_distribution<long> moment(0, 4 * saveUs);
  int seen[2] = {0, 0};
  for (int round = 0; round < 100; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 1;; ++i) save(i % 2);  // the new game first
    }
    const long wait = moment(random);
    const timespec pause{wait / 1000000, (wait % 1000000) * 1000};
    nanosleep(&pause, nullptr);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);

    std::vector<std::string> words;
    ASSERT_EQ(app.dataFile->ReadWords(path, &words), 0) << "round " << round;
    GameRecord read;
    ReadSaveRecordWords(words, app.masterByName, read);
    const std::vector<std::string> items = BuildSaveItems(read);
    const bool old = items == expected[0], fresh = items == expected[1];
    ASSERT_TRUE(old || fresh) << "round " << round << ": " << words.size() << " words";
    ++seen[fresh ? 1 : 0];
  }
  // A kill between the new file's creation and its rename leaves it behind, unread.
  int cutShort = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path() / "GameData" / "Save"))
    if (entry.path().filename().string().find(".tmp") != std::string::npos) ++cutShort;
  RecordProperty("old_game_reads", seen[0]);
  RecordProperty("new_game_reads", seen[1]);
  RecordProperty("kills_inside_a_write", cutShort);
  EXPECT_GT(seen[1], 0) << "the child never got a save done";
  EXPECT_GT(cutShort, 0) << "no kill fell inside a write";
  CLineCipher::SetTrace(true);
}
