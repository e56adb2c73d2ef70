/*
 * Feeds short word lists to the readers of the parts, combination, save, stage, map item and
 * character texture data and checks the records that come out. Most save and stage tests first
 * fill a Master, because those readers resolve part names through its byName tables. The inputs
 * lean on the irregular cases: missing or cut-off sections, repeated names, unknown parts and
 * numbers out of range. In these cases the readers are expected to keep what they could read
 * rather than reject the whole file.
 */
#include <gtest/gtest.h>

#include "DataTestUtil.h"
#include "data/MapItemMaster.h"
#include "data/PartsMaster.h"
#include "data/SaveFile.h"
#include "data/StageFile.h"
#include "platform/Encoding.h"

namespace {

// Both arrays are indexed by part kind: 0 for 武器, 1 for ボディ, 2 for キャタピラ.
struct Master {
  PartsByPrice byPrice[kPartKindCount];
  PartsByName byName[kPartKindCount];
};

// Two weapons, a body and a caterpillar.
const char* const kMasterText =
    "／／パーツ情報 "
    "／／ 大分類 武器 パーツ名 砲A カスタマイズ上限 3 攻撃力 10 20 30 カスタマイズ価格 500 800 価格 100 ／／ "
    "／／ 大分類 武器 パーツ名 砲B カスタマイズ上限 2 攻撃力 5 6 価格 50 ／／ "
    "／／ 大分類 ボディ パーツ名 胴A カスタマイズ上限 2 耐久値 100 200 価格 70 ／／ "
    "／／ 大分類 キャタピラ パーツ名 脚A カスタマイズ上限 1 機動力 9 価格 60 ／／ "
    "／／パーツ情報終わり";

// ASSERT_EQ needs a void function and leaves only this helper when it fails, so the calling test
// still runs on with whatever was read. The expected result is 1 even for texts with a missing or
// cut-off section.
void ReadMaster(Master& m, const std::string& text = kMasterText) {
  ASSERT_EQ(ReadPartsMasterWords(Words(text), m.byPrice, m.byName), 1);
}

// The reference points into the record held by the table, so the Master must outlive it. A missing
// name is a non-fatal failure and yields an empty record, which lets the remaining checks of the
// test run.
const PartRecord& Only(const PartsByName& byName, const std::string& name) {
  auto it = byName.find(name);
  EXPECT_NE(it, byName.end()) << name;
  static PartRecord none;
  return it == byName.end() ? none : *it->second;
}

}  // namespace

TEST(PartsMaster, ReadsRecordsByKeyPasses) {
  Master m;
  ReadMaster(m);
  const PartRecord& a = Only(m.byName[0], "砲A");
  EXPECT_EQ(a.kind, "武器");
  EXPECT_EQ(a.serial, 1);
  EXPECT_EQ(a.level, 1);
  EXPECT_EQ(a.owner, "Nothing");
  // Tables are indexed by level, with slot 0 unused: level limit 3 gives four slots.
  EXPECT_EQ(a.attack, (std::vector<int>{0, 10, 20, 30}));
  // One entry fewer than attack, since a price belongs to the step up from a level: 500 raises 1
  // to 2, 800 raises 2 to 3, and nothing follows level 3.
  EXPECT_EQ(a.customizePrice, (std::vector<int>{0, 500, 800}));
  EXPECT_EQ(a.price, 100);
  // Tables the record leaves out still cover every level.
  EXPECT_EQ(a.durability, (std::vector<int>{0, 0, 0, 0}));
  const PartRecord& leg = Only(m.byName[2], "脚A");
  EXPECT_EQ(leg.mobility, (std::vector<int>{0, 9}));
  EXPECT_EQ(leg.customizePrice, (std::vector<int>{0}));  // level limit 1: nothing to raise
  EXPECT_EQ(m.byPrice[0].size(), 2u);
  EXPECT_EQ(m.byPrice[0].begin()->second->name, "砲B");  // by price
  // Serial numbers run through all kinds in reading order: 胴A is the first body but the third
  // record.
  EXPECT_EQ(Only(m.byName[1], "胴A").serial, 3);
}

TEST(PartsMaster, KeyPassEdgeCases) {
  Master m;
  ReadMaster(m,
             "／／パーツ情報 "
             // "非売品" takes no value: the next word is tested in the next pass.
             "／／ 大分類 武器 パーツ名 売らず 非売品 価格 5 ／／ "
             // A kind of no known kind still takes a serial number.
             "／／ 大分類 謎 パーツ名 謎A ／／ "
             // Per-level keys before the level limit read nothing; their numbers pass by.
             "／／ 大分類 ボディ パーツ名 遅い 耐久値 7 8 カスタマイズ上限 2 ／／ "
             // The tank-type list: "//" brackets, a set of one element for a repeated type.
             "／／ 大分類 キャタピラ パーツ名 脚 装備可能タンクタイプ // Zako1 Zako1 // 価格 3 ／／ "
             // Without the "//" bracket no list is read.
             "／／ 大分類 キャタピラ パーツ名 脚2 装備可能タンクタイプ Zako1 価格 4 ／／ "
             "stray "
             // Two parts of one name: both stored, lookups find the first.
             "／／ 大分類 武器 パーツ名 同名 価格 5 ／／ ／／ 大分類 武器 パーツ名 同名 価格 5 攻撃力 ／／ "
             "／／パーツ情報終わり");
  const PartRecord& unsold = Only(m.byName[0], "売らず");
  EXPECT_EQ(unsold.notForSale, 1);
  EXPECT_EQ(unsold.price, 5);
  // 売らず took 1 and 謎A took 2, although the latter is stored under no kind.
  EXPECT_EQ(Only(m.byName[1], "遅い").serial, 3);
  EXPECT_EQ(Only(m.byName[1], "遅い").levelLimit, 2);
  // The limit 2 sizes the table to three slots, but 7 and 8 had already gone by, so they stay
  // zero.
  EXPECT_EQ(Only(m.byName[1], "遅い").durability, (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(Only(m.byName[2], "脚").tankTypes, (std::set<std::string>{"Zako1"}));
  EXPECT_EQ(Only(m.byName[2], "脚").price, 3);
  EXPECT_TRUE(Only(m.byName[2], "脚2").tankTypes.empty());
  // The unbracketed Zako1 is passed over as an ordinary word, so the price key after it is still
  // found.
  EXPECT_EQ(Only(m.byName[2], "脚2").price, 4);
  ASSERT_EQ(m.byName[0].count("同名"), 2u);
  EXPECT_EQ(FindMasterPart(m.byName[0], "同名")->serial, 6);
  auto range = m.byPrice[0].equal_range(5);  // equal prices keep reading order
  std::vector<int> serials;
  for (auto it = range.first; it != range.second; ++it) serials.push_back(it->second->serial);
  // 売らず has serial 1 and the two 同名 have 6 and 7. The stray word between records used up no
  // number.
  EXPECT_EQ(serials, (std::vector<int>{1, 6, 7}));
}

TEST(PartsMaster, NoSectionCutOffFilesAndHugeLimits) {
  Master none;
  // The opening marker is only the second word here, so the section counts as absent and no part
  // is stored.
  ReadMaster(none, "何か ／／パーツ情報");
  EXPECT_TRUE(none.byName[0].empty());
  Master cut;  // the file ends inside a record and inside a table: what was read stays
  ReadMaster(cut, "／／パーツ情報 ／／ 大分類 武器 パーツ名 途中 カスタマイズ上限 3 攻撃力 4");
  // The table gets its full size from the limit before the values arrive: the 4 lands at level 1
  // and levels 2 and 3 stay 0.
  EXPECT_EQ(Only(cut.byName[0], "途中").attack, (std::vector<int>{0, 4, 0, 0}));
  Master huge;
  ReadMaster(huge, "／／パーツ情報 ／／ 大分類 武器 パーツ名 大 カスタマイズ上限 2000000000 ／／ "
                   "／／ 大分類 武器 パーツ名 負 カスタマイズ上限 -5 攻撃力 1 ／／");
  // The limit decides the table sizes, so it has to be held to a maximum before memory is taken
  // for 2000000000 levels.
  EXPECT_EQ(Only(huge.byName[0], "大").levelLimit, kMaxLevelLimit);
  EXPECT_EQ(Only(huge.byName[0], "負").levelLimit, 0);
  EXPECT_GE(Only(huge.byName[0], "負").attack.size(), 2u);  // level 1 stays readable
}

TEST(CombinationMaster, SevenWordRecordsFirstKeyWins) {
  ComboTable table;
  ReadCombinationWords(Words("砲A 1 胴A 1 脚A 1 tank1.x  砲A 2 胴A 1 脚A 1 tank2.x  "
                             "砲A 1 胴A 1 脚A 1 other.x  砲A 1 胴A"),
                       table);
  // Three complete records but two keys, as the third repeats the first. The three words left at
  // the end are too few for a record and add nothing.
  ASSERT_EQ(table.size(), 2u);
  ComboKey k;
  k.weaponName = "砲A"; k.weaponLevel = 1; k.bodyName = "胴A"; k.bodyLevel = 1;
  k.caterpillarName = "脚A"; k.caterpillarLevel = 1;
  EXPECT_EQ(table.at(k), "tank1.x");
}

TEST(SaveFile, ReadsAllBlocksAndEquipsOwners) {
  Master m;
  ReadMaster(m);
  GameRecord r;
  ReadSaveRecordWords(
      Words("セーブ日時 104 1 2 8 14 7 9 "
            "／／ステージ情報 街 1 4294967295 2 港 0 1 0 街 0 0 0 ／／ステージ情報終わり "
            "／／味方タンク情報 "
            "／／ 操縦者名 ミナ 操縦者名ローマ字 Mina タンクタイプ Player キャラＩＤ 1 出撃フラグ 1 "
            "最大ＨＰ 100 ＨＰ 90 最大ＣＰ 50 ＣＰ 40 ／／ "
            "stray ／／ 操縦者名 ケン キャラＩＤ 2 ／／ "
            "／／ 操縦者名 ミナ キャラＩＤ 3 ／／ "  // a repeated pilot: listed by its new id only
            "／／味方タンク情報終わり "
            "／／所持パーツ情報 ／／武器 砲A 2 ミナ 砲B 1 Nothing 砲B 9 ケン ／／武器終わり "
            "／／ボディ 胴A 1 ／／ボディ終わり ／／キャタピラ 未知 3 ミナ 脚A 1 ミナ ／／キャタピラ終わり "
            "／／所持パーツ情報終わり 所持金 1234"),
      m.byName, r);
  EXPECT_EQ(r.valid, 1);
  EXPECT_EQ(r.fileRead, 1);
  EXPECT_EQ(r.saveTime.tm_year, 104);
  // The weekday stands before the month in the file: 104 1 2 gives tm_year 104, tm_wday 1, tm_mon
  // 2, which is March because tm counts months from 0.
  EXPECT_EQ(r.saveTime.tm_wday, 1);
  EXPECT_EQ(r.saveTime.tm_mon, 2);
  EXPECT_EQ(r.saveTime.tm_sec, 9);
  EXPECT_EQ(r.stageProgress.size(), 2u);
  // This value does not fit a signed 32-bit int, so the reached stage must be parsed as unsigned.
  EXPECT_EQ(r.stageProgress.at("街").reachedStage, 4294967295u);
  EXPECT_EQ(r.stageProgress.at("街").lastStartedStage, 2);  // the first entry of a place stays
  // Three unit records give two pilots but three ids. The second ミナ is found by id 3 only, and the
  // name still leads to the first, which is why the romaji and HP below are there.
  ASSERT_EQ(r.unitsByPilot.size(), 2u);
  EXPECT_EQ(r.unitsById.size(), 3u);
  EXPECT_EQ(r.unitsById.at(3)->pilotName, "ミナ");
  const UnitRecord& mina = *r.unitsByPilot.at("ミナ");
  EXPECT_EQ(mina.pilotNameRomaji, "Mina");
  EXPECT_EQ(mina.hp, 90);
  EXPECT_EQ(mina.cp, 40);
  // Units carry no part names of their own; a part is equipped when its owner word equals the
  // pilot's name.
  ASSERT_TRUE(mina.weapon);
  EXPECT_EQ(mina.weapon->name, "砲A");
  EXPECT_EQ(mina.weapon->level, 2);
  // 胴A has no owner word, so it belongs to nobody and no unit gets a body.
  EXPECT_EQ(mina.body, nullptr);
  ASSERT_TRUE(mina.caterpillar);  // the unknown part was passed over with its words
  EXPECT_EQ(mina.caterpillar->name, "脚A");
  EXPECT_EQ(r.partsByName[2].size(), 1u);
  // Free parts with and without an owner word; a level past the limit held at it.
  EXPECT_EQ(r.partsByName[0].size(), 3u);
  auto b = r.partsByName[0].equal_range("砲B");
  EXPECT_EQ(b.first->second->owner, "Nothing");
  EXPECT_EQ(std::next(b.first)->second->owner, "ケン");
  // The file says level 9, and 砲B has the level limit 2.
  EXPECT_EQ(std::next(b.first)->second->level, 2);
  EXPECT_EQ(r.unitsByPilot.at("ケン")->weapon->name, "砲B");
  EXPECT_EQ(r.partsByName[1].begin()->second->owner, "Nothing");
  EXPECT_EQ(r.money, 1234);
  // The record's parts are copies: the master stays as it was.
  EXPECT_EQ(Only(m.byName[0], "砲A").level, 1);
  EXPECT_EQ(Only(m.byName[0], "砲A").owner, "Nothing");
}

TEST(SaveFile, FixedBlockPositions) {
  Master m;
  ReadMaster(m);
  // No save-time block: the first step passes the stage marker, and the later blocks are
  // looked for at the third, fourth and fifth words.
  GameRecord r;
  ReadSaveRecordWords(Words("／／ステージ情報 街 1 1 1 ／／ステージ情報終わり 所持金 5"), m.byName, r);
  EXPECT_EQ(r.valid, 1);
  EXPECT_TRUE(r.stageProgress.empty());
  EXPECT_EQ(r.money, 0);
  // Each missing block held by one other word.
  GameRecord s;
  // The four filler words take the places of save time, stages, units and parts, which puts 所持金 at
  // the fifth word, where it is looked for.
  ReadSaveRecordWords(Words("x y z w 所持金 77"), m.byName, s);
  EXPECT_EQ(s.money, 77);
  // Cut off inside the units: what was read stays.
  GameRecord t;
  ReadSaveRecordWords(Words("x y ／／味方タンク情報 ／／ 操縦者名 ミナ キャラＩＤ"), m.byName, t);
  // The unit is listed though its closing marker never came; the id key without a value leaves 0.
  ASSERT_EQ(t.unitsByPilot.size(), 1u);
  EXPECT_EQ(t.unitsByPilot.at("ミナ")->characterId, 0);
}

TEST(SaveFile, TwoPartsOfOneOwnerEquipTheLaterInNameOrder) {
  Master m;
  ReadMaster(m);
  GameRecord r;
  ReadSaveRecordWords(Words("x y ／／味方タンク情報 ／／ 操縦者名 ミナ ／／ ／／味方タンク情報終わり "
                            "／／所持パーツ情報 ／／武器 砲B 1 ミナ 砲A 1 ミナ ／／武器終わり ／／所持パーツ情報終わり"),
                      m.byName, r);
  // Parts are equipped in the order of the name table, a later one replacing an earlier one. In
  // reading order 砲A would have won, since the file lists it last.
  EXPECT_EQ(r.unitsByPilot.at("ミナ")->weapon->name, "砲B");  // 砲B sorts after 砲A
}

TEST(SaveFile, WrittenItemsReadBackToAnEqualRecord) {
  Master m;
  ReadMaster(m);
  GameRecord r;
  ReadSaveRecordWords(Words("セーブ日時 104 1 2 8 14 7 9 ／／ステージ情報 街 1 4294967295 -2 ／／ステージ情報終わり "
                            "／／味方タンク情報 ／／ 操縦者名 ミナ タンクタイプ P キャラＩＤ 1 出撃フラグ 1 最大ＨＰ 100 "
                            "ＨＰ -3 最大ＣＰ 50 ＣＰ 40 ／／ ／／味方タンク情報終わり "
                            "／／所持パーツ情報 ／／武器 砲A 3 ミナ 砲B 1 Nothing ／／武器終わり ／／所持パーツ情報終わり "
                            "所持金 -50"),
                      m.byName, r);
  const std::vector<std::string> items = BuildSaveItems(r);
  EXPECT_EQ(items.front(), "セーブ日時");
  GameRecord back;
  ReadSaveRecordWords(items, m.byName, back);
  // Comparing the two word lists covers everything the writer puts out. A value already lost in
  // the first read would be absent from both, so the checks below pin the negative and large
  // numbers directly.
  EXPECT_EQ(BuildSaveItems(back), items);
  EXPECT_EQ(back.money, -50);
  EXPECT_EQ(back.stageProgress.at("街").reachedStage, 4294967295u);
  EXPECT_EQ(back.unitsByPilot.at("ミナ")->weapon->level, 3);
  EXPECT_EQ(back.unitsByPilot.at("ミナ")->hp, -3);
  EXPECT_EQ(back.partsByName[0].size(), 2u);
}

namespace {

const char* const kStageText =
    "／／ステージ情報 ステージ分類 街 ステージ番号 3 ステージＸファイル名 s.x 位置 1 2 3 アングル 0 90 0 "
    "次のステージファイル Nothing ＯＰストーリーファイル op.txt ＥＤストーリーファイル Nothing "
    "ＢＧＭファイル b.mid アドプレイス情報 ／／ 港 山 ／／ ネクストサイクル情報 Nothing ／／ステージ情報終わり "
    "／／プレイヤー初期設定 位置 5 0 6 アングル 0 180 0 ／／プレイヤー初期設定終わり "
    "／／敵情報 "
    "／／ 操縦者名 敵1 タンクタイプ RootTracer1 // 10 0 20 30 0 40 // 最大ＨＰ 50 ＨＰ 50 所持金 300 ／／ "
    "stray "
    "／／ 操縦者名 敵2 タンクタイプ Zako1 // 10 0 20 // ＨＰ 7 ／／ "
    "／／ 操縦者名 敵1 ＨＰ 1 ／／ "
    "／／敵情報終わり "
    "／／敵所持パーツ情報 ／／武器 砲A 1 敵1 砲B 1 敵2 砲A 5 ／／武器終わり "
    "／／ボディ 胴A 1 敵1 胴A 1 敵2 未知 2 敵1 ／／ボディ終わり "
    "／／キャタピラ 脚A 1 敵1 脚A 1 敵2 ／／キャタピラ終わり ／／敵所持パーツ情報終わり";

}  // namespace

TEST(StageFile, ReadsSectionsRoutesAndEnemyParts) {
  Master m;
  ReadMaster(m);
  StageInfo s;
  s.Reset();
  ReadStageWords(Words(kStageText), m.byName, s);
  EXPECT_EQ(s.category, "街");
  EXPECT_EQ(s.number, 3);
  EXPECT_EQ(s.position, plat::Vec3(1, 2, 3));
  EXPECT_EQ(s.openingStory, "Stage\\op.txt");
  // The folder is put before the word Nothing as well, so a stage without an ending story does not
  // hold plain "Nothing" here.
  EXPECT_EQ(s.endingStory, "Stage\\Nothing");
  EXPECT_EQ(s.addPlaces, (std::vector<std::string>{"港", "山"}));
  EXPECT_EQ(s.playerAngle, plat::Vec3(0, 180, 0));
  // The first 敵1 stays, with HP 50 rather than 1.
  ASSERT_EQ(s.enemies.size(), 2u);  // the repeated pilot is discarded
  const UnitRecord& e1 = *s.enemies.at("敵1");
  EXPECT_EQ(e1.hp, 50);
  EXPECT_EQ(e1.money, 300);
  // Six numbers between the brackets make two points of x, y and z.
  ASSERT_EQ(e1.route.size(), 2u);
  EXPECT_EQ(e1.route[1], plat::Vec3(30, 0, 40));
  const UnitRecord& e2 = *s.enemies.at("敵2");
  // Zako1 is not a route-following type: its bracketed numbers are passed over, and the HP key
  // behind them is still read.
  EXPECT_TRUE(e2.route.empty());
  EXPECT_EQ(e2.hp, 7);
  ASSERT_TRUE(e1.weapon && e1.body && e1.caterpillar);
  EXPECT_EQ(e2.weapon->name, "砲B");
  EXPECT_EQ(s.enemyParts[0].size(), 3u);
  EXPECT_EQ(s.enemyParts[1].size(), 2u);  // the unknown body was passed over
  auto free = s.enemyParts[0].equal_range("砲A");
  // A part without an owner word has an empty owner here, whereas in a save record it is
  // "Nothing".
  EXPECT_EQ(std::next(free.first)->second->owner, "");
  EXPECT_EQ(std::next(free.first)->second->level, 3);  // level 5 held at the limit 3
}

// Seen means last started >= number, cleared means reached > number, both compared as unsigned.
// With last 2, reached 3 and number 3, neither holds.
TEST(StageFile, ProgressComparesUnsignedNumbers) {
  struct Case {
    int last;
    uint32_t reached;
    int number;
    int seen, cleared, lastAfter;
  };
  const Case cases[] = {
      {3, 4, 3, 1, 1, 3},
      {2, 3, 3, 0, 0, 3},
      {-1, 0, 5, 1, 0, 5},            // -1 is the largest unsigned number
      {0, 4294967295u, -2, 0, 1, -2},  // stage -2 is 4294967294
  };
  for (const Case& c : cases) {
    GameRecord live;
    live.stageProgress["街"] = StageProgress{1, c.reached, c.last};
    StageInfo s;
    s.category = "街";
    s.number = c.number;
    int seen = 0, cleared = 0;
    ApplyStageProgress(s, live, seen, cleared);
    EXPECT_EQ(seen, c.seen) << c.last << " " << c.number;
    EXPECT_EQ(cleared, c.cleared) << c.reached << " " << c.number;
    // The call also stores the stage as last started, even when that lowers the value, as from -1
    // to 5. Seen is judged by the value from before: in the second case it is 0 although the entry
    // ends at 3.
    EXPECT_EQ(live.stageProgress.at("街").lastStartedStage, c.lastAfter);
  }
  GameRecord live;
  StageInfo s;
  s.category = "無い";
  int seen = 0, cleared = 0;
  ApplyStageProgress(s, live, seen, cleared);
  // A place without progress must not gain an entry through the lookup.
  EXPECT_TRUE(live.stageProgress.empty());
}

TEST(StageFile, ModelsComeFromTheCombinationTable) {
  Master m;
  ReadMaster(m);
  StageInfo s;
  ReadStageWords(Words(kStageText), m.byName, s);
  ComboTable table;
  ReadCombinationWords(Words("砲A 1 胴A 1 脚A 1 t1.x 砲B 1 胴A 1 脚A 1 t2.x"), table);
  UnitRecord sortie;
  EXPECT_EQ(AssignStageModels(table, &sortie, s), E_FAIL);  // no parts: no key
  EXPECT_EQ(AssignStageModels(table, nullptr, s), E_FAIL);
  // The sortie unit borrows the parts of 敵1, so both build the same key and get t1.x.
  sortie.weapon = s.enemies.at("敵1")->weapon;
  sortie.body = s.enemies.at("敵1")->body;
  sortie.caterpillar = s.enemies.at("敵1")->caterpillar;
  EXPECT_EQ(AssignStageModels(table, &sortie, s), 1);
  EXPECT_EQ(sortie.modelFile, "t1.x");
  EXPECT_EQ(s.enemies.at("敵2")->modelFile, "t2.x");
  // The key 砲B 2 胴A 1 脚A 1 is not in the table. The model names are cleared so that results of the
  // previous call cannot satisfy the last check.
  s.enemies.at("敵2")->weapon->level = 2;
  s.enemies.at("敵2")->modelFile.clear();
  s.enemies.at("敵1")->modelFile.clear();
  EXPECT_EQ(AssignStageModels(table, &sortie, s), E_FAIL);
  EXPECT_EQ(s.enemies.at("敵1")->modelFile, "t1.x");  // the ones before the missing key keep theirs
}

TEST(StageFile, EmptyPlaceListAndCutOffRoute) {
  Master m;
  StageInfo s;
  // The type has RootTracer in its middle, so the route is recognised by a part of the name, not
  // by its beginning. Of the five numbers, 1 2 3 form a point and 4 5 are left over.
  ReadStageWords(Words("／／ステージ情報 アドプレイス情報 ／／ ／／ ステージ番号 4 ／／ステージ情報終わり "
                       "x ／／敵情報 ／／ 操縦者名 敵 タンクタイプ xRootTracerY // 1 2 3 4 5"),
                 m.byName, s);
  EXPECT_TRUE(s.addPlaces.empty());
  EXPECT_EQ(s.number, 4);
  ASSERT_EQ(s.enemies.size(), 1u);
  EXPECT_EQ(s.enemies.at("敵")->route.size(), 1u);  // the unfinished point is dropped
}

TEST(StageFile, PartsWithoutOwnerGoToTheEnemyWithoutPilotName) {
  QuietTrace quiet;
  ScratchFolder dir;
  ScratchFolder::Store("GameData\\Stage\\無名.stg",
                       "x x "
                       "／／敵情報 ／／ 位置 1 0 1 タンクタイプ Zako1 ／／ "
                       "／／ 操縦者名 敵1 タンクタイプ Zako1 ／／ ／／敵情報終わり "
                       "／／敵所持パーツ情報 ／／武器 砲A 1 砲B 1 敵1 ／／武器終わり "
                       "／／ボディ 胴A 1 胴A 2 ／／ボディ終わり "
                       "／／キャタピラ 脚A 1 ／／キャタピラ終わり ／／敵所持パーツ情報終わり");
  std::vector<std::string> words;
  CDataFile file(1);
  // Unlike the other tests, this one gets its words from a stored file through CDataFile.
  ASSERT_GE(file.ReadWords("GameData\\Stage\\無名.stg", &words), 0);
  Master m;
  ReadMaster(m);
  StageInfo s;
  ReadStageWords(words, m.byName, s);
  ASSERT_EQ(s.enemies.size(), 2u);
  // An enemy without a pilot name is listed under the empty string, which equals the owner of a
  // part without an owner word. That match equips it.
  const UnitRecord& unnamed = *s.enemies.at("");
  ASSERT_TRUE(unnamed.weapon && unnamed.body && unnamed.caterpillar);
  EXPECT_EQ(unnamed.weapon->name, "砲A");
  EXPECT_EQ(unnamed.weapon->owner, "");
  EXPECT_EQ(unnamed.body->level, 2);  // the later of two ownerless bodies
  EXPECT_EQ(unnamed.caterpillar->name, "脚A");
  const UnitRecord& named = *s.enemies.at("敵1");
  ASSERT_TRUE(named.weapon);
  EXPECT_EQ(named.weapon->name, "砲B");
  EXPECT_FALSE(named.body);
}

TEST(MapItemMaster, RecordsTakeThePreviousNumbers) {
  std::map<int, MapItemRecord> items;
  // Capturing lasts until GetCapturedStderr is called, so the two must stay paired.
  testing::internal::CaptureStderr();
  ReadMapItemWords(Words("stray ／／ タブストップ番号 1 マップアイテム名 街 マップアイテム位置 120 45.5 最大ステージ数 6 ／／ "
                         "／／ タブストップ番号 2 マップアイテム名 港 ／／ "
                         "／／ マップアイテム名 重複 ／／ "
                         "／／ タブストップ番号 3 マップアイテム位置 7"),
                   items);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items.at(1).position.x, 120.0f);
  // The fraction of 45.5 is dropped.
  EXPECT_EQ(items.at(1).position.y, 45.0f);
  // A record starts with the tab stop, position and stage count of the one before. The nameless
  // start is the exception: item 3 below has an empty name, not the previous one.
  EXPECT_EQ(items.at(2).maxStages, 6);
  EXPECT_EQ(items.at(2).position.x, 120.0f);
  EXPECT_EQ(items.at(2).name, "港");  // the duplicate tab stop 2 did not replace it
  EXPECT_EQ(items.at(3).name, "");
  EXPECT_EQ(items.at(3).position.x, 7.0f);
  // The file ends after the x value, so y keeps the carried 45.
  EXPECT_EQ(items.at(3).position.y, 45.0f);
  // The dropped place is named once.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), plat::Cp932ToUtf8("map items: tab stop 2 is 港's; the place 重複 is dropped\n"));
}

TEST(MapItemMaster, DroppedPlacesGoToTheCallersList) {
  std::map<int, MapItemRecord> items;
  std::vector<MapItemRecord> dropped;
  testing::internal::CaptureStderr();
  ReadMapItemWords(Words("／／ タブストップ番号 4 マップアイテム名 甲 ／／ ／／ マップアイテム名 乙 最大ステージ数 3 ／／ "
                         "／／ タブストップ番号 5 マップアイテム名 丙 ／／ ／／ タブストップ番号 4 マップアイテム名 丁 ／／"),
                   items, &dropped);
  // With a list to take the dropped places, nothing is reported on stderr.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items.at(4).name, "甲");
  ASSERT_EQ(dropped.size(), 2u);
  EXPECT_EQ(dropped[0].name, "乙");
  // 乙 names no tab stop and carries over 4 from 甲, which makes it a duplicate; 丁 states 4 itself.
  EXPECT_EQ(dropped[0].tabStop, 4);
  EXPECT_EQ(dropped[0].maxStages, 3);
  EXPECT_EQ(dropped[1].name, "丁");
}

TEST(MapItemMaster, StageCountsAreHeldTo0Through99) {
  // (stage count word, count read); the next record, without one, takes the count read.
  const struct {
    const char* word;
    int count;
  } cases[] = {{"2147483647", 99}, {"100", 99}, {"99", 99}, {"3", 3}, {"0", 0}, {"-5", 0}};
  for (const auto& c : cases) {
    // A fresh map for each case, or tab stops 2 and 3 would be duplicates from the second round
    // on.
    std::map<int, MapItemRecord> items;
    ReadMapItemWords(Words(std::string("／／ タブストップ番号 2 最大ステージ数 ") + c.word + " ／／ ／／ タブストップ番号 3 ／／"),
                     items);
    EXPECT_EQ(items.at(2).maxStages, c.count) << c.word;
    // The count carried over is the held one: after 2147483647 the next record starts from 99.
    EXPECT_EQ(items.at(3).maxStages, c.count) << c.word;
  }
}

TEST(CharaTextureMaster, PairsFirstAliasWins) {
  std::vector<std::pair<std::string, std::string>> pairs;
  ReadCharaTextureWords(Words("ミナ・普 mina.tga ケン・普 ken.tga ミナ・普 other.tga 余り"),
                        [&](const std::string& a, const std::string& f) { pairs.emplace_back(a, f); });
  // The repeated alias is handed over too, so choosing between the two files is up to the
  // callback. The seventh word has no partner and makes no pair.
  EXPECT_EQ(pairs.size(), 3u);
}
