// The garage on the test clock with real key events: the main page and buttons, the
// equipment change, the sortie change and the way out, on a small game record of two pilots
// (レイ and ミナ) with one free part of each kind, read through the save reader from the
// build's parts master, whose combination master covers every combination.
#include <sstream>
#include <string>
#include <vector>

#include "SceneTestUtil.h"
#include "data/SaveFile.h"
#include "data/StageFile.h"
#include "engine/Camera.h"
#include "engine/MidiPlayer.h"
#include "engine/Model.h"
#include "engine/TexturedObject.h"
#include "script/MsgBox.h"
#include "scenes/PartBench.h"
#include "scenes/GarageObjects.h"

namespace {

// The owned parts of the fixture: "name level owner" per kind.
struct OwnedParts {
  std::string weapons =
      "ミサイル砲 1 レイ "
      "ガトリング砲 1 ミナ "
      "レーザー砲 1 Nothing";
  std::string bodies =
      "軽装甲ボディ 1 レイ "
      "重装甲ボディ 1 ミナ "
      "重装甲ボディ 2 Nothing";
  std::string caterpillars =
      "標準キャタピラ 1 レイ "
      "高速キャタピラ 1 ミナ "
      "標準キャタピラ 2 Nothing";
};

std::string UnitWords(const std::string& pilot, int id, int sortie) {
  return "／／ 操縦者名 " + pilot + " タンクタイプ Player1 キャラＩＤ " + std::to_string(id) + " 出撃フラグ " +
         std::to_string(sortie) + " 最大ＨＰ 300 ＨＰ 300 最大ＣＰ 100 ＣＰ 100 ／／ ";
}

class Garage : public SceneTest {
 protected:
  // The fixture record: レイ (ID 1) and ミナ (ID 2) with the sortie flags given.
  GameRecord Record(const OwnedParts& parts = {}, int reiSortie = 1, int minaSortie = 0) {
    const std::string text = "セーブ日時 125 0 0 1 0 0 0 ／／ステージ情報 ガルム砂漠 1 1 0 ／／ステージ情報終わり "
                             "／／味方タンク情報 " +
                             UnitWords("レイ", 1, reiSortie) + UnitWords("ミナ", 2, minaSortie) +
                             "／／味方タンク情報終わり ／／所持パーツ情報 ／／武器 " + parts.weapons +
                             " ／／武器終わり ／／ボディ " + parts.bodies + " ／／ボディ終わり ／／キャタピラ " +
                             parts.caterpillars + " ／／キャタピラ終わり ／／所持パーツ情報終わり 所持金 500";
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words.push_back(w);
    GameRecord record;
    ReadSaveRecordWords(words, app.masterByName, record);
    return record;
  }

  // Into the garage with the record live, through its fade-in to the main buttons.
  void EnterWith(const GameRecord& record) {
    UseLiveRecord(record);
    Enter(SceneId::Garage);
    ASSERT_EQ(app.sceneId, SceneId::Garage);
    ASSERT_TRUE(UpdateUntil([&] { return app.sceneStep == GarageStep::MainButtons; }, 200, 30));
  }

  UnitRecord& Unit(const std::string& pilot) {
    static UnitRecord none;
    const auto it = app.liveRecord.unitsByPilot.find(pilot);
    if (it == app.liveRecord.unitsByPilot.end()) {
      ADD_FAILURE() << "no unit " << plat::Cp932ToUtf8(pilot);
      return none;
    }
    return *it->second;
  }
  // The owned part of the kind with the name and level (the first when several match).
  PartRecord* Owned(PartKind kind, const std::string& name, int level) {
    for (const auto& [price, part] : app.liveRecord.partsByPrice[KindIndex(kind)])
      if (part->name == name && part->level == level) return part.get();
    ADD_FAILURE() << "no owned " << plat::Cp932ToUtf8(name) << " " << level;
    return nullptr;
  }

  std::string Page() const { return g_msgBox->pageText; }
  std::string Face() const { return g_msgBox->picture->textureName; }
  std::string SelectedCaption() const { return (*app.partBench->selectedLeftButton)->second.caption; }
  const UnitRecord* SelectedTank() const {
    return HasSelection(app.garage->tankViews, app.garage->selectedTankView) ? (*app.garage->selectedTankView)->second.Unit() : nullptr;
  }
  const PartRecord* SelectedPart() const {
    return HasSelection(app.partBench->partViews, app.partBench->selectedPartView) ? (*app.partBench->selectedPartView)->second.Part() : nullptr;
  }
  const UnitRecord* ShownSortieUnit() const {
    return HasSelection(app.garage->sortieView, app.garage->shownSortieView) ? (*app.garage->shownSortieView)->second.Unit() : nullptr;
  }
  plat::Vec3 Cursor() const { return app.mouseCursor->position; }

  // From the main buttons: the button with the caption chosen (down until it is selected).
  void ChooseMain(const std::string& caption) {
    for (int i = 0; i < 3 && SelectedCaption() != caption; ++i) Tap(ActionIndex::Back);
    ASSERT_EQ(SelectedCaption(), caption);
    Tap(ActionIndex::Decide);
  }
  // Moves a selection with `key` until `done` holds (at most `most` taps).
  void TapUntil(int key, const std::function<bool()>& done, int most = 6) {
    for (int i = 0; i < most && !done(); ++i) Tap(key);
    ASSERT_TRUE(done());
  }
  // "装備変更" → the pilot's tank → the kind's grid, with the part selected.
  void ReachPart(const std::string& pilot, PartKind kind, const PartRecord* part) {
    ChooseMain("装備変更");
    ASSERT_EQ(app.sceneStep, GarageStep::EquipChooseTank);
    TapUntil(ActionIndex::Back, [&] { return SelectedTank() && SelectedTank()->pilotName == pilot; });
    Tap(ActionIndex::Decide);
    ASSERT_EQ(app.sceneStep, GarageStep::EquipChooseKind);
    TapUntil(ActionIndex::Back, [&] { return (*app.partBench->selectedRightButton)->second.caption == PartKindWord(kind); });
    Tap(ActionIndex::Decide);
    ASSERT_EQ(app.sceneStep, GarageStep::EquipChoosePart);
    TapUntil(ActionIndex::TurnRight, [&] { return SelectedPart() == part; }, 12);
  }
  // The two seconds of a change's message, then the step after it.
  void WaitOutMessage(int waitStep) {
    ASSERT_EQ(app.sceneStep, waitStep);
    Updates(10, 190);  // 1.9 s
    ASSERT_EQ(app.sceneStep, waitStep);
    ASSERT_TRUE(UpdateUntil([&] { return app.sceneStep != waitStep; }, 20, 30));
  }
};

}  // namespace

TEST_F(Garage, EntryShowsTheSortiePilotsPageFaceAndTankWithTheCursorOnTheFirstButton) {
  UseLiveRecord(Record());
  Enter(SceneId::Garage);
  ASSERT_EQ(app.sceneId, SceneId::Garage);
  EXPECT_EQ(app.garage->tankModel->GetAlpha(), 0);
  EXPECT_EQ(app.partBench->buttonSprite->GetAlpha(), 0);
  // 51 ticks of 0.03 s up to 255, then the page.
  for (int tick = 1; tick <= 51; ++tick) {
    Update(30);
    ASSERT_EQ(app.garage->tankModel->GetAlpha(), tick * 5);
    ASSERT_EQ(app.sceneStep, GarageStep::FadeIn);
  }
  Update(30);
  EXPECT_EQ(app.sceneStep, GarageStep::MainPage);
  Update(16);
  ASSERT_EQ(app.sceneStep, GarageStep::MainButtons);
  EXPECT_EQ(app.partBench->buttonSprite->GetAlpha(), 255);
  EXPECT_EQ(app.partBench->partModel->GetAlpha(), 255);
  EXPECT_EQ(app.mouseCursor->GetAlpha(), 255);
  EXPECT_EQ(Page(), "何をしますか？\n\n現在の出撃者は、レイです。");
  EXPECT_EQ(Face(), "Chara\\Rei.tga") << "the alias レイ・普";
  ASSERT_NE(ShownSortieUnit(), nullptr);
  EXPECT_EQ(ShownSortieUnit()->pilotName, "レイ");
  EXPECT_EQ((*app.garage->shownSortieView)->second.placement.position, plat::Vec3(0.5f, 0.25f, 0));
  ASSERT_EQ(app.garage->tankViews.size(), 2u);

  Update(16);
  EXPECT_EQ(SelectedCaption(), "装備変更");
  EXPECT_EQ(Cursor(), plat::Vec3(130, 82, 1.0f));
  Tap(ActionIndex::Forward);
  EXPECT_EQ(SelectedCaption(), "外に出る");
  EXPECT_EQ(Cursor(), plat::Vec3(130, 242, 1.0f));
  Tap(ActionIndex::Back);
  EXPECT_EQ(SelectedCaption(), "装備変更");
  // A held arrow moves once, however many gates pass.
  Press(ActionIndex::Back);
  Updates(20, 60);
  Release(ActionIndex::Back);
  Update(16);
  EXPECT_EQ(SelectedCaption(), "出撃者変更");
}


namespace {

// One equipment decision: レイ's tank, a kind and a part; what the record and the box hold
// after it.
struct EquipCase {
  const char* name;
  std::function<void(OwnedParts&)> parts;     // changes to the fixture's parts
  std::function<void(GameRecord&)> prepare;   // changes to the record read
  PartKind kind;
  const char* partName;
  int partLevel;
  const char* ownerBefore;  // picks among equal parts: the one with this owner word
  bool changes;
  const char* message;           // the one text word of the message
  const char* reiAfter;          // name + level of レイ's slot after
  const char* minaAfter;         // name + level of ミナ's slot after ("" when not checked)
};

std::string Label(const PartPtr& part) { return part ? part->name + " " + std::to_string(part->level) : "Nothing"; }

const EquipCase kEquipCases[] = {
    {"FreeWeapon", nullptr, nullptr, PartKind::Weapon, "レーザー砲", 1, "Nothing", true,
     "レイの武器をミサイル砲 1から、レーザー砲 1に変更しました。", "レーザー砲 1", "ガトリング砲 1"},
    {"ExchangedBodies", nullptr, nullptr, PartKind::Body, "重装甲ボディ", 1, "ミナ", true,
     "レイの軽装甲ボディ 1を、ミナの重装甲ボディ 1と、交換しました。", "重装甲ボディ 1", "軽装甲ボディ 1"},
    {"OwnPart", nullptr, nullptr, PartKind::Caterpillar, "標準キャタピラ", 1, "レイ", false, "", "標準キャタピラ 1",
     "高速キャタピラ 1"},
    // An owner word that names nobody in the record: the part is free.
    {"OwnerNamingNoUnit", nullptr,
     [](GameRecord& r) {
       for (const auto& [price, part] : r.partsByPrice[KindIndex(PartKind::Weapon)])
         if (part->owner == "Nothing") part->owner = "ヴォルク";
     },
     PartKind::Weapon, "レーザー砲", 1, "ヴォルク", true, "レイの武器をミサイル砲 1から、レーザー砲 1に変更しました。",
     "レーザー砲 1", "ガトリング砲 1"},
    // Two weapons name ミナ and she has the laser on: the gatling's owner word is stale.
    {"StaleOwner", [](OwnedParts& p) { p.weapons = "ミサイル砲 1 レイ ガトリング砲 1 ミナ レーザー砲 1 ミナ"; }, nullptr,
     PartKind::Weapon, "ガトリング砲", 1, "ミナ", true, "レイの武器をミサイル砲 1から、ガトリング砲 1に変更しました。",
     "ガトリング砲 1", "レーザー砲 1"},
    // レイ has no body (an inconsistent save): ミナ's is not taken from her, a free one goes on.
    {"ExchangeRefusedWithoutAPartToGive",
     [](OwnedParts& p) { p.bodies = "軽装甲ボディ 1 Nothing 重装甲ボディ 1 ミナ 重装甲ボディ 2 Nothing"; }, nullptr,
     PartKind::Body, "重装甲ボディ", 1, "ミナ", false, "", "Nothing", "重装甲ボディ 1"},
    {"FreeBodyOnATankWithout",
     [](OwnedParts& p) { p.bodies = "軽装甲ボディ 1 Nothing 重装甲ボディ 1 ミナ 重装甲ボディ 2 Nothing"; }, nullptr,
     PartKind::Body, "重装甲ボディ", 2, "Nothing", true, "レイのボディをNothingから、重装甲ボディ 2に変更しました。",
     "重装甲ボディ 2", "重装甲ボディ 1"},
};

void PrintTo(const EquipCase& c, std::ostream* out) { *out << c.name; }

class GarageEquip : public Garage, public testing::WithParamInterface<EquipCase> {};

}  // namespace

TEST_P(GarageEquip, DecisionChangesTheRecordAndShowsTheMessage) {
  const EquipCase& c = GetParam();
  OwnedParts parts;
  if (c.parts) c.parts(parts);
  GameRecord record = Record(parts);
  if (c.prepare) c.prepare(record);
  EnterWith(record);
  PartRecord* chosen = nullptr;
  for (const auto& [price, part] : app.liveRecord.partsByPrice[KindIndex(c.kind)])
    if (part->name == c.partName && part->level == c.partLevel && part->owner == c.ownerBefore) chosen = part.get();
  ASSERT_NE(chosen, nullptr);
  UnitRecord& rei = Unit("レイ");
  UnitRecord& mina = Unit("ミナ");
  const PartPtr reiBefore = rei.Equipped(c.kind), minaBefore = mina.Equipped(c.kind);
  ReachPart("レイ", c.kind, chosen);
  const std::vector<std::string> pageWords = g_msgBox->words;

  Press(ActionIndex::Decide);
  Update(110);
  Release(ActionIndex::Decide);
  EXPECT_EQ(Label(rei.Equipped(c.kind)), c.reiAfter);
  EXPECT_EQ(Label(mina.Equipped(c.kind)), c.minaAfter);
  if (!c.changes) {
    // Nothing happens: the part choice goes on with a fresh gate.
    EXPECT_EQ(app.sceneStep, GarageStep::EquipChoosePart);
    EXPECT_EQ(app.sceneTimers[SceneTimer::KeyGate].GetElapsed(), 0.0f);
    EXPECT_EQ(g_msgBox->words, pageWords);
    EXPECT_EQ(rei.Equipped(c.kind), reiBefore);
    EXPECT_EQ(mina.Equipped(c.kind), minaBefore);
    EXPECT_EQ(chosen->owner, c.ownerBefore);
    return;
  }
  ASSERT_EQ(app.sceneStep, GarageStep::EquipWait);
  EXPECT_EQ(g_msgBox->words, (std::vector<std::string>{c.message, "."}));
  EXPECT_EQ(g_msgBox->autoWrap, 1);
  // Owners follow the slots: the chosen part is レイ's, what she had is free or ミナ's.
  auto holder = [&](const PartPtr& part) {
    return rei.Equipped(c.kind) == part ? "レイ" : mina.Equipped(c.kind) == part ? "ミナ" : "Nothing";
  };
  EXPECT_EQ(chosen->owner, "レイ");
  if (reiBefore) {
    EXPECT_EQ(reiBefore->owner, holder(reiBefore));
  }
  if (minaBefore) {
    EXPECT_EQ(minaBefore->owner, holder(minaBefore));
  }
  // Both tanks show their combination.
  for (UnitRecord* unit : {&rei, &mina}) {
    ComboKey key;
    ASSERT_TRUE(MakeComboKey(*unit, key));
    EXPECT_EQ(unit->modelFile, app.comboTable.at(key)) << plat::Cp932ToUtf8(unit->pilotName);
  }
  // Two seconds with the message, then the kind choice and its script again.
  Update(16);
  WaitOutMessage(GarageStep::EquipWait);
  EXPECT_EQ(app.sceneStep, GarageStep::EquipKindPrompt);
  Update(16);
  EXPECT_EQ(app.sceneStep, GarageStep::EquipChooseKind);
  EXPECT_NE(g_msgBox->words, (std::vector<std::string>{c.message, "."}));
  EXPECT_EQ(Cursor(), plat::Vec3(310, 50 + 80 * KindIndex(c.kind) + 32, 1.0f)) << "on the kind button";
}

INSTANTIATE_TEST_SUITE_P(Cases, GarageEquip, testing::ValuesIn(kEquipCases),
                         [](const testing::TestParamInfo<EquipCase>& info) { return std::string(info.param.name); });

TEST_F(Garage, TankPageNamesEachSlotAndAMissingPartAsNothing) {
  OwnedParts parts;
  parts.bodies = "軽装甲ボディ 1 Nothing 重装甲ボディ 1 ミナ";
  EnterWith(Record(parts));
  ChooseMain("装備変更");
  ASSERT_EQ(SelectedTank()->pilotName, "レイ") << "the first tank by character ID";
  EXPECT_EQ(g_msgBox->words, (std::vector<std::string>{"ナレーション：",
                                                        "誰のタンクの装備を変更しますか？\n\n"
                                                        "武器　　　：ミサイル砲 1\n"
                                                        "ボディ　　：Nothing\n"
                                                        "キャタピラ：標準キャタピラ 1",
                                                        "."}));
  EXPECT_EQ(Face(), "Chara\\Rei.tga");
  Tap(ActionIndex::Back);
  EXPECT_EQ(SelectedTank()->pilotName, "ミナ");
  EXPECT_EQ(g_msgBox->words.at(1),
            "誰のタンクの装備を変更しますか？\n\n武器　　　：ガトリング砲 1\nボディ　　：重装甲ボディ 1\nキャタピラ：高速キャタピラ 1");
  EXPECT_EQ(Face(), "Chara\\Mina.tga");
  Tap(ActionIndex::Back);
  EXPECT_EQ(SelectedTank()->pilotName, "レイ") << "down from the last tank wraps";
  // Cancel: back to the main page through step 0, with nothing to fade.
  Tap(ActionIndex::Cancel);
  Update(16);
  EXPECT_EQ(app.sceneStep, GarageStep::MainButtons);
  EXPECT_EQ(Page(), "何をしますか？\n\n現在の出撃者は、レイです。");
  EXPECT_EQ(app.garage->tankModel->GetAlpha(), 255);
  EXPECT_EQ(SelectedCaption(), "装備変更");
}

TEST_F(Garage, PartPageShowsLevelStarsAndOwnerAndTheGridHoldsEveryOwnedPartInSerialOrder) {
  EnterWith(Record());
  PartRecord* gatling = Owned(PartKind::Weapon, "ガトリング砲", 1);
  ASSERT_NE(gatling, nullptr);
  gatling->attack = {0, 3};
  gatling->rateOfFire = {0, 2};
  gatling->homing = {0, 1};
  // ミナ's tank, so the face is hers.
  ChooseMain("装備変更");
  Tap(ActionIndex::Back);
  Tap(ActionIndex::Decide);
  Tap(ActionIndex::Decide);
  ASSERT_EQ(app.sceneStep, GarageStep::EquipChoosePart);
  // Every owned weapon, free or equipped, by serial (the master's order).
  std::vector<const PartRecord*> grid;
  int lastSerial = 0;
  for (const auto& [serial, view] : app.partBench->partViews) {
    EXPECT_GE(serial, lastSerial);
    lastSerial = serial;
    grid.push_back(view.Part());
  }
  ASSERT_EQ(grid.size(), 3u);
  EXPECT_EQ(grid[0]->name, "ミサイル砲");
  EXPECT_EQ(grid[1], gatling);
  EXPECT_EQ(grid[2]->name, "レーザー砲");
  EXPECT_EQ((++app.partBench->partViews.begin())->second.placement.position, plat::Vec3(1.5f, 1.0f, 0));
  EXPECT_EQ(SelectedPart(), grid[0]);

  Tap(ActionIndex::TurnRight);
  ASSERT_EQ(SelectedPart(), gatling);
  EXPECT_EQ(g_msgBox->words, (std::vector<std::string>{"ナレーション：",
                                                        "現在のカスタマイズポイント： 1\n"
                                                        "攻撃力：☆☆☆\n"
                                                        "連射性：☆☆\n"
                                                        "ホーミング性：☆\n"
                                                        "ミナが装備中\n",
                                                        "."}));
  EXPECT_EQ(Face(), "Chara\\Mina.tga");
  Tap(ActionIndex::TurnRight);
  EXPECT_EQ(g_msgBox->words.at(1).find("が装備中"), std::string::npos) << "the free laser";
  Tap(ActionIndex::TurnRight);
  EXPECT_EQ(SelectedPart(), grid[0]) << "right from the last part wraps";
  Tap(ActionIndex::TurnLeft);
  EXPECT_EQ(SelectedPart(), grid[2]);
  // ↑ and ↓ do nothing in the grid.
  Tap(ActionIndex::Back);
  EXPECT_EQ(SelectedPart(), grid[2]);

  // A far-out value cannot build a huge page; none below 1.
  PartRecord* laser = const_cast<PartRecord*>(grid[2]);
  laser->attack = {0, 5000};
  laser->rateOfFire = {0, -7};
  laser->homing = {};
  app.GarageShowPartStats();
  EXPECT_EQ(g_msgBox->words.at(1), "現在のカスタマイズポイント： 1\n攻撃力：" + [] {
    std::string stars;
    for (int i = 0; i < 99; ++i) stars += "☆";
    return stars;
  }() + "\n連射性：\nホーミング性：\n");

  // The body and caterpillar lines.
  Tap(ActionIndex::Cancel);
  ASSERT_EQ(app.sceneStep, GarageStep::EquipChooseKind);
  Tap(ActionIndex::Back);
  Tap(ActionIndex::Decide);
  PartRecord* body = Owned(PartKind::Body, "軽装甲ボディ", 1);
  body->durability = {0, 4};
  app.GarageShowPartStats();
  EXPECT_EQ(g_msgBox->words.at(1), "現在のカスタマイズポイント： 1\n耐久値：☆☆☆☆\nレイが装備中\n");
  Tap(ActionIndex::Cancel);
  Tap(ActionIndex::Back);
  Tap(ActionIndex::Decide);
  PartRecord* caterpillar = Owned(PartKind::Caterpillar, "標準キャタピラ", 2);
  for (int i = 0; i < 3 && SelectedPart() != caterpillar; ++i) Tap(ActionIndex::TurnRight);
  ASSERT_EQ(SelectedPart(), caterpillar);
  caterpillar->mobility = {0, 1, 2};
  app.GarageShowPartStats();
  EXPECT_EQ(g_msgBox->words.at(1), "現在のカスタマイズポイント： 2\n機動力：☆☆\n");
}

TEST_F(Garage, SortieDecisionsLeaveOneFlagAndTheNextVisitShowsTheNewPilot) {
  EnterWith(Record());
  auto flagged = [&] {
    std::vector<std::string> pilots;
    for (const auto& [pilot, unit] : app.liveRecord.unitsByPilot)
      if (unit->sortieFlag) pilots.push_back(pilot);
    return pilots;
  };
  auto decide = [&](const std::string& pilot) {
    ChooseMain("出撃者変更");
    ASSERT_EQ(app.sceneStep, GarageStep::SortieChooseTank);
    ASSERT_EQ(SelectedTank()->pilotName, "レイ") << "the first tank every time";
    EXPECT_EQ(g_msgBox->words.at(1), "レイを、出撃させますか？");
    TapUntil(ActionIndex::Back, [&] { return SelectedTank()->pilotName == pilot; });
    EXPECT_EQ(g_msgBox->words.at(1), pilot + "を、出撃させますか？");
    Tap(ActionIndex::Decide);
    EXPECT_EQ(g_msgBox->words, (std::vector<std::string>{"ナレーション：", "出撃者を、" + pilot + "に決定しました。", "."}));
    WaitOutMessage(GarageStep::SortieWait);
    ASSERT_TRUE(UpdateUntil([&] { return app.sceneStep == GarageStep::MainButtons; }, 5));
  };
  decide("ミナ");
  EXPECT_EQ(flagged(), std::vector<std::string>{"ミナ"});
  EXPECT_EQ(app.liveRecord.sortieUnit.get(), &Unit("ミナ"));
  EXPECT_EQ(ShownSortieUnit(), &Unit("ミナ"));
  EXPECT_EQ(Page(), "何をしますか？\n\n現在の出撃者は、ミナです。");
  EXPECT_EQ(Face(), "Chara\\Mina.tga");
  decide("レイ");
  EXPECT_EQ(flagged(), std::vector<std::string>{"レイ"});
  decide("ミナ");
  EXPECT_EQ(flagged(), std::vector<std::string>{"ミナ"});

  // Out to the town map and in again: ミナ's page and tank.
  ChooseMain("外に出る");
  ASSERT_TRUE(UpdateUntil([&] { return app.sceneId == SceneId::TownMap; }, 100, 30));
  Enter(SceneId::Garage);
  ASSERT_TRUE(UpdateUntil([&] { return app.sceneStep == GarageStep::MainButtons; }, 200, 30));
  EXPECT_EQ(Page(), "何をしますか？\n\n現在の出撃者は、ミナです。");
  ASSERT_NE(ShownSortieUnit(), nullptr);
  EXPECT_EQ(ShownSortieUnit()->pilotName, "ミナ");
  const auto& draws = DrawFrame();
  bool drawnMina = false;
  for (const testdev::Draw& d : draws)
    if (d.meshName.find(Unit("ミナ").modelFile) != std::string::npos && d.world(3, 0) == 0.5f) drawnMina = true;
  EXPECT_TRUE(drawnMina) << "ミナ's tank at the sortie place";
}

TEST_F(Garage, RecordsWithTwoFlagsOrNoneEndWithOneSortiePilot) {
  // Two flagged: the garage shows the one the battle would take (first by pilot name), and a
  // decision leaves only the chosen one.
  EnterWith(Record({}, 1, 1));
  EXPECT_EQ(ShownSortieUnit(), &Unit("ミナ"));
  ChooseMain("出撃者変更");
  Tap(ActionIndex::Decide);  // レイ, the first tank
  WaitOutMessage(GarageStep::SortieWait);
  EXPECT_EQ(Unit("レイ").sortieFlag, 1);
  EXPECT_EQ(Unit("ミナ").sortieFlag, 0);
  EXPECT_EQ(app.liveRecord.sortieUnit.get(), &Unit("レイ"));

  // None flagged: the first by pilot name goes out, and the scene runs as usual.
  Enter(SceneId::TownMap);
  EnterWith(Record({}, 0, 0));
  EXPECT_EQ(Unit("ミナ").sortieFlag, 1);
  EXPECT_EQ(Unit("レイ").sortieFlag, 0);
  EXPECT_EQ(app.liveRecord.sortieUnit.get(), &Unit("ミナ"));
  EXPECT_EQ(ShownSortieUnit(), &Unit("ミナ"));
  EXPECT_EQ(Page(), "何をしますか？\n\n現在の出撃者は、ミナです。");
}

TEST_F(Garage, WithoutAlliedUnitsOnlyLeavingWorks) {
  GameRecord empty;
  empty.valid = 1;
  EnterWith(empty);
  EXPECT_TRUE(app.garage->tankViews.empty());
  EXPECT_TRUE(app.garage->sortieView.empty());
  EXPECT_EQ(Page(), "何をしますか？\n\n現在の出撃者は、です。");
  DrawFrame();
  for (const char* caption : {"装備変更", "出撃者変更"}) {
    ChooseMain(caption);
    Updates(3);
    EXPECT_EQ(app.sceneStep, GarageStep::MainButtons) << plat::Cp932ToUtf8(caption);
    DrawFrame();
  }
  ChooseMain("外に出る");
  EXPECT_TRUE(UpdateUntil([&] { return app.sceneId == SceneId::TownMap; }, 100, 30));
}

TEST_F(Garage, ResolvingGoesOnPastAMissingCombination) {
  EnterWith(Record());
  UnitRecord& mina = Unit("ミナ");  // first by pilot name
  UnitRecord& rei = Unit("レイ");
  ComboKey minaKey, reiKey;
  ASSERT_TRUE(MakeComboKey(mina, minaKey));
  ASSERT_TRUE(MakeComboKey(rei, reiKey));
  app.comboTable.erase(minaKey);
  mina.modelFile = "Tank\\Old1.x";
  rei.modelFile = "Tank\\Old2.x";
  app.ResolvePartCombinations(app.liveRecord.unitsByPilot);
  EXPECT_EQ(mina.modelFile, "Tank\\Old1.x");
  EXPECT_EQ(rei.modelFile, app.comboTable.at(reiKey));

  // A unit without a caterpillar keeps its model too, and the walk goes on.
  const PartPtr caterpillar = mina.caterpillar;
  mina.caterpillar.reset();
  app.comboTable.emplace(minaKey, "Tank\\Back.x");
  rei.modelFile = "Tank\\Old2.x";
  app.ResolvePartCombinations(app.liveRecord.unitsByPilot);
  EXPECT_EQ(mina.modelFile, "Tank\\Old1.x");
  EXPECT_EQ(rei.modelFile, app.comboTable.at(reiKey));
  mina.caterpillar = caterpillar;
}

TEST_F(Garage, LeavingFadesOutIn51TicksStopsTheMusicAndKeepsTheChanges) {
  EnterWith(Record());
  const int music = app.midiPlayer->deviceId;
  ASSERT_NE(music, 0) << "Garage.mid plays";
  // A free weapon for レイ, then ミナ goes out.
  ReachPart("レイ", PartKind::Weapon, Owned(PartKind::Weapon, "レーザー砲", 1));
  Tap(ActionIndex::Decide);
  WaitOutMessage(GarageStep::EquipWait);
  for (int i = 0; i < 3 && app.sceneStep != GarageStep::MainButtons; ++i) {
    Update(16);  // the kind choice
    Tap(ActionIndex::Cancel);
  }
  ASSERT_TRUE(UpdateUntil([&] { return app.sceneStep == GarageStep::MainButtons; }, 5));
  ChooseMain("出撃者変更");
  Tap(ActionIndex::Back);
  Tap(ActionIndex::Decide);
  WaitOutMessage(GarageStep::SortieWait);
  ASSERT_TRUE(UpdateUntil([&] { return app.sceneStep == GarageStep::MainButtons; }, 5));

  Tap(ActionIndex::Forward);
  ASSERT_EQ(SelectedCaption(), "外に出る");
  Press(ActionIndex::Decide);
  Update(110);  // the decide, and the first tick in the same update
  Release(ActionIndex::Decide);
  EXPECT_EQ(app.sceneStep, GarageStep::FadeOut);
  EXPECT_EQ(app.garage->tankModel->GetAlpha(), 250);
  for (int tick = 2; tick <= 51; ++tick) {
    Update(30);
    ASSERT_EQ(app.garage->tankModel->GetAlpha(), 255 - 5 * tick);
    ASSERT_EQ(app.partBench->buttonSprite->GetAlpha(), 255 - 5 * tick);
    ASSERT_EQ(g_msgBox->box->GetAlpha(), 255 - 5 * tick);
  }
  EXPECT_TRUE(app.midiPlayer->IsDevice(music)) << "the music plays through the fade";
  Update(30);
  EXPECT_EQ(app.sceneStep, GarageStep::Leave);
  EXPECT_EQ(app.mouseCursor->GetAlpha(), 0);
  Update(16);
  EXPECT_EQ(app.sceneId, SceneId::TownMap);
  EXPECT_FALSE(app.midiPlayer->IsDevice(music));
  EXPECT_EQ(app.garage, nullptr);
  EXPECT_EQ(app.partBench, nullptr);

  // The live record keeps both changes (nothing is written until the save menu).
  EXPECT_EQ(Unit("レイ").weapon->name, "レーザー砲");
  EXPECT_EQ(Unit("レイ").weapon->owner, "レイ");
  EXPECT_EQ(Owned(PartKind::Weapon, "ミサイル砲", 1)->owner, "Nothing");
  EXPECT_EQ(app.liveRecord.sortieUnit.get(), &Unit("ミナ"));
  EXPECT_EQ(Unit("レイ").sortieFlag, 0);
}

// The frame after the fade-in: the three buttons in their rectangles and the sortie tank
// about the window point of its place; nothing drawn far from them.
TEST_F(Garage, MainFrameDrawsTheButtonsAndTheSortieTankWhereTheyStand) {
  EnterWith(Record());
  Updates(60);  // the page typed out
  const std::vector<testdev::Draw> draws = DrawFrame();
  SaveFrame("main");
  struct Expected { const char* texture; float y; };
  for (const Expected& e : {Expected{"Button\\EquipChangeButton.dds", 50}, Expected{"Button\\SallyCharaChangeButton.dds", 130},
                            Expected{"Button\\ComeOutButton.dds", 210}}) {
    const testdev::Draw* button = nullptr;
    for (const testdev::Draw& d : draws)
      if (d.textureName == e.texture) button = &d;
    ASSERT_NE(button, nullptr) << e.texture;
    const auto rect = button->ScreenRect();
    EXPECT_FLOAT_EQ(rect.left, 50) << e.texture;
    EXPECT_FLOAT_EQ(rect.top, e.y) << e.texture;
    EXPECT_FLOAT_EQ(rect.right, 210) << e.texture;
    EXPECT_FLOAT_EQ(rect.bottom, e.y + 64) << e.texture;
    EXPECT_EQ(button->Alpha(), 255);
    // The caption's pixels: the button is lit against the black.
    EXPECT_GT(MeanColor(50, static_cast<int>(e.y), 160, 64).b, 40) << e.texture;
  }
  // The tank stands about the projection of (0.5, 0.25, 0): lit there, dark to its right.
  ViewEntry probe;
  probe.placement.position = kSortieViewPosition;
  probe.placement.boxMin = plat::Vec3(0, 0, 0);
  const plat::Vec3 centre = ViewCursorPoint(probe, *app.GetViewport(), *app.partBench->sceneCamera);
  EXPECT_NEAR(centre.x, 472, 4);
  EXPECT_NEAR(centre.y, 264, 4);
  const MeanRgb tank = MeanColor(static_cast<int>(centre.x) - 40, static_cast<int>(centre.y) - 40, 80, 40);
  EXPECT_GT(tank.r + tank.g + tank.b, 30);
  const MeanRgb beside = MeanColor(static_cast<int>(centre.x) + 120, static_cast<int>(centre.y) - 60, 80, 80);
  EXPECT_LT(beside.r + beside.g + beside.b, 6);
}

// The generated part models in a full grid of nine: every cell's model box projects inside
// the window, right of the kind buttons, above the message box and clear of its neighbours;
// the two tank views stand apart on the left.
TEST_F(Garage, FullGridAndTankColumnStayInsideTheirPlaces) {
  OwnedParts parts;
  parts.weapons =
      "ミサイル砲 1 レイ ガトリング砲 1 ミナ レーザー砲 1 Nothing ミサイル砲 2 Nothing ミサイル砲 3 Nothing "
      "ガトリング砲 2 Nothing ガトリング砲 3 Nothing レーザー砲 2 Nothing バックパック付きミサイル砲 1 Nothing";
  EnterWith(Record(parts));
  ChooseMain("装備変更");
  Tap(ActionIndex::Decide);
  Tap(ActionIndex::Decide);
  ASSERT_EQ(app.sceneStep, GarageStep::EquipChoosePart);
  ASSERT_EQ(app.partBench->partViews.size(), 9u);
  Updates(100);
  DrawFrame();
  SaveFrame("grid");

  struct Box {
    float left, top, right, bottom;
  };
  auto screenBox = [&](const ViewEntry& view) {
    Box box{1e9f, 1e9f, -1e9f, -1e9f};
    for (int corner = 0; corner < 8; ++corner) {
      ViewEntry probe = view;
      const Placement& p = view.placement;
      probe.placement.boxMin = plat::Vec3(corner & 1 ? p.boxMax.x : p.boxMin.x, corner & 2 ? p.boxMax.y : p.boxMin.y,
                                          corner & 4 ? p.boxMax.z : p.boxMin.z);
      const plat::Vec3 q = ViewCursorPoint(probe, *app.GetViewport(), *app.partBench->sceneCamera);
      box = {std::min(box.left, q.x), std::min(box.top, q.y), std::max(box.right, q.x), std::max(box.bottom, q.y)};
    }
    return box;
  };
  auto apart = [](const Box& a, const Box& b) {
    return a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
  };
  std::vector<Box> cells;
  for (const auto& [serial, view] : app.partBench->partViews) {
    const Box box = screenBox(view);
    const std::string what = PartModelFile(*view.Part());
    EXPECT_GT(box.left, 390) << what << ": clear of the kind button";
    EXPECT_LT(box.right, 800) << what;
    EXPECT_GT(box.top, 0) << what;
    EXPECT_LT(box.bottom, 400) << what << ": above the message box";
    for (const Box& other : cells) EXPECT_TRUE(apart(box, other)) << what << " reaches into a neighbour";
    cells.push_back(box);
  }
  const Box first = screenBox(app.garage->tankViews.at(1)), second = screenBox(app.garage->tankViews.at(2));
  EXPECT_TRUE(apart(first, second));
  for (const Box& tank : {first, second}) {
    EXPECT_GT(tank.left, 0);
    EXPECT_LT(tank.right, 230) << "left of the kind buttons";
    EXPECT_GT(tank.top, 0);
    EXPECT_LT(tank.bottom, 400);
  }
}
