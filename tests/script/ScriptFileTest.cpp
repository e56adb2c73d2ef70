// Scripts from enciphered files: starting, goto, Load, the script saves and the slot menu,
// and paths that would leave the game's folders.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/Clock.h"
#include "platform/Encoding.h"
#include "tests/script/ScriptTestUtil.h"

namespace {

// Runs the box on script and save files kept in a scratch folder that lives for one test. Tests
// store script text there, start it by name or through goto and Load, and then look at the page,
// the variables and the name of the next script. That name is held outside the box, so separate
// boxes and the tests see the same one. Saves are checked word by word through SavedWords, or by
// loading them into another box.
class ScriptFiles : public ScriptBoxTest {
 protected:
  void SetUp() override {
    ScriptBoxTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    scratch_ = std::make_unique<ScratchFolder>();
    // mkdir makes only the last folder of a path, so GameData\Text has to exist by now.
    for (const char* folder : {"GameData\\Text\\セーブデータ", "GameData\\Text\\Story", "GameData\\Text\\Sub"})
      mkdir(plat::GamePathToFs(folder).c_str(), 0755);
  }
  void TearDown() override {
    // The box goes first, while the scratch folder still stands.
    ScriptBoxTest::TearDown();
    scratch_.reset();
  }
  static void Script(const std::string& name, const std::string& text) {
    ScratchFolder::Store("GameData\\Text\\" + name, text);
  }
  // Builds the time from calendar numbers: 2004 and 3 become tm_year 104 and tm_mon 2. With
  // tm_isdst at -1 mktime works out daylight saving itself, so the local time in a save comes out
  // the same in any time zone.
  static std::time_t LocalTime(int year, int mon, int mday, int hour, int min, int sec) {
    std::tm t{};
    t.tm_year = year - 1900, t.tm_mon = mon - 1, t.tm_mday = mday;
    t.tm_hour = hour, t.tm_min = min, t.tm_sec = sec, t.tm_isdst = -1;
    return std::mktime(&t);
  }
  std::vector<std::string> SavedWords(const std::string& saveName) {
    std::vector<std::string> w;
    CDataFile file(1);
    // The result is not checked here; a failed read has to show in the caller's comparison of the
    // words.
    file.ReadWords("GameData\\Text\\" + saveName + ".Dat", &w);
    return w;
  }
  std::unique_ptr<ScratchFolder> scratch_;
};

TEST_F(ScriptFiles, StartScriptFile) {
  Script("Story\\A.Dat", "/* 注釈 */ 最初の頁 . 次の頁 .");
  EXPECT_EQ(box_->StartScriptFile("Story\\A.Dat"), 0);
  EXPECT_EQ(box_->running, 1);
  EXPECT_EQ(box_->autoWrap, 1);
  // The comment words are gone, and the "\n\n" is the break that autoWrap puts at the end of a
  // page.
  EXPECT_EQ(box_->pageText, "最初の頁\n\n");

  // A failed start also drops the script that was running, so the step below finds no words.
  EXPECT_EQ(box_->StartScriptFile("Story\\Missing.Dat"), E_FAIL);
  EXPECT_EQ(box_->running, 0);
  EXPECT_TRUE(box_->words.empty());
  EXPECT_EQ(box_->StepScript(), E_FAIL);
}

TEST_F(ScriptFiles, MissingScriptEndsTheTypingOfTheOneBefore) {
  // The scene before left its page half typed; the next scene's script is missing.
  Script("Story\\A.Dat", "長い頁の途中で場面が変わる .");
  ASSERT_EQ(box_->StartScriptFile("Story\\A.Dat"), 0);
  // One update shows one character, which leaves the page half typed.
  box_->UpdateFrame();
  ASSERT_EQ(box_->revealing, 1);
  EXPECT_EQ(box_->StartScriptFile("Story\\Missing.Dat"), E_FAIL);
  EXPECT_EQ(box_->revealing, 0);
  box_->UpdateFrame();
  // Decide ends the missing script instead of waiting for a page that is never typed.
  EXPECT_EQ(box_->Advance(), E_FAIL);
}

TEST_F(ScriptFiles, GotoWithPlainAndVariableTargets) {
  Script("B.Dat", "Bの頁 .");
  Script("Sub\\C.Dat", "Cの頁 .");
  Start("goto B");
  EXPECT_EQ(GetNextScriptFile(), "B.Dat");
  EXPECT_EQ(box_->pageText, "Bの頁\n\n");
  // The variable is resolved before ".Dat" is added: $next gives Sub\C, then Sub\C.Dat.
  Start("string $next = Sub\\C goto $next");
  EXPECT_EQ(GetNextScriptFile(), "Sub\\C.Dat");
  EXPECT_EQ(box_->pageText, "Cの頁\n\n");
  // A missing target: goto gives 0, and the next step fails.
  Start("goto 無い");
  box_->words = Words("goto 無い");
  // Start has already run this goto, so the words are laid out again from position 0 to see what
  // each step returns.
  box_->wordPos = 0;
  EXPECT_EQ(box_->StepScript(), 0);
  EXPECT_EQ(box_->StepScript(), E_FAIL);
}

TEST_F(ScriptFiles, ScriptsThatStartEachOtherEndWithAFailure) {
  Script("Loop.Dat", "goto Loop");
  Script("Ping.Dat", "string $x = 1 Load PingSave");
  // The save names Ping as its script, so the Load in Ping.Dat starts Ping.Dat again and the two
  // would go round forever without the depth limit.
  box_->SaveScriptState("Ping", "PingSave");
  // The outermost start still gives 0, because goto reports 0 even when the start it made has
  // failed.
  EXPECT_EQ(box_->StartScriptFile("Loop.Dat"), 0);
  // The depth must be back at 0 after a failed chain, or later starts would have fewer levels
  // left.
  EXPECT_EQ(box_->scriptStartDepth, 0);
  EXPECT_EQ(box_->StepScript(), E_FAIL);  // the innermost start failed: no words
  EXPECT_EQ(box_->StartScriptFile("Ping.Dat"), E_FAIL);
  EXPECT_EQ(box_->scriptStartDepth, 0);
  EXPECT_EQ(box_->running, 0);
}

TEST_F(ScriptFiles, PathsStayInsideTheirFolder) {
  struct Case {
    const char* path;
    bool inside;
  };
  // A ".." component is refused wherever it stands, even in x\.. which leads only back to the
  // folder itself, while ..x is an ordinary name. Both kinds of slash separate components, and
  // rooted, drive and empty paths are refused.
  const Case cases[] = {
      {"A.Dat", true},          {"Story\\A.Dat", true},   {"..\\A.Dat", false},
      {"a\\..\\..\\b", false},  {"../x", false},          {"/etc/passwd", false},
      {"\\x", false},           {"C:\\x", false},         {"", false},
      {"..", false},            {"..x\\y", true},         {"表\\x", true},  // 0x5C as a second byte
      {"x\\..", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsContainedGamePath(c.path), c.inside) << c.path;

  // A script outside the text folder does not exist for the box, nor does a save there.
  ScratchFolder::Store("GameData\\Outside.Dat", "外の頁 .");
  // The file does exist one level up, so the failure comes from its path and not from a missing
  // file.
  EXPECT_EQ(box_->StartScriptFile("..\\Outside.Dat"), E_FAIL);
  Start("goto ..\\Outside");
  EXPECT_EQ(box_->running, 0);
  // (The stored name's "E." goes into the first "." of the path, here that of a folder.)
  mkdir(plat::GamePathToFs("GameData\\Text\\aE.b").c_str(), 0755);
  // With the E put in, this path is aE.b\..\..\Escaped.Dat, which leads from the text folder up to
  // GameData\Escaped.Dat. The folder aE.b was made so that the path could really be followed.
  box_->SaveScriptState("A", "a.b\\..\\..\\Escaped");
  EXPECT_FALSE(plat::GameFileExists("GameData\\Escaped.Dat"));
  // The counterpart: the same folder takes a save whose path stays inside.
  box_->SaveScriptState("A", "a.b\\Inside");
  EXPECT_TRUE(plat::GameFileExists("GameData\\Text\\aE.b\\Inside.Dat"));
  // A texture file outside the texture folder shows as a missing one.
  Start("Texture 外 ..\\..\\x.tga BG 外 .");
  EXPECT_EQ(box_->background->IsEmpty(), 1);
}

TEST_F(ScriptFiles, SaveFileFormat) {
  plat::ManualWallClock wallClock(LocalTime(2004, 3, 8, 14, 7, 9));
  // Given as $b, $a but expected in the file as $a, $b: the names are written in sorted order.
  box_->stringVariables = {{"$b", "二"}, {"$a", "一"}};
  box_->intVariables = {{"点", 300}};
  box_->SaveScriptState("Story\\Next", "Save1");
  // The time is written as raw tm fields: 104 is 2004 - 1900, 1 is Monday, 2 is March counted from
  // 0, then day, hour, minute and second.
  const std::vector<std::string> expected = Words(
      "セーブ日時 104 1 2 8 14 7 9 現在のスクリプトファイル名 Story\\Next 変数情報 "
      "string $a 一 string $b 二 INT 点 300");
  EXPECT_EQ(SavedWords("Save1"), expected);

  // A save name or script word that names a variable stands for its value.
  box_->stringVariables["$名"] = "Save2";
  box_->stringVariables["$次"] = "Story\\Other";
  box_->SaveScriptState("$次", "$名");
  const auto words = SavedWords("Save2");
  ASSERT_GE(words.size(), 10u);
  // Word 0 is the date mark, words 1 to 7 the time and word 8 the script mark, so the script name
  // is word 9.
  EXPECT_EQ(words[9], "Story\\Other");
}

TEST_F(ScriptFiles, SaveAndLoadRoundTrip) {
  Script("Resume.Dat", "再開の頁 .");
  // Two awkward values: an empty one must keep its place between the words, and one beginning with
  // INT must not be taken for the mark of an integer entry.
  box_->stringVariables = {{"$a", "一"}, {"$empty", ""}, {"$z", "INTではない"}};
  box_->intVariables = {{"n", 300}, {"m", -7}};
  Start("Save Resume Round .");
  // A second box starts without these variables, so equal maps can only come from the file.
  CMsgBox other;
  other.Create(&dataFile_, nullptr, actionState_, &sound_, "ＭＳ Ｐゴシック", 12, 1);
  GameLayout(other);
  // An older value of the same name has to give way to the saved one.
  other.stringVariables = {{"$a", "古い"}};
  other.StartScriptWords(Words("Load Round"), 1);
  EXPECT_EQ(GetNextScriptFile(), "Resume.Dat");
  EXPECT_EQ(other.stringVariables, box_->stringVariables);
  EXPECT_EQ(other.intVariables, box_->intVariables);
  EXPECT_EQ(other.pageText, "再開の頁\n\n");
}

TEST_F(ScriptFiles, LoadOfBrokenSavesReadsOnlyItsWords) {
  // The name outlasts a single box, so it is set to a known value before checking that a broken
  // save leaves it alone.
  SetNextScriptFile("Before.Dat");
  ScratchFolder::Store("GameData\\Text\\Broken.Dat", "変数情報 string $a");
  box_->LoadScriptState("Broken");
  EXPECT_EQ(GetNextScriptFile(), "Before.Dat");
  EXPECT_TRUE(box_->stringVariables.empty());
  // The complete entry before the cut is kept; INT n has no value and adds nothing.
  ScratchFolder::Store("GameData\\Text\\Tail.Dat", "現在のスクリプトファイル名 X 変数情報 string $a 一 INT n");
  box_->LoadScriptState("Tail");
  EXPECT_EQ(GetNextScriptFile(), "X.Dat");
  EXPECT_EQ(box_->stringVariables.at("$a"), "一");
  EXPECT_TRUE(box_->intVariables.empty());
  box_->LoadScriptState("Missing");
  EXPECT_EQ(GetNextScriptFile(), "X.Dat");
}

TEST_F(ScriptFiles, SlotLabels) {
  struct Case {
    int year, wday, mon, mday, hour, min;
    const char* label;
  };
  // Labels add 1900 to the year and 1 to the month, and a weekday outside 0 to 6 becomes ？. In the
  // last row 2147483647 + 1900 = 2147485547 no longer fits an int, so the sums need a wider type.
  const Case cases[] = {
      {104, 1, 2, 8, 14, 7, "データ1：2004年 3月 8日（月）14時 7分"},
      {99, 0, 11, 31, 0, 0, "データ1：1999年 12月 31日（日）0時 0分"},
      {104, 6, 0, 1, 23, 59, "データ1：2004年 1月 1日（土）23時 59分"},
      // Fields out of range still give a label.
      {104, 7, 2, 8, 14, 7, "データ1：2004年 3月 8日（？）14時 7分"},
      {104, -1, -5, 8, 14, 7, "データ1：2004年 -4月 8日（？）14時 7分"},
      {2147483647, 1, 2147483647, 1, 1, 1, "データ1：2147485547年 2147483648月 1日（月）1時 1分"},
  };
  for (const Case& c : cases) {
    std::tm t{};
    t.tm_year = c.year, t.tm_wday = c.wday, t.tm_mon = c.mon, t.tm_mday = c.mday;
    t.tm_hour = c.hour, t.tm_min = c.min;
    EXPECT_EQ(CMsgBox::SlotLabel(1, t), c.label);
  }
}

TEST_F(ScriptFiles, SlotMenu) {
  plat::ManualWallClock wallClock(LocalTime(2004, 3, 8, 14, 7, 9));
  // Slots 1 and 3 are filled and slot 2 is left free, so both kinds of label appear.
  box_->SaveScriptState("A", "セーブデータ\\セーブデータ1");
  box_->SaveScriptState("A", "セーブデータ\\セーブデータ3");
  Start("SaveMenu 追加 .");
  const auto& items = box_->textMenu.items;
  ASSERT_EQ(items.size(), 4u);
  const char* labels[] = {"←戻る", "データ1：2004年 3月 8日（月）14時 7分", "データ2：空き",
                          "データ3：2004年 3月 8日（月）14時 7分"};
  const char* targets[] = {"$戻る", "$セーブデータ1", "$セーブデータ2", "$セーブデータ3"};
  // Id 0 is the way back and ids 1 to 3 are the slots, 30 pixels apart: id 3 lies at y 490. The
  // word after SaveMenu goes to the slots only, and the current item alone has full alpha.
  for (int id = 0; id < 4; ++id) {
    const auto* item = static_cast<const ScriptTextItem*>(items.at(id));
    EXPECT_EQ(item->label, labels[id]);
    EXPECT_EQ(item->target, targets[id]);
    EXPECT_EQ(item->extra, id == 0 ? "" : "追加");
    EXPECT_FLOAT_EQ(item->position.x, 230);
    EXPECT_FLOAT_EQ(item->position.y, 400 + 30 * id);
    EXPECT_EQ(item->alpha, id == 0 ? 255 : 180);
  }
  // saveSlots counts from 0, so slot 1 of the menu is entry 0 here.
  EXPECT_EQ(box_->saveSlots[0].exists, 1);
  EXPECT_EQ(box_->saveSlots[1].exists, 0);
  // The seconds are not part of the label, so they are checked in the stored time.
  EXPECT_EQ(box_->saveSlots[2].saveTime.tm_sec, 9);
}

TEST_F(ScriptFiles, ShippedPrologueRunsToItsEnd) {
  // Without the scratch folder, game paths lead to the built data again.
  scratch_.reset();  // the build folder's GameData
  if (!plat::GameFileExists("GameData\\Text\\Prologue\\Prologue1E.Dat")) GTEST_SKIP() << "no game data";
  std::vector<std::string> master;
  ASSERT_EQ(dataFile_.ReadWords("GameData\\Data\\MsgBoxCharaTexMaster.Dat", &master), 0);
  // The list holds pairs of alias and texture file; an odd word at the end is left out.
  for (size_t i = 0; i + 1 < master.size(); i += 2) box_->RegisterTextureAlias(master[i], master[i + 1]);
  EXPECT_EQ(box_->StartScriptFile("Prologue\\Prologue1.Dat"), 0);
  // Starting the script has already laid out the first page.
  int pages = 1;
  while (box_->running) {
    // Advance does nothing while a page is being typed, so each page must be typed out first.
    TypeOut();
    if (box_->Advance() < 0) break;
    ++pages;
    // Stops a script that no longer moves on, for instance one held by an open menu, where Advance
    // keeps returning 0.
    ASSERT_LT(pages, 1000);
  }
  EXPECT_GT(pages, 1);
  EXPECT_FALSE(box_->nameLine.empty());
}

}  // namespace
