#include "data/StageFile.h"

#include "data/NumberWord.h"
#include "data/PartsMaster.h"
#include "data/SectionReader.h"
#include "data/WordCursor.h"
#include "platform/Result.h"

namespace {

const std::string kStage = "／／ステージ情報";
const std::string kPlayer = "／／プレイヤー初期設定";
const std::string kEnemies = "／／敵情報";
const std::string kParts = "／／敵所持パーツ情報";

// One key pass of the stage data.
void ReadStageKeys(CWordCursor& c, StageInfo& s) {
  if (c.Is("ステージ分類")) c.ReadWord(s.category);
  if (c.Is("ステージ番号")) c.ReadInt(s.number);
  if (c.Is("ステージＸファイル名")) c.ReadWord(s.modelFile);
  if (c.Is("位置")) c.ReadVec3(s.position);
  if (c.Is("アングル")) c.ReadVec3(s.angle);
  if (c.Is("次のステージファイル")) c.ReadWord(s.nextStageFile);
  if (c.Is("ＯＰストーリーファイル") && c.Step()) s.openingStory = "Stage\\" + c.Word();
  if (c.Is("ＥＤストーリーファイル") && c.Step()) s.endingStory = "Stage\\" + c.Word();
  if (c.Is("ＢＧＭファイル")) c.ReadWord(s.bgmFile);
  if (c.Is("アドプレイス情報")) c.ReadList(kRecordMarker, [&](const std::string& w) { s.addPlaces.push_back(w); });
  if (c.Is("ネクストサイクル情報")) c.ReadWord(s.nextCycle);
}

// One key pass of the player's start.
void ReadPlayerStartKeys(CWordCursor& c, StageInfo& s) {
  if (c.Is("位置")) c.ReadVec3(s.playerPosition);
  if (c.Is("アングル")) c.ReadVec3(s.playerAngle);
}

// The route of a route-following tank: the word after the type is passed over, then points
// of three words up to the closing "//", on which the cursor rests. A point cut off by the
// end of the list is dropped.
void ReadRoute(CWordCursor& c, UnitRecord& u) {
  // ReadWord left the cursor on the type, so the first Step reaches the ignored word and the
  // second the x of the first point.
  if (!c.Step() || !c.Step()) return;  // the word after the type is passed over untested
  while (!c.AtEnd() && !c.Is("//")) {
    plat::Vec3 p;
    // x is the word already under the cursor, while y and z are stepped to. The words 1 0 5 2 0 6
    // // give the points (1, 0, 5) and (2, 0, 6).
    ScanFloat(c.Word(), p.x);
    if (!c.ReadFloat(p.y) || !c.ReadFloat(p.z)) return;
    u.route.push_back(p);
    c.Step();
  }
}

// One key pass of an enemy record.
void ReadEnemyKeys(CWordCursor& c, UnitRecord& u) {
  if (c.Is("操縦者名")) c.ReadWord(u.pilotName);
  if (c.Is("位置")) c.ReadVec3(u.position);
  if (c.Is("アングル")) c.ReadVec3(u.angle);
  if (c.Is("最大ＨＰ")) c.ReadInt(u.maxHp);
  if (c.Is("ＨＰ")) c.ReadInt(u.hp);
  if (c.Is("最大ＣＰ")) c.ReadInt(u.maxCp);
  if (c.Is("ＣＰ")) c.ReadInt(u.cp);
  if (c.Is("所持金")) c.ReadInt(u.money);
  if (c.Is("タンクタイプ") && c.ReadWord(u.tankType) && u.tankType.find("RootTracer") != std::string::npos)
    ReadRoute(c, u);
}

}  // namespace

void ReadStageWords(const std::vector<std::string>& words, const PartsByName masterByName[kPartKindCount],
                    StageInfo& s) {
  CWordCursor c(words);
  ReadSection(c, kStage, [&] { ReadStageKeys(c, s); });

  c.Step();
  ReadSection(c, kPlayer, [&] { ReadPlayerStartKeys(c, s); });

  c.Step();
  ReadSection(c, kEnemies, [&] {
    if (!c.Is(kRecordMarker)) return;  // a stray word between the records
    auto unit = std::make_shared<UnitRecord>();
    ReadRecord(c, [&] { ReadEnemyKeys(c, *unit); });
    s.enemies.emplace(unit->pilotName, unit);
  });

  c.Step();
  // A part whose owner word names no enemy of the stage has the empty owner.
  const auto isOwner = [&](const std::string& word) { return s.enemies.count(word) > 0; };
  ReadPartLists(c, kParts, [&](int kind) {
    if (PartPtr part = ReadPartEntry(c, masterByName[kind], "", isOwner)) s.enemyParts[kind].emplace(part->name, part);
  });

  // A part without an owner word has the empty owner, which is the pilot name of an enemy
  // whose record names none: such an enemy gets it.
  for (int k = 0; k < kPartKindCount; ++k) {
    for (auto& [name, part] : s.enemyParts[k]) {
      auto enemy = s.enemies.find(part->owner);
      if (enemy != s.enemies.end()) enemy->second->Equipped(static_cast<PartKind>(k)) = part;
    }
  }
}

// Both flags are only ever set to 1 here, so the caller must give them their starting values. A
// category without a progress entry changes nothing.
void ApplyStageProgress(const StageInfo& stage, GameRecord& live, int& openingStorySeen, int& clearedBefore) {
  auto it = live.stageProgress.find(stage.category);
  if (it == live.stageProgress.end()) return;
  StageProgress& p = it->second;
  const uint32_t number = static_cast<uint32_t>(stage.number);
  // This comparison must come before the store below, which would make it true every time. For
  // stage 3 with last started 3 and reached 4, both flags are set; with reached 3, only
  // openingStorySeen is.
  if (static_cast<uint32_t>(p.lastStartedStage) >= number) openingStorySeen = 1;
  p.lastStartedStage = stage.number;
  if (p.reachedStage > number) clearedBefore = 1;
}

// The key is left untouched when a part is missing, as the check comes before the first
// assignment.
bool MakeComboKey(const UnitRecord& u, ComboKey& key) {
  if (!u.weapon || !u.body || !u.caterpillar) return false;
  key.weaponName = u.weapon->name;
  key.weaponLevel = u.weapon->level;
  key.bodyName = u.body->name;
  key.bodyLevel = u.body->level;
  key.caterpillarName = u.caterpillar->name;
  key.caterpillarLevel = u.caterpillar->level;
  return true;
}

// Stops at the first failure: units handled before it keep their new modelFile, and the failing
// unit keeps its old one.
int AssignStageModels(const ComboTable& table, UnitRecord* sortieUnit, StageInfo& stage) {
  const auto assign = [&](UnitRecord* u) {
    ComboKey key;
    if (!u || !MakeComboKey(*u, key)) return false;
    auto it = table.find(key);
    if (it == table.end()) return false;
    u->modelFile = it->second;
    return true;
  };
  if (!assign(sortieUnit)) return E_FAIL;
  for (auto& [pilot, enemy] : stage.enemies)
    if (!assign(enemy.get())) return E_FAIL;
  return 1;
}
