// The title's step machine on the test clock, driven by key events through the real input.
#include <climits>
#include <string>

#include "SceneTestUtil.h"
#include "data/SaveFile.h"
#include "engine/Input.h"
#include "engine/KeyConfig.h"
#include "engine/KeyConfigDrawer.h"
#include "engine/TableMenu.h"
#include "engine/TextFont.h"
#include "engine/TexturedObject.h"
#include "scenes/TitleObjects.h"

namespace {

// Counts the frames the key configuration screen draws.
class CountingView : public KeyConfigView {
 public:
  void Draw(const KeyConfigScreen&) override { ++draws; }
  int draws = 0;
};

class TitleScene : public SceneTest {
 protected:
  // Writes save slot `slot` with the initial game and its money, or leaves a slot's file
  // missing for a negative money; then reads the slots again and starts the title over.
  void SetSlots(int money1, int money2, int money3) {
    const int money[4] = {0, money1, money2, money3};
    for (int slot = 1; slot <= 3; ++slot) {
      GameDataFolder::Remove(app.savePaths[slot]);
      if (money[slot] < 0) continue;
      app.liveRecord = app.slotRecords[0];
      app.SetMoney(money[slot]);
      ASSERT_EQ(app.WriteSaveFile(app.savePaths[slot]), 1);
    }
    ASSERT_EQ(app.LoadSaveRecords(), 1);
    UseLiveRecord(GameRecord());
    Enter(SceneId::Title);
  }
  void RunFade() {
    for (int i = 0; i < 60 && (app.sceneStep == 0 || app.sceneStep >= 3) && app.sceneId == SceneId::Title; ++i)
      Update(30);
  }
  void ToMenu() {
    RunFade();
    ASSERT_EQ(app.sceneStep, 1);
    Press(ActionIndex::Decide);
    Update();
    Release(ActionIndex::Decide);
    Update();
    ASSERT_EQ(app.sceneStep, 2);
  }
  CTableMenu* Menu() { return app.titleScreen->sceneMenus.at(0).get(); }
  const MenuRow* Row(const char* table, int index) { return Menu()->rows.at(table).at(index); }

};

}  // namespace

TEST(TitleRows, SaveTimeTextIsCutAfterItsLastDigitAndStaysBounded) {
  struct Case {
    std::tm time;
    const char* text;
  };
  std::tm sep{};
  sep.tm_year = 102, sep.tm_mon = 8, sep.tm_mday = 10, sep.tm_wday = 2;
  sep.tm_hour = 14, sep.tm_min = 5, sep.tm_sec = 31;
  std::tm eight = sep;
  eight.tm_year = 108;  // the cut keeps the 8 of the year
  std::tm second = sep;
  second.tm_mday = 2;  // the day in two digits
  std::tm wild{};
  wild.tm_wday = 9, wild.tm_mon = -1, wild.tm_mday = 1000, wild.tm_hour = -5;
  wild.tm_year = INT_MAX;
  const Case cases[] = {
      {sep, "Data1:Tue Sep 10 14:05:31 2002"},
      {eight, "Data1:Tue Sep 10 14:05:31 2008"},
      {second, "Data1:Tue Sep 02 14:05:31 2002"},
      {wild, "Data1:??? ??? 1000 -05:00:00 2147485547"},
  };
  for (const Case& c : cases) {
    GameRecord record;
    record.valid = 1;
    record.saveTime = c.time;
    EXPECT_EQ(TitleSlotRowText(1, record), c.text);
  }
}

TEST_F(TitleScene, FadesInOverFiftyOneTicksThenBlinksThePrompt) {
  EXPECT_EQ(app.titleScreen->titlePicture->GetAlpha(), 0);
  EXPECT_EQ(app.titleScreen->titlePicture->GetPosition(), plat::Vec3(90, 100, 0.9f));
  EXPECT_EQ(app.titleScreen->titlePicture->IsEmpty(), 0) << "Title1.tga is loaded";
  Update(20);  // before the first tick
  EXPECT_EQ(app.titleScreen->titlePicture->GetAlpha(), 0);
  for (int tick = 1; tick <= 51; ++tick) {
    Update(30);
    ASSERT_EQ(app.titleScreen->titlePicture->GetAlpha(), tick * 5) << tick;
    ASSERT_EQ(app.sceneStep, 0) << tick;
  }
  EXPECT_EQ(app.titleScreen->titlePrompt->GetAlpha(), 255);
  Update(16);  // the fade's last call sets the target
  EXPECT_EQ(app.sceneStep, 1);

  // The prompt falls from 255 to 5 in 25 ticks and rises back.
  Update(30);
  EXPECT_EQ(app.titleScreen->titlePrompt->GetAlpha(), 245);
  for (int i = 0; i < 24; ++i) Update(30);
  EXPECT_EQ(app.titleScreen->titlePrompt->GetAlpha(), 5);
  EXPECT_EQ(app.sceneScratch[0], 1);
  Update(30);
  EXPECT_EQ(app.titleScreen->titlePrompt->GetAlpha(), 15);
  for (int i = 0; i < 24; ++i) Update(30);
  EXPECT_EQ(app.titleScreen->titlePrompt->GetAlpha(), 255);
  EXPECT_EQ(app.sceneScratch[0], 0);
  Update(10);  // no tick yet
  EXPECT_EQ(app.titleScreen->titlePrompt->GetAlpha(), 255);
}

TEST_F(TitleScene, WithoutValidSlotLoadIsDisabledAndNewGameCopiesTheInitialGame) {
  ASSERT_EQ(app.slotRecords[0].valid, 1);
  // Decide during the fade-in is not taken.
  Press(ActionIndex::Decide);
  Update(30);
  Release(ActionIndex::Decide);
  Update(30);
  EXPECT_EQ(app.sceneStep, 0);

  ToMenu();
  EXPECT_EQ(app.titleScreen->titlePrompt->GetAlpha(), 0);
  EXPECT_EQ(Menu()->GetAlpha(), 255);
  EXPECT_EQ(CTableMenu::GetSharedAlpha(), 255);
  EXPECT_EQ(Row("Table1", 1)->enabled, 0);
  for (int slot = 1; slot <= 3; ++slot) {
    EXPECT_EQ(Row("Table2", slot)->name, "Data" + std::to_string(slot) + ":None");
    EXPECT_EQ(Row("Table2", slot)->enabled, 0);
  }
  // The menu opens on the disabled "ロード"; decide there does nothing.
  EXPECT_EQ(Menu()->currentTable->name, "Table1");
  EXPECT_EQ(Menu()->GetRowIndex(), 1);
  Tap(ActionIndex::Decide);
  EXPECT_EQ(Menu()->currentTable->name, "Table1");
  EXPECT_EQ(app.sceneStep, 2);

  Tap(ActionIndex::Back);
  EXPECT_EQ(Menu()->GetSelection(), "Table1：最初から始める");
  app.slotRecords[0].money = 4242;  // the money comes from the initial game's record
  Tap(ActionIndex::Decide);
  EXPECT_EQ(app.sceneStep, 4);
  EXPECT_EQ(app.GetMoney(), 4242);
  EXPECT_EQ(BuildSaveItems(app.liveRecord), BuildSaveItems(app.slotRecords[0]));
  EXPECT_EQ(app.liveRecord.sortieUnit, app.slotRecords[0].sortieUnit) << "the copy shares the records";
  RunFade();
  EXPECT_EQ(app.sceneId, SceneId::Prologue);
  EXPECT_EQ(app.GetMoney(), 4242);
  EXPECT_EQ(app.titleScreen, nullptr);
}

TEST_F(TitleScene, LoadsSlotTwoWithTheOthersMissing) {
  SetSlots(-1, 31337, -1);
  ToMenu();
  EXPECT_EQ(Row("Table1", 1)->enabled, 1);
  Tap(ActionIndex::Decide);
  ASSERT_EQ(Menu()->currentTable->name, "Table2");
  EXPECT_EQ(Row("Table2", 1)->name, "Data1:None");
  EXPECT_EQ(Row("Table2", 1)->enabled, 0);
  EXPECT_EQ(Row("Table2", 2)->name, TitleSlotRowText(2, app.slotRecords[2]));
  EXPECT_EQ(Row("Table2", 2)->name.rfind("Data2:", 0), 0u);
  EXPECT_EQ(Row("Table2", 2)->enabled, 1);
  EXPECT_EQ(Row("Table2", 3)->name, "Data3:None");
  EXPECT_EQ(Row("Table2", 3)->enabled, 0);

  // Decide on the empty slot does nothing; cancel goes back to "ロード", and once more
  // changes nothing.
  Tap(ActionIndex::Decide);
  EXPECT_EQ(app.sceneStep, 2);
  Tap(ActionIndex::Cancel);
  EXPECT_EQ(Menu()->GetSelection(), "Table1：ロード");
  Tap(ActionIndex::Cancel);
  EXPECT_EQ(Menu()->GetSelection(), "Table1：ロード");

  Tap(ActionIndex::Decide);
  Tap(ActionIndex::Back);
  EXPECT_EQ(Menu()->GetRowIndex(), 2);
  Tap(ActionIndex::Decide);
  EXPECT_EQ(app.sceneStep, 3);
  EXPECT_EQ(app.GetMoney(), 31337);
  EXPECT_EQ(BuildSaveItems(app.liveRecord), BuildSaveItems(app.slotRecords[2]));
  RunFade();
  EXPECT_EQ(app.sceneId, SceneId::TownMap);
  EXPECT_EQ(app.GetMoney(), 31337);
}

TEST_F(TitleScene, HeldDecideRepeatsEveryGatePass) {
  SetSlots(900, -1, 700);
  RunFade();
  Press(ActionIndex::Decide);  // held from the prompt on
  Update();
  ASSERT_EQ(app.sceneStep, 2);
  Update(50);  // the gate is not open yet
  EXPECT_EQ(Menu()->currentTable->name, "Table1");
  Update(60);  // 0.11 s: "ロード" opens its table
  EXPECT_EQ(Menu()->currentTable->name, "Table2");
  EXPECT_EQ(app.sceneStep, 2);
  Update(110);  // the next pass loads slot 1
  EXPECT_EQ(app.sceneStep, 3);
  EXPECT_EQ(app.GetMoney(), 900);
  Release(ActionIndex::Decide);
}

TEST_F(TitleScene, KeyConfigOpensOncePerPressAndStaysInTheMenu) {
  CountingView view;
  app.input->SetConfigView(&view);
  ToMenu();
  Tap(ActionIndex::Back);
  Tap(ActionIndex::Back);
  ASSERT_EQ(Menu()->GetSelection(), "Table1：キーコンフィグ");
  // Decide held down; the screen reads the escape that closes it.
  Press(ActionIndex::Decide);
  clock.Advance(110);
  Pump();
  Key(SDL_SCANCODE_ESCAPE, true);
  Key(SDL_SCANCODE_ESCAPE, false);
  ASSERT_EQ(app.UpdateFrame(), 0);
  EXPECT_GE(view.draws, 1);
  EXPECT_EQ(app.actionState[ActionIndex::Decide], 0);
  const int draws = view.draws;
  Update(110);
  Update(110);
  EXPECT_EQ(view.draws, draws) << "the screen opens once per press";
  EXPECT_EQ(app.sceneStep, 2);
  EXPECT_EQ(Menu()->GetSelection(), "Table1：キーコンフィグ");
  app.input->SetConfigView(app.keyConfigDrawer.get());
}

TEST_F(TitleScene, DrawsThePictureThenThePromptBelowIt) {
  RunFade();
  ASSERT_EQ(app.sceneStep, 1);
  const std::vector<testdev::Draw>& draws = DrawFrame();
  ASSERT_EQ(draws.size(), 2u);
  const testdev::Draw& picture = draws[0];
  EXPECT_EQ(picture.textureName, "Title1.tga");
  EXPECT_EQ(picture.ScreenRect(), (testdev::ScreenBox{90, 100, 720, 200}));
  EXPECT_EQ(picture.Alpha(), 255);
  EXPECT_EQ(picture.Render(plat::RenderState::ZEnable), 0u);
  const testdev::Draw& prompt = draws[1];
  EXPECT_EQ(prompt.textureName, "") << "the text's own glyphs";
  EXPECT_GE(prompt.ScreenRect().top, 480.0f);
  // The real frame: the picture lit, the band between it and the prompt dark.
  const MeanRgb lit = MeanColor(90, 100, 630, 100), dark = MeanColor(0, 250, 800, 200);
  EXPECT_GT(lit.r + lit.g + lit.b, 60);
  EXPECT_LT(dark.r + dark.g + dark.b, 10);
}
