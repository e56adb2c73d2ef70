// The script interpreter over word lists: commands, speaker words, pages, variables.
#include <gtest/gtest.h>

#include "tests/script/ScriptTestUtil.h"

namespace {

class ScriptStep : public ScriptBoxTest {
 protected:
  void SetUp() override {
    ScriptBoxTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    box_->RegisterTextureAlias("レイ・普", "Chara\\Rei.tga");
    box_->RegisterTextureAlias("背景・町", "Story\\BgTown.tga");
  }
};

TEST_F(ScriptStep, SpeakerWordsSetNameLineAndPicture) {
  struct Case {
    const char* speaker;
    bool nothingAlias;
    const char* nameLine;
    const char* picture;  // texture name of the picture afterwards
  };
  const Case cases[] = {
      {"レイ・普：", false, "レイ：", "Chara\\Rei.tga"},
      {"レイ・普＊：", false, "？？？：", "Chara\\Rei.tga"},
      {"＊謎の声：", false, "？？？：", "Nothing"},  // no alias: the picture stays
      {"ナレーション：", true, "", "Pics\\Blank.tga"},
      {"ナレーション：", false, "", "Nothing"},
      {"店員：", false, "店員：", "Nothing"},
  };
  for (const Case& c : cases) {
    SetUp();
    if (c.nothingAlias) box_->RegisterTextureAlias("Nothing", "Pics\\Blank.tga");
    box_->picture->textureName = "Nothing";
    EXPECT_EQ(Start(std::string(c.speaker) + " 本文 ."), 0) << c.speaker;
    EXPECT_EQ(box_->nameLine, c.nameLine) << c.speaker;
    EXPECT_EQ(box_->pageText, std::string(c.nameLine) + "本文\n\n") << c.speaker;
    EXPECT_EQ(box_->picture->textureName, c.picture) << c.speaker;
    TearDown();
  }
}

TEST_F(ScriptStep, OneStepRunsCommandsUpToThePage) {
  EXPECT_EQ(Start("MIDIPlay 曲 . レイ・普： こんにちは . 次の文 ."), 0);
  EXPECT_EQ(box_->pageText, "レイ：こんにちは\n\n");
  EXPECT_EQ(box_->picture->textureName, "Chara\\Rei.tga");
  EXPECT_EQ(box_->Word(), ".");
  // A text word without a speaker keeps the last name line.
  EXPECT_EQ(box_->StepScript(), 0);
  EXPECT_EQ(box_->pageText, "レイ：次の文\n\n");
  // The last "." runs out of words: the script ends.
  EXPECT_EQ(box_->StepScript(), E_FAIL);
  EXPECT_EQ(box_->running, 0);
  EXPECT_EQ(box_->StepScript(), E_FAIL);
}

TEST_F(ScriptStep, AutomaticBreaksAtBytes56And112) {
  struct Case {
    size_t length;
    bool wrap;
    std::vector<size_t> breaks;  // positions of "\n\n" in the page
  };
  const Case cases[] = {
      {120, true, {56, 114, 124}}, {56, true, {56}},      {57, true, {56, 59}},
      {112, true, {56, 114}},      {113, true, {56, 114, 117}}, {120, false, {}},
  };
  for (const Case& c : cases) {
    SetUp();
    Start(std::string(c.length, 'a'), c.wrap ? 1 : 0);
    const std::string& page = box_->pageText;
    EXPECT_EQ(page.size(), c.length + 2 * c.breaks.size()) << c.length;
    std::vector<size_t> found;
    for (size_t at = page.find("\n\n"); at != std::string::npos; at = page.find("\n\n", at + 2))
      found.push_back(at);
    EXPECT_EQ(found, c.breaks) << c.length;
    TearDown();
  }
}

TEST_F(ScriptStep, TypewriterRevealsByCharacters) {
  struct Case {
    const char* text;
    std::vector<unsigned> positions;  // revealPos after each update
  };
  const Case cases[] = {
      {"aあ", {1, 3, 3}},
      {"あい", {2, 4, 4}},
      {"ｱあ", {1, 3, 3}},  // a half-width kana is one byte
  };
  for (const Case& c : cases) {
    SetUp();
    Start(std::string(c.text) + " .", 0);
    std::vector<unsigned> seen;
    std::vector<int> revealing;
    for (size_t i = 0; i < c.positions.size(); ++i) {
      box_->UpdateFrame();
      seen.push_back(box_->revealPos);
      revealing.push_back(box_->revealing);
    }
    EXPECT_EQ(seen, c.positions) << c.text;
    // Still revealing in the update that showed the last character, not after it.
    EXPECT_EQ(revealing.back(), 0) << c.text;
    EXPECT_EQ(revealing[revealing.size() - 2], 1) << c.text;
    EXPECT_EQ(box_->mainText->text, c.text);
    TearDown();
  }
}

TEST_F(ScriptStep, DecideDoesNothingWhileTyping) {
  Start("あいう . えお .", 0);
  box_->UpdateFrame();
  EXPECT_EQ(box_->Advance(), 0);
  EXPECT_EQ(box_->pageText, "あいう");
  TypeOut();
  EXPECT_EQ(box_->Advance(), 0);
  EXPECT_EQ(box_->pageText, "えお");
  EXPECT_EQ(box_->revealPos, 0u);
}

TEST_F(ScriptStep, PageWithoutDotContinuesFromTheOldPosition) {
  Start("あいう 一二三四 かき .", 0);
  TypeOut();
  EXPECT_EQ(box_->revealPos, 6u);
  EXPECT_EQ(box_->StepScript(), 0);  // longer page: shown at once up to 6 bytes, typed on
  box_->UpdateFrame();
  EXPECT_EQ(box_->mainText->text, "一二三四");
  TypeOut();
  EXPECT_EQ(box_->StepScript(), 0);  // shorter page: never shown, the old text stays
  TypeOut();
  EXPECT_EQ(box_->pageText, "かき");
  EXPECT_EQ(box_->mainText->text, "一二三四");
}

TEST_F(ScriptStep, StringVariables) {
  // "string" stores its value as written; "$" assignment resolves a variable name once.
  Start("string $a = x string $b = $a string $c $c = $a $d = $b .");
  EXPECT_EQ(box_->stringVariables.at("$a"), "x");
  EXPECT_EQ(box_->stringVariables.at("$b"), "$a");
  EXPECT_EQ(box_->stringVariables.at("$c"), "x");
  // "$d" was never declared: the step fails at its assignment.
  EXPECT_EQ(box_->stringVariables.count("$d"), 0u);

  std::string out = "keep";
  EXPECT_EQ(box_->GetVariable(out, "$none"), 0);
  EXPECT_EQ(out, "keep");
  EXPECT_EQ(box_->SetVariable("v", "$none"), 0);
}

TEST_F(ScriptStep, StringWithoutValueLeavesTheNextWord) {
  Start("string $e 本文 .");
  EXPECT_EQ(box_->stringVariables.at("$e"), "");
  EXPECT_EQ(box_->pageText, "本文\n\n");
}

TEST_F(ScriptStep, StringAsTheLastCommandStillDeclares) {
  struct Case {
    const char* script;
    const char* value;
  };
  const Case cases[] = {
      {"string $a", ""},
      {"string $a = v", "v"},
      {"string $a =", ""},  // the value is missing: declared empty
      {". string $a = v", "v"},
  };
  for (const Case& c : cases) {
    SetUp();
    box_->words = Words(c.script);
    box_->running = 1;
    EXPECT_EQ(box_->StepScript(), E_FAIL) << c.script;  // the words have run out
    EXPECT_EQ(box_->running, 0) << c.script;
    ASSERT_EQ(box_->stringVariables.count("$a"), 1u) << c.script;
    EXPECT_EQ(box_->stringVariables.at("$a"), c.value) << c.script;
    TearDown();
  }
}

TEST_F(ScriptStep, MenuWhoseBraceEndsTheScriptStillOpens) {
  const char* items = " { メニューアイテム { 甲 1 a 乙 2 b } }";
  struct Case {
    std::string script;
    int CMsgBox::*open;
    CScriptMenu CMsgBox::*menu;
  };
  const Case cases[] = {
      {std::string("FontMenu") + items, &CMsgBox::textMenuOpen, &CMsgBox::textMenu},
      {std::string("FontMenu InsideSerifuFrame") + items, &CMsgBox::textMenuOpen, &CMsgBox::textMenu},
      {std::string(". ButtonMenu") + items, &CMsgBox::buttonMenuOpen, &CMsgBox::buttonMenu},
      {std::string("ButtonMenu Left") + items, &CMsgBox::buttonMenuOpen, &CMsgBox::buttonMenu},
  };
  for (const Case& c : cases) {
    SetUp();
    box_->words = Words(c.script);
    box_->running = 1;
    EXPECT_EQ(box_->StepScript(), ScriptStepResult::Page) << c.script;
    EXPECT_EQ((*box_).*c.open, 1) << c.script;
    EXPECT_EQ(((*box_).*c.menu).items.size(), 2u) << c.script;
    // The open menu holds the script.
    EXPECT_EQ(box_->StepScript(), ScriptStepResult::Page) << c.script;
    EXPECT_EQ(box_->Advance(), ScriptStepResult::Page) << c.script;
    TearDown();
  }
}

TEST_F(ScriptStep, EveryCommandFailure) {
  struct Case {
    const char* script;
    int result;
    int running;
  };
  const Case cases[] = {
      // Missing arguments: the words run out.
      {"NextScriptFile", E_FAIL, 0},
      {"MIDILoad a.mid", E_FAIL, 0},
      {"SELoad a.wav", E_FAIL, 0},
      {"SEPlay", E_FAIL, 0},
      {"TexLoad", E_FAIL, 0},
      {"SaveMenu", E_FAIL, 0},
      {"Save s", E_FAIL, 0},
      {"Texture a", E_FAIL, 0},
      {"string", E_FAIL, 0},
      {"goto", E_FAIL, 0},
      {"BG", E_FAIL, 0},
      {"Clear", E_FAIL, 0},
      {".", E_FAIL, 0},
      {"レイ・普：", E_FAIL, 0},  // a speaker word without its text
      {"FontMenu {", E_FAIL, 0},
      {"ButtonMenu Left { フォーマット 2 x", E_FAIL, 0},
      // Unknown aliases and variables.
      {"TexLoad 無い . x", E_FAIL, 1},
      {"TexUnload 無い . x", E_FAIL, 1},
      {"BG 無い . x", E_FAIL, 1},
      {"Right 無い . x", E_FAIL, 1},
      {"Center 無い . x", E_FAIL, 1},
      {"WideCenter 無い . x", E_FAIL, 1},
      {"Left 無い . x", E_FAIL, 1},
      {"$x = 1 .", E_FAIL, 1},
      {"string $x $x 1 .", E_FAIL, 1},
      {"goto $無い .", E_FAIL, 1},
      // The end of the words.
      {"GameEnd", ScriptStepResult::GameEnd, 0},
      {"Battle", ScriptStepResult::Battle, 1},
      {"Map", ScriptStepResult::Map, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    box_->StartScriptWords(Words(c.script), 1);
    // The first step ran inside the start; run it again from the same words to see it.
    box_->words = Words(c.script);
    box_->wordPos = 0;
    box_->running = 1;
    EXPECT_EQ(box_->StepScript(), c.result) << c.script;
    EXPECT_EQ(box_->running, c.running) << c.script;
    TearDown();
  }
}

TEST_F(ScriptStep, UnknownAliasLeavesPositionOnIt) {
  box_->background->textureName = "Nothing";
  Start("BG 無い");
  EXPECT_EQ(box_->Word(), "無い");
  EXPECT_EQ(box_->background->textureName, "Nothing");
}

TEST_F(ScriptStep, EndWordsRepeatTheirResult) {
  Start(". Battle");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(box_->StepScript(), ScriptStepResult::Battle);
  Start("GameEnd");
  EXPECT_EQ(box_->running, 0);
  EXPECT_EQ(box_->StepScript(), ScriptStepResult::GameEnd);
  EXPECT_EQ(box_->StepScript(), ScriptStepResult::GameEnd);
}

TEST_F(ScriptStep, ImageCommandsAndClear) {
  Start("BG 背景・町 Left レイ・普 right レイ・普 Center レイ・普 WideCenter レイ・普 Clear All .");
  EXPECT_EQ(box_->background->textureName, "Story\\BgTown.tga");
  for (CScreenQuad* q : {box_->leftImage, box_->rightImage, box_->centerImage, box_->wideCenterImage})
    EXPECT_EQ(q->textureName, "Nothing");
  Start("Left レイ・普 Clear BG Clear Left .");
  EXPECT_EQ(box_->background->textureName, "Story\\BgTown.tga");
  EXPECT_EQ(box_->leftImage->textureName, "Nothing");
}

TEST_F(ScriptStep, CaseOfCommands) {
  // WideCenter has no lower-case form: the word is text and its alias the next page.
  Start("widecenter レイ・普 .", 0);
  EXPECT_EQ(box_->pageText, "widecenter");
  Start("texture 新 Chara\\New.tga bg 新 .");
  EXPECT_EQ(box_->textureAliases.at("新"), "Chara\\New.tga");
  EXPECT_EQ(box_->background->textureName, "Chara\\New.tga");
  // The first registration of an alias stays.
  Start("Texture 新 Other.tga .");
  EXPECT_EQ(box_->textureAliases.at("新"), "Chara\\New.tga");
}

TEST_F(ScriptStep, NextScriptFileIsTakenAsWritten) {
  Start("NextScriptFile Story\\A.Dat .");
  EXPECT_EQ(GetNextScriptFile(), "Story\\A.Dat");
}

TEST_F(ScriptStep, KeyConfigClearsDecide) {
  actionState_[ActionIndex::Decide] = 1;
  Start("キーコンフィグ .");
  EXPECT_EQ(actionState_[ActionIndex::Decide], 0);
}

TEST_F(ScriptStep, FontMenuWithoutBlockFallsThrough) {
  // The style word is taken, the menu stays empty and closed, and the next word is text.
  Start("FontMenu InsideSerifuFrame 本文 .", 0);
  EXPECT_EQ(box_->textMenuOpen, 0);
  EXPECT_TRUE(box_->textMenu.items.empty());
  EXPECT_EQ(box_->pageText, "本文");
  // A command of an earlier row after the style is text too, when nothing else consumed.
  Start("ButtonMenu Left Battle .", 0);
  EXPECT_EQ(box_->buttonMenuOpen, 0);
  EXPECT_EQ(box_->pageText, "Battle");
}

TEST_F(ScriptStep, SaveMenuOpensAndKeepsThePage) {
  Start("SaveMenu 追加 . 保存した .", 0);
  EXPECT_EQ(box_->textMenuOpen, 1);
  EXPECT_EQ(box_->saveMode, 1);
  EXPECT_EQ(box_->pageText, "保存した");
  EXPECT_EQ(box_->textMenu.items.size(), 4u);
  EXPECT_EQ(box_->StepScript(), 0);
  EXPECT_EQ(box_->pageText, "保存した");
}

TEST_F(ScriptStep, LoadMenuFailsWithTheMenuOpen) {
  Start("LoadMenu");
  box_->words = Words("LoadMenu");
  box_->textMenuOpen = 0;
  box_->wordPos = 0;
  EXPECT_EQ(box_->StepScript(), E_FAIL);
  EXPECT_EQ(box_->textMenuOpen, 1);
  EXPECT_EQ(box_->loadMode, 1);
  EXPECT_EQ(box_->Word(), "LoadMenu");
  EXPECT_EQ(box_->StepScript(), 0);
}

}  // namespace
